#include "BookTitle.h"

#include <QRegularExpression>

namespace txtmerge {

TitleAndAuthor TitleAndAuthorOfName(const QString& name)
{
    // The title in book-title marks, then perhaps the author; or a title, then the author.
    static const QRegularExpression marked(
        QStringLiteral(R"(^\s*《([^》]+)》\s*(?:作者\s*[：:]\s*(.+?))?\s*$)"));
    static const QRegularExpression plain(QStringLiteral(R"(^\s*([^《\s].*?)\s*作者\s*[：:]\s*(.+?)\s*$)"));
    for (const QRegularExpression* pattern : {&marked, &plain}) {
        const QRegularExpressionMatch match = pattern->match(name);
        if (match.hasMatch() && !match.captured(1).trimmed().isEmpty())
            return {match.captured(1).trimmed(), match.captured(2).trimmed()};
    }
    return {name, {}};
}

} // namespace txtmerge
