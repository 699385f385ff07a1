#include "BookStylesheet.h"

#include "io/WholeFile.h"

#include <QStringDecoder>

namespace txtmerge {

namespace {

QByteArray alignment(TextAlign align)
{
    switch (align) {
    case TextAlign::Justify:
        return "justify";
    case TextAlign::Left:
        return "left";
    case TextAlign::Center:
        return "center";
    case TextAlign::Right:
        return "right";
    }
    return "left";
}

} // namespace

BookTypography TypographyFor(const QString& language, bool vertical, const BookLayout& chosen)
{
    BookTypography typography;
    if (language.startsWith(u"zh") || language.startsWith(u"ja")) {
        typography.firstLineIndent = 2;
        typography.paragraphSpacing = 0;
        typography.textAlign = TextAlign::Justify;
    }
    typography.firstLineIndent = chosen.firstLineIndent.value_or(typography.firstLineIndent);
    typography.paragraphSpacing = chosen.paragraphSpacing.value_or(typography.paragraphSpacing);
    typography.lineHeight = chosen.lineHeight.value_or(typography.lineHeight);
    typography.textAlign = chosen.textAlign.value_or(typography.textAlign);
    typography.headingAlign = chosen.headingAlign;
    typography.vertical = vertical;
    return typography;
}

QByteArray Stylesheet(const BookTypography& typography, const QByteArray& extra)
{
    const auto em = [](double value) { return QByteArray::number(value) + "em"; };
    const QByteArray headings = alignment(typography.headingAlign);
    QByteArray css;
    // The embedded font is the text's, and the headings' and the contents' too; a character it
    // lacks (none, as it holds what the book uses) falls back to the reader's own.
    if (!typography.font.isEmpty())
        css += "@font-face { font-family: \"book\"; src: url(" + typography.font + "); }\n";
    css += "body { margin: 0 5%; line-height: " + QByteArray::number(typography.lineHeight) + ";";
    if (!typography.font.isEmpty())
        css += " font-family: \"book\", serif;";
    css += " }\n";
    css += "h1 { font-size: 1.4em; text-align: " + headings +
           "; margin: 2em 0 1.5em; }\n"
           // A chapter that shares a file begins a page: readers that lay a file out in columns
           // (WebKit's) break at a column, the others at a page.
           "h1.next { page-break-before: always; break-before: column; }\n"
           "h1, h2 { page-break-after: avoid; break-after: avoid; }\n"
           "h2 { font-size: 1.15em; text-align: " +
           headings +
           "; margin: 1.5em 0 1em; }\n"
           "nav ol { list-style: none; padding-left: 1em; }\n";
    css += "p {";
    if (typography.firstLineIndent != 0)
        css += " text-indent: " + em(typography.firstLineIndent) + ';';
    css += typography.paragraphSpacing == 0
               ? QByteArray(" margin: 0;")
               : " margin: 0 0 " + em(typography.paragraphSpacing) + ';';
    if (typography.textAlign != TextAlign::Left)
        css += " text-align: " + alignment(typography.textAlign) + ';';
    css += " }\n";
    // A scene break takes a blank line's room across the text, in either direction of writing.
    css += "hr.scene { border: 0; margin: 0; ";
    css += typography.vertical ? "width: " + QByteArray::number(typography.lineHeight) + "em; }\n"
                               : "height: " + QByteArray::number(typography.lineHeight) + "em; }\n";
    if (typography.vertical)
        css += "html { writing-mode: vertical-rl; -epub-writing-mode: vertical-rl; "
               "-webkit-writing-mode: vertical-rl; }\n";
    if (!extra.isEmpty()) {
        css += "\n/* The user's own. */\n" + extra;
        if (!extra.endsWith('\n'))
            css += '\n';
    }
    return css;
}

std::optional<QByteArray> ReadStylesheet(const QByteArray& path, QString& error)
{
    std::optional<QByteArray> bytes = ReadWholeFile(path, mostStylesheetBytes, error);
    if (!bytes)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError() || bytes->contains('\0')) {
        error = QStringLiteral("Not a stylesheet in UTF-8");
        return std::nullopt;
    }
    // A mark or a @charset rule at the start would stand in the middle of the book's stylesheet,
    // where neither may: the book's is UTF-8 anyway.
    if (bytes->startsWith("\xEF\xBB\xBF"))
        bytes->remove(0, 3);
    if (bytes->startsWith("@charset ") && bytes->indexOf(';') > 0)
        bytes->remove(0, bytes->indexOf(';') + 1);
    return bytes;
}

} // namespace txtmerge
