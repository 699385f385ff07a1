#include "HeadingRulesFile.h"

#include "io/WholeFile.h"
#include "text/FileNameText.h"

namespace txtmerge {

std::optional<HeadingRuleSet> ReadHeadingRulesFile(const QByteArray& path, QString& error,
                                                   QStringList& skipped)
{
    QString reason;
    const std::optional<QByteArray> text = ReadWholeFile(path, mostHeadingRulesBytes, reason);
    std::optional<HeadingRuleSet> rules;
    if (text)
        rules = HeadingRuleSet::ofJson(*text, reason, skipped);
    if (!rules)
        error = FileNameText(path) + QStringLiteral(": ") + reason;
    return rules;
}

} // namespace txtmerge
