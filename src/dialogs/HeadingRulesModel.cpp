/*
 * Keeps the heading rules in a vector and shows them as a flat table in which a view may tick a
 * rule on or off and change its kind. Rules are replaced only as a whole list, through setRules();
 * there is no adding or removing of single rows. flags() offers the two editable columns and
 * setData() accepts just those, so the two must be changed together. Both ways of changing the
 * rules end in changed(), after the views have been told.
 */
#include "HeadingRulesModel.h"

namespace txtmerge {

HeadingRulesModel::HeadingRulesModel(QObject* parent) : QAbstractTableModel(parent) {}

void HeadingRulesModel::setRules(std::vector<HeadingRule> rules)
{
    // The reset makes views drop their indexes and selection, since old rows need not match the
    // new list in number or order.
    beginResetModel();
    m_rules = std::move(rules);
    endResetModel();
    emit changed();
}

QString HeadingRulesModel::kindText(HeadingKind kind)
{
    switch (kind) {
    case HeadingKind::Volume:
        return tr("卷");
    case HeadingKind::Section:
        return tr("节");
    // Chapter leaves the switch for the shared return, which also gives a value outside the
    // enumerators a text.
    case HeadingKind::Chapter:
        break;
    }
    return tr("章");
}

int HeadingRulesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rules.size());
}

int HeadingRulesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HeadingRulesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const HeadingRule& rule = m_rules[std::size_t(index.row())];
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return rule.name;
        if (role == Qt::CheckStateRole)
            return rule.enabled ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole)
            return rule.pattern;
        break;
    case KindColumn:
        if (role == Qt::DisplayRole)
            return kindText(rule.kind);
        // The edit value is the kind as a plain number, the same form setData() takes back, so an
        // editor can return what it was given.
        if (role == Qt::EditRole)
            return int(rule.kind);
        break;
    case ExampleColumn:
        // Each example line, one after the other.
        if (role == Qt::DisplayRole)
            return QString(rule.example).replace(u'\n', QStringLiteral("  ·  "));
        if (role == Qt::ToolTipRole)
            return rule.example;
        break;
    default:
        break;
    }
    return {};
}

bool HeadingRulesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount())
        return false;
    HeadingRule& rule = m_rules[std::size_t(index.row())];
    if (index.column() == NameColumn && role == Qt::CheckStateRole) {
        rule.enabled = value.toInt() == Qt::Checked;
    } else if (index.column() == KindColumn && role == Qt::EditRole) {
        const int kind = value.toInt();
        // The number is checked before the cast, so that no value outside the range is stored. The
        // test relies on Volume being the lowest kind and Section the highest; a kind added
        // outside them would be refused.
        if (kind < int(HeadingKind::Volume) || kind > int(HeadingKind::Section))
            return false;
        rule.kind = HeadingKind(kind);
    } else {
        // Any other column or role is turned down before the signals, so a refused edit announces
        // nothing.
        return false;
    }
    emit dataChanged(index, index);
    emit changed();
    return true;
}

Qt::ItemFlags HeadingRulesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsUserCheckable;
    // Without this flag a view would not open an editor on the kind, as the base flags leave cells
    // read-only.
    if (index.column() == KindColumn)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant HeadingRulesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("启用 / 名称");
    case KindColumn:
        return tr("类型");
    case ExampleColumn:
        return tr("示例");
    default:
        return {};
    }
}

} // namespace txtmerge
