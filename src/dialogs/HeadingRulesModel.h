#pragma once

#include "rules/HeadingRule.h"

#include <QAbstractTableModel>

#include <vector>

namespace txtmerge {

// The heading rules as the rules dialog lists them, a row each in their order: whether it takes
// part (a check box, with its name), its kind (卷, 章, 节: what its headings are where their
// text does not tell) and its example lines. The pattern shows as the name's tooltip. The tick
// and the kind may be changed; changed() follows each change.
class HeadingRulesModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        NameColumn,
        KindColumn,
        ExampleColumn,
        ColumnCount
    };

    explicit HeadingRulesModel(QObject* parent = nullptr);

    void setRules(std::vector<HeadingRule> rules);
    const std::vector<HeadingRule>& rules() const { return m_rules; }

    // A kind as the list names it, in the user's language.
    static QString kindText(HeadingKind kind);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void changed();

private:
    std::vector<HeadingRule> m_rules;
};

} // namespace txtmerge
