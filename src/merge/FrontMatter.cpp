#include "FrontMatter.h"

#include "book/BookLanguage.h"
#include "text/BlankBytes.h"
#include "text/ScriptCount.h"

#include <QStringList>

namespace txtmerge {

namespace {

// The words that head a novel's blurb, in Simplified and Traditional characters.
const QStringList blurbWords = {
    QStringLiteral("内容简介"), QStringLiteral("內容簡介"), QStringLiteral("作品简介"),
    QStringLiteral("作品簡介"), QStringLiteral("简介"),     QStringLiteral("簡介"),
    QStringLiteral("文案"),
};

bool isBracket(QChar c)
{
    return QStringView(u"【】[]「」『』〖〗（）()〔〕<>《》*#=-—～~ \t\u3000").contains(c);
}

QString textOf(const LineList::Bytes& line)
{
    return QString::fromUtf8(line.data, qsizetype(line.size)).trimmed();
}

// A line that says what the book is rather than what it is about: 书名：…, 作者：…, 《书名》.
bool isDetail(const QString& text)
{
    static const QStringList labels = {
        QStringLiteral("书名"), QStringLiteral("書名"), QStringLiteral("作者"),
        QStringLiteral("作品"), QStringLiteral("原名"), QStringLiteral("类型"),
        QStringLiteral("類型"), QStringLiteral("标签"), QStringLiteral("標籤"),
        QStringLiteral("状态"), QStringLiteral("狀態"), QStringLiteral("字数"),
        QStringLiteral("字數"), QStringLiteral("Title"), QStringLiteral("Author")};
    if (text.startsWith(u'《') && text.endsWith(u'》'))
        return true;
    for (const QString& label : labels)
        if (text.startsWith(label) && text.size() > label.size() &&
            (text[label.size()] == u'：' || text[label.size()] == u':'))
            return true;
    return false;
}

// The word a blurb without a heading of its own is headed by, in its language.
QString headingFor(const QString& language)
{
    if (language.startsWith(u"zh-Hant"))
        return QStringLiteral("簡介");
    if (language.startsWith(u"zh"))
        return QStringLiteral("简介");
    if (language.startsWith(u"ja"))
        return QStringLiteral("あらすじ");
    return QStringLiteral("Description");
}

} // namespace

QString FrontMatter::BlurbHeading(const QString& line, QString* rest)
{
    QString text = line.trimmed();
    qsizetype colon = -1;
    for (const QChar c : {QChar(u'：'), QChar(u':')}) {
        const qsizetype at = text.indexOf(c);
        if (at >= 0 && (colon < 0 || at < colon))
            colon = at;
    }
    QString after;
    if (colon >= 0) {
        after = text.mid(colon + 1).trimmed();
        text.truncate(colon);
    }
    qsizetype start = 0, end = text.size();
    while (start < end && isBracket(text[start]))
        ++start;
    while (end > start && isBracket(text[end - 1]))
        --end;
    const QString word = text.mid(start, end - start);
    if (!blurbWords.contains(word))
        return {};
    // "简介" followed by a text without a colon is a line of prose, not a heading.
    if (colon < 0 && end < text.size() && !isBracket(text[end]))
        return {};
    if (rest)
        *rest = after;
    return word;
}

bool FrontMatter::hold(const LineList::Bytes& line)
{
    if (m_held.storedSize() + line.size > mostBytes)
        return false;
    if (m_marker < 0 && !BlurbHeading(textOf(line)).isEmpty())
        m_marker = m_held.Count();
    m_held.AddStored(line.data, line.size);
    return true;
}

std::optional<BookFrontMatter> FrontMatter::decide(bool atHeading, const QString& fallback) const
{
    BookFrontMatter front;
    QStringList* into = m_marker >= 0 ? &front.lead : &front.blurb;
    qsizetype characters = 0;
    for (qsizetype i = 0; i < m_held.Count(); ++i) {
        const QString text = textOf(m_held.storedBytes(i));
        if (i == m_marker) {
            QString rest;
            front.heading = BlurbHeading(text, &rest);
            into = &front.blurb;
            if (!rest.isEmpty())
                into->append(rest);
            continue;
        }
        if (text.isEmpty())
            continue;
        // Unheaded, the lines that name the book and its author come first, and are no blurb.
        if (m_marker < 0 && front.blurb.isEmpty() && isDetail(text)) {
            front.lead.append(text);
            continue;
        }
        characters += text.size();
        into->append(text);
    }
    if (m_marker >= 0)
        return front.blurb.isEmpty() ? std::nullopt : std::optional(front);
    // Unheaded: only a short text before a heading is a blurb.
    if (!atHeading || front.blurb.isEmpty() || front.blurb.size() > shortLines ||
        characters > shortCharacters)
        return std::nullopt;
    ScriptCount script;
    const QByteArray sample = front.blurb.join(u'\n').toUtf8();
    script.add(sample.constData(), std::size_t(sample.size()));
    front.heading = headingFor(LanguageOfText(script, fallback));
    return front;
}

} // namespace txtmerge
