/*
 * Fills a form from one ReplaceRule and hands back an edited copy of it. OK leads to accept(),
 * which gathers the fields through rule(), has problemOf() compile the result and closes the
 * dialog only when no problem text comes back. The rule passed in stays as it was in m_rule, so
 * rule() may be called at any time. After a cancel it still gives the edited fields, so a caller
 * has to look at the dialog's result first.
 */
#include "CleanupRuleDialog.h"

#include "rules/CleanupRules.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace txtmerge {

namespace {

QLineEdit* field(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QCheckBox* box(QWidget* parent, const char* name, const QString& text, bool checked)
{
    auto* made = new QCheckBox(text, parent);
    made->setObjectName(QLatin1String(name));
    made->setChecked(checked);
    return made;
}

} // namespace

CleanupRuleDialog::CleanupRuleDialog(const ReplaceRule& rule, QWidget* parent)
    : QDialog(parent), m_rule(rule)
{
    setObjectName(QStringLiteral("dlgCleanupRule"));
    setWindowTitle(tr("清理规则"));
    edtRuleName = field(this, "edtRuleName", rule.name);
    edtRuleGroup = field(this, "edtRuleGroup", rule.group);
    edtRulePattern = field(this, "edtRulePattern", rule.pattern);
    edtRuleReplacement = field(this, "edtRuleReplacement", rule.replacement);
    edtRuleReplacement->setPlaceholderText(tr("留空则删除找到的文字"));
    chkRuleRegex = box(this, "chkRuleRegex", tr("正则表达式"), rule.isRegex);
    chkRuleTitle = box(this, "chkRuleTitle", tr("用于标题"), rule.scopeTitle);
    chkRuleContent = box(this, "chkRuleContent", tr("用于正文"), rule.scopeContent);
    chkRuleEnabled = box(this, "chkRuleEnabled", tr("启用"), rule.isEnabled);
    lblRuleProblem = new QLabel(this);
    lblRuleProblem->setObjectName(QStringLiteral("lblRuleProblem"));
    lblRuleProblem->setWordWrap(true);
    lblRuleProblem->setStyleSheet(QStringLiteral("color: #a01010;"));
    lblRuleProblem->hide();
    bbxRule = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    bbxRule->setObjectName(QStringLiteral("bbxRule"));
    // OK goes through the override, which may refuse. Cancel goes straight to reject(), so a rule
    // that does not compile can still be abandoned.
    connect(bbxRule, &QDialogButtonBox::accepted, this, &CleanupRuleDialog::accept);
    connect(bbxRule, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(tr("名称："), edtRuleName);
    form->addRow(tr("分组："), edtRuleGroup);
    form->addRow(tr("查找："), edtRulePattern);
    form->addRow(tr("替换为："), edtRuleReplacement);
    auto* boxes = new QHBoxLayout;
    for (QCheckBox* made : {chkRuleRegex, chkRuleTitle, chkRuleContent, chkRuleEnabled})
        boxes->addWidget(made);
    boxes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addWidget(lblRuleProblem);
    layout->addStretch(1);
    layout->addWidget(bbxRule);
    // The width follows the font: at a font height of 16 pixels it is 512. The height is the
    // layout's own hint, taken while the problem label is hidden and so takes no room.
    resize(fontMetrics().height() * 32, sizeHint().height());
}

// The texts are taken as typed, without trimming, since spaces in a pattern or a replacement can
// matter.
ReplaceRule CleanupRuleDialog::rule() const
{
    ReplaceRule rule = m_rule;
    rule.name = edtRuleName->text();
    rule.group = edtRuleGroup->text();
    rule.pattern = edtRulePattern->text();
    rule.replacement = edtRuleReplacement->text();
    rule.isRegex = chkRuleRegex->isChecked();
    rule.scopeTitle = chkRuleTitle->isChecked();
    rule.scopeContent = chkRuleContent->isChecked();
    rule.isEnabled = chkRuleEnabled->isChecked();
    return rule;
}

// Compiles a set holding just this rule and tells two failures apart: no set at all, with the
// reason in error, or a set left empty because the rule was dropped, with the reason in the first
// warning.
QString CleanupRuleDialog::problemOf(const ReplaceRule& rule)
{
    ReplaceRule tried = rule;
    tried.isEnabled = true; // a rule switched off is checked as it would run
    QString error;
    QStringList warnings;
    const std::shared_ptr<const CleanupRules> compiled =
        CleanupRules::compile({{tried}}, error, warnings);
    // The rule is the one in the fields: where a file had it says nothing here.
    const QString place = tried.place() + QStringLiteral(": ");
    // Cuts the prefix only where it is there: with a place of "a", "a: bad" becomes "bad", and a
    // message without it passes unchanged.
    const auto unplaced = [&](QString text) {
        return text.startsWith(place) ? text.sliced(place.size()) : text;
    };
    if (!compiled)
        return unplaced(error);
    if (compiled->empty())
        return unplaced(warnings.value(0));
    return {};
}

// The label is set on each attempt, so the message of an earlier refusal is cleared or replaced.
// On refusal the base accept() is not called, which keeps the dialog open with the pattern
// focused.
void CleanupRuleDialog::accept()
{
    const QString problem = problemOf(rule());
    lblRuleProblem->setText(problem);
    lblRuleProblem->setVisible(!problem.isEmpty());
    if (problem.isEmpty())
        QDialog::accept();
    else
        edtRulePattern->setFocus();
}

} // namespace txtmerge
