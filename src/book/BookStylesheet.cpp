#include "BookStylesheet.h"

namespace txtmerge {

BookTypography TypographyFor(const QString& language, bool vertical)
{
    BookTypography typography;
    if (language.startsWith(u"zh") || language.startsWith(u"ja")) {
        typography.firstLineIndent = 2;
        typography.paragraphSpacing = 0;
    }
    typography.vertical = vertical;
    return typography;
}

QByteArray Stylesheet(const BookTypography& typography)
{
    const auto em = [](double value) { return QByteArray::number(value) + "em"; };
    QByteArray css =
        "body { margin: 0 5%; line-height: " + QByteArray::number(typography.lineHeight) + "; }\n";
    css += "h1 { font-size: 1.4em; text-align: center; margin: 2em 0 1.5em; }\n"
           // A chapter that shares a file begins a page: readers that lay a file out in columns
           // (WebKit's) break at a column, the others at a page.
           "h1.next { page-break-before: always; break-before: column; }\n"
           "h1, h2 { page-break-after: avoid; break-after: avoid; }\n"
           "h2 { font-size: 1.15em; text-align: center; margin: 1.5em 0 1em; }\n"
           "nav ol { list-style: none; padding-left: 1em; }\n";
    css += "p {";
    if (typography.firstLineIndent != 0)
        css += " text-indent: " + em(typography.firstLineIndent) + ';';
    css += typography.paragraphSpacing == 0
               ? QByteArray(" margin: 0;")
               : " margin: 0 0 " + em(typography.paragraphSpacing) + ';';
    css += " }\n";
    if (typography.vertical)
        css += "html { writing-mode: vertical-rl; -epub-writing-mode: vertical-rl; "
               "-webkit-writing-mode: vertical-rl; }\n";
    return css;
}

} // namespace txtmerge
