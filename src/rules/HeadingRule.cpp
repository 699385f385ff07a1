/*
 * Reads from a heading's text whether it names a volume, a chapter or a section, and turns those
 * kinds into words and back. HeadingKindOfText peels the title from the front: blanks, one opening
 * mark, 正文, then either a Chinese mark with its number or a Latin word with one. The helpers hand
 * on views into the caller's text, so nothing is copied and the text must live through the call.
 */
#include "HeadingRule.h"

namespace txtmerge {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\u3000';
}

QStringView skipBlanks(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.mid(1);
    return text;
}

// Digits of any width, Chinese numerals in both scripts, and the financial ones.
bool isNumberCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'\uFF10' && c <= u'\uFF19') ||
           QStringView(u"〇零一二两兩三四五六七八九十百千万萬壹贰貳叁參肆伍陆陸柒捌玖拾佰仟")
               .contains(c);
}

// The text after a number at its start, or nothing when it starts with none.
std::optional<QStringView> afterNumber(QStringView text)
{
    // The number is only stepped over, never valued, so mixed digits pass too: "12 章" gives "章",
    // and "章" alone gives nothing.
    qsizetype length = 0;
    while (length < text.size() && isNumberCharacter(text[length]))
        ++length;
    if (length == 0)
        return std::nullopt;
    return skipBlanks(text.mid(length));
}

bool isRomanOrDigit(QChar c)
{
    return c.isDigit() || QStringView(u"IVXLCDM").contains(c);
}

// "Volume 3", "Book II": the word, blanks and a number.
bool startsWithNumbered(QStringView text, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* word : words) {
        const QStringView w(word);
        if (!text.startsWith(w))
            continue;
        const QStringView rest = text.mid(w.size());
        const QStringView number = skipBlanks(rest);
        // A blank must part word and number unless the word ends in a dot: "Vol.3" and "Book 3"
        // pass, "Book3" does not.
        if ((number.size() < rest.size() || w.endsWith(u'.')) && !number.isEmpty() &&
            isRomanOrDigit(number.front()))
            return true;
    }
    return false;
}

} // namespace

QString HeadingKindName(HeadingKind kind)
{
    switch (kind) {
    case HeadingKind::Volume:
        return QStringLiteral("volume");
    case HeadingKind::Section:
        return QStringLiteral("section");
    case HeadingKind::Chapter:
        break;
    }
    return QStringLiteral("chapter");
}

std::optional<HeadingKind> HeadingKindOfName(QStringView name)
{
    // The words are compared through HeadingKindName, case and all, so both directions stay in
    // step; a new kind must join this list to be read back.
    for (HeadingKind kind : {HeadingKind::Volume, HeadingKind::Chapter, HeadingKind::Section})
        if (name == HeadingKindName(kind))
            return kind;
    return std::nullopt;
}

std::optional<HeadingKind> HeadingKindOfText(QStringView title)
{
    QStringView text = skipBlanks(title);
    if (!text.isEmpty() && QStringView(u"【〔〖［[「『〈（(☆★✦✧◆◇").contains(text.front()))
        text = skipBlanks(text.mid(1));
    if (text.startsWith(u"正文"))
        text = skipBlanks(text.mid(2));
    if (text.startsWith(u'第')) {
        const std::optional<QStringView> rest = afterNumber(skipBlanks(text.mid(1)));
        // "第三" with nothing after it has no mark to judge by.
        if (!rest || rest->isEmpty())
            return std::nullopt;
        const QChar mark = rest->front();
        if (QStringView(u"卷部集").contains(mark)) {
            // "第一卷 第三章": the chapter, its volume told with it.
            const QStringView after = skipBlanks(rest->mid(1));
            // For "第一卷 第三章", rest is "卷 第三章", after is "第三章" and inner is "章", so it is a chapter;
            // "第一卷 风起" falls through to a volume.
            if (after.startsWith(u'第')) {
                const std::optional<QStringView> inner = afterNumber(skipBlanks(after.mid(1)));
                if (inner && !inner->isEmpty() &&
                    QStringView(u"章回话話节節").contains(inner->front()))
                    return HeadingKind::Chapter;
            }
            return HeadingKind::Volume;
        }
        if (mark == u'节' || mark == u'節')
            return HeadingKind::Section;
        // 第三章 ends here as well: a plain chapter mark is not reported, and the rule's own kind
        // decides.
        return std::nullopt;
    }
    if (text.startsWith(u'卷')) {
        const std::optional<QStringView> rest = afterNumber(skipBlanks(text.mid(1)));
        // Unlike after 第, the number may end the text: "卷三" is a volume, while 卷 without a number
        // says nothing.
        return rest ? std::optional(HeadingKind::Volume) : std::nullopt;
    }
    if (startsWithNumbered(text, {u"Volume", u"VOLUME", u"Vol.", u"VOL.", u"Book", u"BOOK"}))
        return HeadingKind::Volume;
    if (startsWithNumbered(text, {u"Section", u"SECTION"}))
        return HeadingKind::Section;
    return std::nullopt;
}

} // namespace txtmerge
