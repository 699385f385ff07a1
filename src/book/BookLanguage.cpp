#include "BookLanguage.h"

#include "BookXml.h"

#include <QLocale>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace txtmerge {

namespace {

// Holds the place of the book's language in the first file's header until it is known.
constexpr std::string_view languageMark = "\x01language\x01";

// Chinese in Traditional or in Simplified characters, as the text itself is written, whatever
// the user's locale: the characters that ICU's Traditional-Simplified transliteration would
// change are Traditional ones, and the other way round. Text that has neither takes the user's
// Chinese, else Simplified.
QString hanLanguage(const QString& sample, const QLocale* userChinese)
{
    const auto changed = [&sample](const char* id) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> transliterator(
            icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !transliterator)
            return qsizetype(0);
        icu::UnicodeString text(reinterpret_cast<const UChar*>(sample.utf16()),
                                int32_t(sample.size()));
        transliterator->transliterate(text);
        const QString after =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
        qsizetype count = 0;
        for (qsizetype i = 0; i < std::min(after.size(), sample.size()); ++i)
            count += after[i] != sample[i];
        return count;
    };
    const qsizetype traditional = changed("Traditional-Simplified");
    const qsizetype simplified = changed("Simplified-Traditional");
    if (traditional > simplified)
        return QStringLiteral("zh-Hant");
    if (simplified > traditional)
        return QStringLiteral("zh-Hans");
    if (userChinese)
        return userChinese->script() == QLocale::TraditionalHanScript ? QStringLiteral("zh-Hant")
                                                                      : QStringLiteral("zh-Hans");
    return QStringLiteral("zh-Hans");
}

} // namespace

QString LanguageOfText(const ScriptCount& count, const QString& fallback)
{
    using Script = ScriptCount::Script;
    // A Chinese, Japanese or Korean character says about as much as a word of three letters.
    std::array<std::uint64_t, ScriptCount::scriptCount> weight{};
    for (int script = 0; script < ScriptCount::scriptCount; ++script)
        weight[script] = count.count(Script(script));
    for (Script script : {ScriptCount::Han, ScriptCount::Kana, ScriptCount::Hangul})
        weight[script] *= 3;
    const auto most = std::max_element(weight.begin(), weight.end());
    if (*most == 0)
        return fallback;
    auto script = Script(most - weight.begin());
    // Japanese writes Han and kana; a tenth of kana among the Han tells it from Chinese.
    if (script == ScriptCount::Han &&
        count.count(ScriptCount::Kana) * 10 >= count.count(ScriptCount::Han))
        script = ScriptCount::Kana;
    // The user's own language when it is written in that script, else the script's first.
    struct Choice
    {
        QLocale::Script script;
        const char* language;
    };
    const Choice choices[ScriptCount::scriptCount] = {
        {QLocale::SimplifiedHanScript, "zh"}, {QLocale::JapaneseScript, "ja"},
        {QLocale::KoreanScript, "ko"},        {QLocale::CyrillicScript, "ru"},
        {QLocale::GreekScript, "el"},         {QLocale::ArabicScript, "ar"},
        {QLocale::HebrewScript, "he"},        {QLocale::ThaiScript, "th"},
        {QLocale::LatinScript, "en"},
    };
    const QLocale user(fallback);
    const QLocale::Script userScript = user.script();
    const bool userHan =
        userScript == QLocale::SimplifiedHanScript || userScript == QLocale::TraditionalHanScript;
    if (script == ScriptCount::Han)
        return hanLanguage(count.hanSample(), userHan ? &user : nullptr);
    if (userScript == choices[script].script ||
        (script == ScriptCount::Kana && user.language() == QLocale::Japanese))
        return fallback;
    return QString::fromLatin1(choices[script].language);
}

// Chinese gains from level 2 (and Japanese and Korean, three bytes a character as well, are
// taken to): on a 100 MB collection of Chinese chapters of 12 KB, in files of about 130 KiB,
// levels 1, 2 and 6 leave 50.1, 48.3 and 46.9 % of the XHTML at 109, 73 and 53 MB/s on one core,
// so that level 2 keeps the book under half the text's size at under twice its time. English
// prose gains a tenth of that (21.6 against 21.1 %) at half the speed, and text of random words
// loses (54.7 against 56.3 %): level 1.
int DeflateLevelFor(const QString& language)
{
    return language.startsWith(u"zh") || language.startsWith(u"ja") || language.startsWith(u"ko")
               ? 2
               : 1;
}

void BookLanguage::sample(const char* stored, std::size_t size)
{
    if (!decided())
        m_count.add(stored, size);
}

void BookLanguage::decide()
{
    if (!decided())
        m_language = LanguageOfText(m_count, m_fallback);
}

QByteArray BookLanguage::attribute() const
{
    if (!decided())
        return QByteArray(languageMark.data(), qsizetype(languageMark.size()));
    return bookxml::attribute(m_language);
}

void BookLanguage::fillIn(PodBuffer<char>& block) const
{
    if (!decided())
        return;
    const QByteArray value = attribute();
    PodBuffer<char> filled;
    std::size_t done = 0; // of block, copied to filled
    for (;;) {
        const std::size_t at =
            std::string_view(block.data(), block.size()).find(languageMark, done);
        if (at == std::string_view::npos)
            break;
        filled.append(block.data() + done, at - done);
        filled.append(value.constData(), std::size_t(value.size()));
        done = at + languageMark.size();
    }
    if (done == 0)
        return;
    filled.append(block.data() + done, block.size() - done);
    block.swap(filled);
}

} // namespace txtmerge
