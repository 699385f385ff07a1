// Runs the settings readers and writers on a settings file of arbitrary bytes, with section,
// key and value taken from the input as well. A write that succeeds must read back (text cut
// at 2047 units), must leave every other key as it was, and a write that fails must leave the
// file alone. The three readers must agree with each other on every key.

#include "FuzzSupport.h"

#include "settings/IniHelper.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QList>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

using namespace txtmerge;

namespace {

const QString absent = QStringLiteral("\u0001absent");
constexpr qsizetype maxText = 2047;

struct Name
{
    QString section, key;
};

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimmed(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool sameName(const QString& a, const QString& b)
{
    return trimmed(a).compare(trimmed(b), Qt::CaseInsensitive) == 0;
}

bool sameKey(const Name& a, const Name& b)
{
    return sameName(a.section, b.section) && sameName(a.key, b.key);
}

bool holdsBreak(QStringView text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Names that a section line and a key line can hold so that they are found again.
bool usable(const Name& name)
{
    const QStringView section = trimmed(name.section), key = trimmed(name.key);
    if (section.isEmpty() || key.isEmpty() || holdsBreak(section) || holdsBreak(key))
        return false;
    return key.front() != u';' && key.front() != u'#' && key.front() != u'[' && !key.contains(u'=');
}

QString describe(const Name& name)
{
    return QStringLiteral("[%1] %2").arg(unitsHex(name.section), unitsHex(name.key));
}

// Text from the input: UTF-8, or raw UTF-16 units, which may hold lone surrogates.
QString takeText(FuzzedDataProvider& input, std::size_t maxBytes)
{
    const bool rawUnits = input.ConsumeBool();
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    if (!rawUnits)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    QString text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return text;
}

// Candidate names seen in the file, found the rough way; they only serve as probes, so that
// the checks look at keys the file really has.
QList<Name> namesInFile(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
            text += QChar(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    } else {
        text = QString::fromUtf8(bytes);
    }
    QList<Name> names;
    QString section;
    text.replace(u'\r', u'\n');
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        line = trimmed(line);
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            section = (close > 0 ? line.sliced(1, close - 1) : line.sliced(1)).toString();
        } else if (const qsizetype equals = line.indexOf(u'='); equals > 0 && !section.isEmpty()) {
            names.append({section, line.first(equals).toString()});
            if (names.size() == 8)
                break;
        }
    }
    return names;
}

struct Reading
{
    QString text;
    qint32 integer;
    bool boolean;
};

// Reads one key with all three readers and checks that they agree.
Reading readAll(const Name& name, const QString& file)
{
    const QString text = ReadIniString(name.section, name.key, absent, file);
    const qint32 integerA = ReadIniInteger(name.section, name.key, 7, file);
    const qint32 integerB = ReadIniInteger(name.section, name.key, -9, file);
    const bool boolTrue = ReadIniBool(name.section, name.key, true, file);
    const bool boolFalse = ReadIniBool(name.section, name.key, false, file);
    const QString where = describe(name);
    if (text == absent) {
        FUZZ_CHECK(integerA == 7 && integerB == -9, where + QStringLiteral(": number of no value"));
        FUZZ_CHECK(boolTrue && !boolFalse, where + QStringLiteral(": boolean of no value"));
    }
    if (integerA == integerB) {
        // A number: both defaults are ignored, and the boolean follows it.
        FUZZ_CHECK(boolTrue == (integerA != 0) && boolFalse == (integerA != 0),
                   where + QStringLiteral(": boolean differs from number %1").arg(integerA));
    } else {
        FUZZ_CHECK(integerA == 7 && integerB == -9,
                   where + QStringLiteral(": number depends on the default"));
        FUZZ_CHECK(boolTrue && !boolFalse, where + QStringLiteral(": boolean of no number"));
    }
    return {text, integerA, boolTrue};
}

QByteArray fileBytesOrNone(const QString& file)
{
    return ::access(QFile::encodeName(file).constData(), F_OK) == 0 ? fuzzReadFile(file)
                                                                    : QByteArray("<none>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    static const QString file = fuzzScratchPath(QStringLiteral("Config.ini"));

    const bool noFile = input.ConsumeIntegralInRange<int>(0, 15) == 0;
    const int writes = input.ConsumeIntegralInRange<int>(1, 2);
    struct Write
    {
        int kind; // 0 text, 1 number, 2 boolean
        bool nameFromFile, padded;
        std::uint8_t pick;
        Name name;
        QString text;
        qint32 number;
    };
    QList<Write> plan;
    for (int i = 0; i < writes; ++i) {
        Write write;
        write.kind = input.ConsumeIntegralInRange<int>(0, 2);
        write.nameFromFile = input.ConsumeBool();
        write.padded = input.ConsumeBool();
        write.pick = input.ConsumeIntegral<std::uint8_t>();
        write.number = input.ConsumeIntegral<qint32>();
        write.name.section = takeText(input, 24);
        write.name.key = takeText(input, 24);
        write.text = takeText(input, 3000);
        plan.append(write);
    }
    const std::string content = input.ConsumeRemainingBytesAsString();
    if (noFile)
        ::unlink(QFile::encodeName(file).constData());
    else
        fuzzWriteFile(file, content.data(), content.size());

    QList<Name> probes = namesInFile(noFile ? QByteArray() : QByteArray::fromStdString(content));
    for (Write& write : plan) {
        if (write.nameFromFile && !probes.isEmpty()) {
            write.name = probes[write.pick % probes.size()];
            if (write.padded) {
                write.name.section = QStringLiteral(" \t") + write.name.section.toUpper() + u' ';
                write.name.key = u'\t' + write.name.key.toLower();
            }
        }
        probes.append(write.name);
    }

    for (const Write& write : plan) {
        // The readers must agree on a key of the file; the other keys need only their text.
        readAll(probes[write.pick % probes.size()], file);
        QList<QString> before;
        for (const Name& probe : probes)
            before.append(ReadIniString(probe.section, probe.key, absent, file));
        const QByteArray bytesBefore = fileBytesOrNone(file);
        const bool utf16 = bytesBefore.startsWith("\xFF\xFE");

        bool written = false;
        QString expected;
        bool storable = usable(write.name);
        if (write.kind == 0) {
            written = WriteIniString(write.name.section, write.name.key, write.text, file);
            expected = write.text.left(maxText);
            storable = storable && !holdsBreak(write.text);
        } else if (write.kind == 1) {
            written = WriteIniInteger(write.name.section, write.name.key, write.number, file);
            expected = QString::number(write.number);
        } else {
            written = WriteIniBool(write.name.section, write.name.key, write.number & 1, file);
            expected = (write.number & 1) ? QStringLiteral("1") : QStringLiteral("0");
        }
        // UTF-8 has no form for a lone surrogate; the names are kept to plain text here.
        const bool plain = utf16 || (write.name.section.isValidUtf16() &&
                                     write.name.key.isValidUtf16() && write.text.isValidUtf16());
        const QString where = describe(write.name);
        if (storable && plain)
            FUZZ_CHECK(written, where + QStringLiteral(": write refused"));
        if (!written) {
            FUZZ_CHECK(fileBytesOrNone(file) == bytesBefore,
                       where + QStringLiteral(": failed write changed the file"));
            continue;
        }

        const Reading after = readAll(write.name, file);
        if (write.kind != 0 || !write.text.contains(QChar(0)))
            FUZZ_CHECK(after.text == expected,
                       where + QStringLiteral(": wrote %1, read %2")
                                   .arg(unitsHex(expected), unitsHex(after.text)));
        if (write.kind == 1)
            FUZZ_CHECK(after.integer == write.number, where + QStringLiteral(": number read back"));
        if (write.kind == 2)
            FUZZ_CHECK(after.boolean == bool(write.number & 1),
                       where + QStringLiteral(": boolean read back"));

        for (qsizetype i = 0; i < probes.size(); ++i) {
            const QString now = ReadIniString(probes[i].section, probes[i].key, absent, file);
            if (sameKey(probes[i], write.name))
                FUZZ_CHECK(now == after.text,
                           describe(probes[i]) +
                               QStringLiteral(": other spelling reads otherwise"));
            else
                FUZZ_CHECK(
                    now == before[i],
                    describe(probes[i]) + QStringLiteral(": changed by a write to ") + where +
                        QStringLiteral(": %1 -> %2").arg(unitsHex(before[i]), unitsHex(now)));
        }
    }
    return 0;
}
