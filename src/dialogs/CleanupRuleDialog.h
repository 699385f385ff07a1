#pragma once

#include "rules/ReplaceRule.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace txtmerge {

// 清理规则: one cleanup rule added or changed, field by field as legado keeps it. OK takes it
// only once it compiles as a merge would compile it: a pattern ICU cannot read, a replacement
// naming a group the pattern has not, or a rule that could only do harm (an empty pattern) is
// named under the fields and the dialog stays.
class CleanupRuleDialog final : public QDialog
{
    Q_OBJECT
public:
    explicit CleanupRuleDialog(const ReplaceRule& rule, QWidget* parent = nullptr);

    // The rule as the fields give it.
    ReplaceRule rule() const;
    // Why a rule would not take part in a merge, in the program's words; empty when it would.
    static QString problemOf(const ReplaceRule& rule);

    void accept() override;

private:
    ReplaceRule m_rule; // the fields the dialog does not show are kept as they were
    QLineEdit* edtRuleName;
    QLineEdit* edtRuleGroup;
    QLineEdit* edtRulePattern;
    QLineEdit* edtRuleReplacement;
    QCheckBox* chkRuleRegex;
    QCheckBox* chkRuleTitle;
    QCheckBox* chkRuleContent;
    QCheckBox* chkRuleEnabled;
    QLabel* lblRuleProblem;
    QDialogButtonBox* bbxRule;
};

} // namespace txtmerge
