/*
 * Holds the cleanup rules in a vector and shows them as a flat table, one row for each element.
 * Whole rules come in through setRules(), addRule() and replaceRule(), while a view can change
 * only the tick, through setData(). Each change that goes through tells the views with the model's
 * own signals first and then emits changed(), so a listener of changed() finds the vector and the
 * views in step. A row or index that is refused changes nothing and emits nothing.
 */
#include "CleanupRulesModel.h"

namespace txtmerge {

CleanupRulesModel::CleanupRulesModel(QObject* parent) : QAbstractTableModel(parent) {}

void CleanupRulesModel::setRules(std::vector<ReplaceRule> rules)
{
    beginResetModel();
    m_rules = std::move(rules);
    endResetModel();
    emit changed();
}

void CleanupRulesModel::addRule(ReplaceRule rule)
{
    // The new row's number is the count before the insertion, and views must be told of it before
    // the vector grows: with 3 rules the new one gets row 3.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rules.push_back(std::move(rule));
    endInsertRows();
    emit changed();
}

void CleanupRulesModel::replaceRule(int row, ReplaceRule rule)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rules[std::size_t(row)] = std::move(rule);
    // The row count stays the same, so it is enough to have the row's cells read again, from the
    // first column to the last; selection and scroll position survive.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    emit changed();
}

void CleanupRulesModel::removeRule(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows({}, row, row);
    m_rules.erase(m_rules.begin() + row);
    endRemoveRows();
    emit changed();
}

QString CleanupRulesModel::scopeText(const ReplaceRule& rule)
{
    if (rule.scopeTitle && rule.scopeContent)
        return tr("标题与正文");
    if (rule.scopeTitle)
        return tr("标题");
    if (rule.scopeContent)
        return tr("正文");
    return tr("无");
}

int CleanupRulesModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows; only the invalid root index
    // has the rules under it.
    return parent.isValid() ? 0 : int(m_rules.size());
}

int CleanupRulesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CleanupRulesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ReplaceRule& rule = m_rules[std::size_t(index.row())];
    switch (index.column()) {
    case NameColumn:
        if (role == Qt::DisplayRole)
            return rule.name;
        if (role == Qt::CheckStateRole)
            return rule.isEnabled ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole)
            return rule.group;
        break;
    case PatternColumn:
        // A regular expression between slashes, as readers write them; text as it is.
        if (role == Qt::DisplayRole)
            return rule.isRegex ? u'/' + rule.pattern + u'/' : rule.pattern;
        if (role == Qt::ToolTipRole)
            return rule.isRegex ? tr("正则表达式") : tr("文本");
        break;
    case ReplacementColumn:
        if (role == Qt::DisplayRole)
            return rule.replacement.isEmpty() ? tr("（删除）") : rule.replacement;
        break;
    case ScopeColumn:
        if (role == Qt::DisplayRole)
            return scopeText(rule);
        break;
    default:
        break;
    }
    return {};
}

bool CleanupRulesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() != NameColumn ||
        role != Qt::CheckStateRole)
        return false;
    // Qt::Checked is 2, so only that value switches the rule on; 1, the partial state, switches it
    // off.
    m_rules[std::size_t(index.row())].isEnabled = value.toInt() == Qt::Checked;
    emit dataChanged(index, index);
    emit changed();
    return true;
}

Qt::ItemFlags CleanupRulesModel::flags(const QModelIndex& index) const
{
    // The base gives no flags for an invalid index, and its column of -1 matches no case here, so
    // nothing is added.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == NameColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CleanupRulesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles are left to Qt, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case NameColumn:
        return tr("启用 / 名称");
    case PatternColumn:
        return tr("查找");
    case ReplacementColumn:
        return tr("替换为");
    case ScopeColumn:
        return tr("范围");
    default:
        return {};
    }
}

} // namespace txtmerge
