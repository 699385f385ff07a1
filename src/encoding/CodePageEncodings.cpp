/*
 * Maps code page numbers to shared encoding objects and to names, and names back to numbers, from
 * one table. CodePageEncoding() sends the UTF-8 and UTF-16 numbers to existing objects and creates
 * the others on first use. The name functions read the table alone, and isCodePageOfItsOwn() keeps
 * the entries that are there just for naming out of the list and the lookup.
 */
#include "CodePageEncodings.h"

#include "base/Errors.h"
#include "IcuCodePageEncoding.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace txtmerge {

namespace {

struct Named
{
    int codePage;
    const char* name;
};
// The order here is the order in which CodePageNames() returns them.
constexpr Named names[] = {
    {65001, "UTF-8"},       {1200, "UTF-16LE"},     {1201, "UTF-16BE"},     {936, "GBK"},
    {54936, "GB18030"},     {950, "Big5"},          {932, "Shift_JIS"},     {51932, "EUC-JP"},
    {949, "EUC-KR"},        {20866, "KOI8-R"},      {1250, "windows-1250"}, {1251, "windows-1251"},
    {1252, "windows-1252"}, {1253, "windows-1253"}, {1254, "windows-1254"}, {1255, "windows-1255"},
    {1256, "windows-1256"}, {1257, "windows-1257"}, {1258, "windows-1258"}, {20127, "US-ASCII"},
    {65000, "UTF-7"},
};

// The UTF and ASCII entries name the list's encodings, which are not code pages to a user.
bool isCodePageOfItsOwn(int codePage)
{
    switch (codePage) {
    case 65001:
    case 1200:
    case 1201:
    case 20127:
    case 65000:
        return false;
    default:
        return true;
    }
}

} // namespace

const TextEncoding& CodePageEncoding(int codePage)
{
    using Kind = TextEncoding::Kind;
    switch (codePage) {
    case 65001:
        return TextEncoding::UTF8();
    case 1200:
        return TextEncoding::Unicode();
    case 1201:
        return TextEncoding::BigEndianUnicode();
    default:
        break;
    }
    // 20127 and 65000 have a name but no encoding here: 20127 falls through the switch, fails this
    // test and throws.
    const bool known =
        isCodePageOfItsOwn(codePage) &&
        std::any_of(std::begin(names), std::end(names),
                    [codePage](const Named& entry) { return entry.codePage == codePage; });
    if (!known)
        throw InvalidCodePage();
    // Shared for the whole run and never freed, like the six of the list; the table itself is
    // never destroyed either, so the encodings stay reachable to the end.
    static std::mutex mutex;
    static auto* const made = new std::map<int, const TextEncoding*>;
    std::lock_guard lock(mutex);
    // The lock covers creation, so two first callers get one object. If creation throws, the slot
    // stays null and the next call tries again.
    const TextEncoding*& slot = (*made)[codePage];
    if (!slot)
        slot = IcuCodePageEncoding::create(Kind::CodePage, codePage).release();
    return *slot;
}

QString CodePageEncodingName(const TextEncoding& encoding)
{
    for (const Named& entry : names)
        if (entry.codePage == encoding.CodePage())
            return QString::fromLatin1(entry.name);
    // A code page outside the table is named by its number: 437 gives CP437.
    return QStringLiteral("CP%1").arg(encoding.CodePage());
}

QStringList CodePageNames()
{
    QStringList list;
    for (const Named& entry : names)
        if (isCodePageOfItsOwn(entry.codePage))
            list << QString::fromLatin1(entry.name);
    return list;
}

int CodePageNamed(QStringView name)
{
    // UTF-8 is in the table but skipped, so asking for it gives 0, like an unknown name.
    for (const Named& entry : names)
        if (isCodePageOfItsOwn(entry.codePage) &&
            name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return entry.codePage;
    return 0;
}

} // namespace txtmerge
