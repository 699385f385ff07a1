#pragma once

#include "rules/ReplaceRule.h"

#include <QAbstractTableModel>

#include <vector>

namespace txtmerge {

// The cleanup rules as the rules dialog lists them, a row each in the order they apply: whether
// it takes part (a check box, with its name), what it finds (text, or a regular expression),
// what it puts in its place (nothing deletes the line's match, or the line when nothing else is
// left) and the lines it applies to. The tick may be changed here; a rule is added, changed and
// removed whole. changed() follows each change.
class CleanupRulesModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn,
        PatternColumn,
        ReplacementColumn,
        ScopeColumn,
        ColumnCount
    };

    explicit CleanupRulesModel(QObject* parent = nullptr);

    void setRules(std::vector<ReplaceRule> rules);
    const std::vector<ReplaceRule>& rules() const { return m_rules; }
    // A rule added at the end, or put in the place of row's.
    void addRule(ReplaceRule rule);
    void replaceRule(int row, ReplaceRule rule);
    void removeRule(int row);

    // The lines a rule applies to, as the list names them.
    static QString scopeText(const ReplaceRule& rule);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void changed();

private:
    std::vector<ReplaceRule> m_rules;
};

} // namespace txtmerge
