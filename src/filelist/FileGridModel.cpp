/*
 * Keeps the file list's rows and serves them to Qt views, with grid row r stored at m_rows[r - 1]
 * and shown as model row r - 1. Rows can exist before the views hear of them: m_shownRows is what
 * the views are told, while the grid's own accessors use the full size. Appends may wait during a
 * batch, and each removal, move or reorder announces the waiting rows first, so that the row
 * numbers it signals match what the views hold. Changes to cells and notes are signalled only for
 * rows already shown.
 */
#include "FileGridModel.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QIcon>
#include <QStyle>

namespace txtmerge {

namespace {
// The text of a row whose file did not all decode: dark red, readable on the grid's white.
const QColor markedColour(0xB0, 0x00, 0x00);
// The column whose cells carry the chapter check's sign: the name, which the problem is about.
constexpr int chapterSignColumn = FileGridModel::NameColumn;
} // namespace

FileGridModel::FileGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// File -1 would be the header row: every file accessor checks the file, not only the row.
QString FileGridModel::fileText(int file, Column column) const
{
    return file >= 0 ? Cells(column, file + 1) : QString();
}

void FileGridModel::setFileText(int file, Column column, const QString& text)
{
    if (file >= 0)
        SetCells(column, file + 1, text);
}

QString FileGridModel::filePath(int file) const
{
    return fileText(file, FolderColumn) + fileText(file, NameColumn);
}

QByteArray FileGridModel::fileNativePath(int file) const
{
    return file >= 0 ? NativePath(file + 1) : QByteArray();
}

QString FileGridModel::Cells(int col, int row) const
{
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount())
        return {};
    return row == 0 ? m_header[col] : m_rows[row - 1].cells[col];
}

void FileGridModel::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || col >= ColCount || row < 0 || row >= RowCount())
        return;
    if (row == 0) {
        m_header[col] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    Row& cells = m_rows[row - 1];
    // The bytes belong to the name and folder they came with.
    if ((col == NameColumn || col == FolderColumn) && cells.cells[col] != text)
        cells.nativePath.clear();
    cells.cells[col] = text;
    // A row still waiting has no valid index yet; the views read its texts once it is inserted.
    if (row - 1 < m_shownRows) {
        const QModelIndex cell = index(row - 1, col);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

QByteArray FileGridModel::NativePath(int row) const
{
    return row >= 1 && row < RowCount() ? m_rows[row - 1].nativePath : QByteArray();
}

// Call this after the name and folder texts are set, since SetCells drops the bytes when either
// text changes. No signal is needed, as data() does not serve the path.
void FileGridModel::SetNativePath(int row, const QByteArray& path)
{
    if (row >= 1 && row < RowCount())
        m_rows[row - 1].nativePath = path;
}

void FileGridModel::SetRowCount(int count)
{
    // The header row always counts as one, so a count of 0 or less just empties the list.
    count = qMax(count, 1);
    if (count > RowCount()) {
        m_rows.resize(count - 1);
        // Outside a batch each append shows at once. Inside one, it shows only if the timer never
        // ran or 20 ms have passed since it was last started; otherwise the rows wait for a later
        // call or the batch's end.
        if (m_batches == 0 || !m_sinceShown.isValid() || m_sinceShown.elapsed() >= 20)
            showPendingRows();
    } else if (count < RowCount()) {
        showPendingRows();
        // Lowering the count from 6 to 3 removes model rows 2 to 4 and keeps two data rows.
        beginRemoveRows({}, count - 1, int(m_rows.size()) - 1);
        m_rows.resize(count - 1);
        m_shownRows = count - 1;
        endRemoveRows();
    }
}

void FileGridModel::showPendingRows()
{
    // The timer restarts even when nothing is waiting, so the 20 ms run from the last call, not
    // from the last insertion.
    m_sinceShown.start();
    if (m_shownRows >= int(m_rows.size()))
        return;
    // m_rows has already grown here, but rowCount() still gives the old m_shownRows, which is the
    // state Qt expects before an insertion.
    beginInsertRows({}, m_shownRows, int(m_rows.size()) - 1);
    m_shownRows = int(m_rows.size());
    endInsertRows();
}

void FileGridModel::RemoveRows(int row, int count)
{
    if (row < 1 || count <= 0 || row >= RowCount())
        return;
    // With RowCount() 6, row 4 and count 10, only 2 rows are left to remove: model rows 3 and 4.
    count = qMin(count, RowCount() - row);
    showPendingRows();
    beginRemoveRows({}, row - 1, row - 1 + count - 1);
    m_rows.remove(row - 1, count);
    m_shownRows -= count;
    endRemoveRows();
}

void FileGridModel::MoveRow(int from, int to)
{
    if (from < 1 || to < 1 || from >= RowCount() || to >= RowCount() || from == to)
        return;
    showPendingRows();
    // Moving 2 to 4 gives source 1 and target 3, and Qt is told 4; moving 4 to 2 gives source 3
    // and target 1, and Qt is told 1.
    const int source = from - 1, target = to - 1;
    // Qt wants the row the moved one goes before, counted before the move.
    beginMoveRows({}, source, source, {}, target > source ? target + 1 : target);
    m_rows.move(source, target);
    endMoveRows();
}

void FileGridModel::ReorderRows(const QList<int>& order)
{
    const qsizetype count = m_rows.size();
    if (order.size() != count)
        return;
    // Where each data row goes, 0-based; -1 until the order names it.
    QList<int> newPlace(count, -1);
    // The sizes match, so with no number out of range or repeated, every row is named exactly
    // once. For the order 3, 1, 2, newPlace becomes 1, 2, 0. Nothing has been changed yet, so a
    // bad list can still be refused.
    for (int place = 0; place < count; ++place) {
        const int row = order[place] - 1;
        if (row < 0 || row >= count || newPlace[row] != -1)
            return;
        newPlace[row] = place;
    }
    // Afterwards every row lies below m_shownRows, so index() gives a valid index for each new
    // place.
    showPendingRows();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<Row> rows;
    rows.reserve(count);
    // Each row is moved from only once, because the check above ruled out repeats.
    for (const int row : order)
        rows.append(std::move(m_rows[row - 1]));
    m_rows = std::move(rows);
    // These indexes still hold the old row numbers, which newPlace turns into the new ones.
    // Without this step a view's current row and selection would stay at the old position and so
    // land on another file.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& cell : before)
        after << index(newPlace[cell.row()], cell.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// No signal goes out, so cells already painted keep the old look until their view repaints.
void FileGridModel::setFixedCellLook(const QColor& colour, const QFont& font)
{
    m_fixedColour = colour;
    m_fixedFont = font;
}

int FileGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int FileGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QString FileGridModel::RowNote(int row) const
{
    return row >= 1 && row < RowCount() ? m_rows[row - 1].note : QString();
}

bool FileGridModel::RowMarked(int row) const
{
    return row >= 1 && row < RowCount() && m_rows[row - 1].marked;
}

void FileGridModel::SetRowNote(int row, const QString& note, bool marked)
{
    if (row < 1 || row >= RowCount())
        return;
    Row& data = m_rows[row - 1];
    // Setting the same note again tells the views nothing and so costs no repaint.
    if (data.note == note && data.marked == marked)
        return;
    data.note = note;
    data.marked = marked;
    if (row - 1 < m_shownRows)
        emit dataChanged(index(row - 1, 0), index(row - 1, ColCount - 1),
                         {Qt::ToolTipRole, Qt::ForegroundRole});
}

QString FileGridModel::RowChapterNote(int row) const
{
    return row >= 1 && row < RowCount() ? m_rows[row - 1].chapterNote : QString();
}

void FileGridModel::SetRowChapterNote(int row, const QString& note)
{
    if (row < 1 || row >= RowCount() || m_rows[row - 1].chapterNote == note)
        return;
    m_rows[row - 1].chapterNote = note;
    if (row - 1 < m_shownRows)
        emit dataChanged(index(row - 1, 0), index(row - 1, ColCount - 1),
                         {Qt::ToolTipRole, Qt::DecorationRole});
}

// The chapter check's note first: it is about the list as it stands, the merge's about the
// last run.
QVariant FileGridModel::toolTip(const Row& row)
{
    if (row.chapterNote.isEmpty())
        return row.note.isEmpty() ? QVariant() : QVariant(row.note);
    return row.note.isEmpty() ? row.chapterNote : row.chapterNote + u'\n' + row.note;
}

QVariant FileGridModel::alignment(int row, int col) const
{
    Qt::Alignment horizontal = Qt::AlignLeft, vertical = Qt::AlignTop;
    // The handler gets grid numbering, with 0 for the header, and changes the left and top
    // defaults in place; what it leaves alone stays.
    if (m_alignment)
        m_alignment(row, col, horizontal, vertical);
    return QVariant::fromValue(horizontal | vertical);
}

QVariant FileGridModel::data(const QModelIndex& index, int role) const
{
    // m_shownRows is the limit rather than the size of m_rows, so a view cannot read a row it has
    // not been told of.
    if (!index.isValid() || index.row() >= m_shownRows)
        return {};
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_rows[index.row()].cells[col];
    case Qt::TextAlignmentRole:
        return alignment(index.row() + 1, col);
    case Qt::BackgroundRole:
        // Until a valid colour is set, the empty value leaves the background to the view.
        return col < FixedCols && m_fixedColour.isValid() ? QVariant(QBrush(m_fixedColour))
                                                           : QVariant();
    case Qt::FontRole:
        return col < FixedCols ? QVariant(m_fixedFont) : QVariant(m_cellFont);
    case Qt::ForegroundRole:
        return m_rows[index.row()].marked ? QVariant(QBrush(markedColour)) : QVariant();
    case Qt::ToolTipRole:
        return toolTip(m_rows[index.row()]);
    case Qt::DecorationRole:
        if (col != chapterSignColumn || m_rows[index.row()].chapterNote.isEmpty())
            return {};
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return {};
    }
}

QVariant FileGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_header[section];
    if (role == Qt::TextAlignmentRole)
        return alignment(0, section);
    return {};
}

Qt::ItemFlags FileGridModel::flags(const QModelIndex& index) const
{
    // Without the editable flag, views cannot change a cell; texts change through SetCells.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace txtmerge
