#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QList>

#include <array>
#include <functional>

namespace txtmerge {

// The list of files to merge, as a grid of text cells. Row 0 is the header row; data rows are
// 1 to RowCount() - 1, one per listed file. The number column holds the number the row got when
// it was added, then come the file name, the size text and the folder ending in a separator.
// The columns before the folder are the fixed columns. The Qt model shows the data rows as its
// rows (from 0) and row 0 as its header.
class FileGridModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The columns, as Cells and the Qt model count them. Only the name and the folder say which
    // file a row is; the number and the size are for showing.
    enum Column : int { NumberColumn, NameColumn, SizeColumn, FolderColumn };
    static constexpr int ColCount = FolderColumn + 1;
    static constexpr int FixedCols = SizeColumn + 1;

    explicit FileGridModel(QObject* parent = nullptr);

    // The listed files counted from 0, the header row left out: file i is data row i + 1. A file
    // outside the list reads as the empty text and takes no writes.
    int fileCount() const { return int(m_rows.size()); }
    QString fileText(int file, Column column) const;
    void setFileText(int file, Column column, const QString& text);
    // The folder's text followed directly by the name's: the file's whole path, as text.
    QString filePath(int file) const;
    // The file's path as the system's bytes, as NativePath gives it for its data row.
    QByteArray fileNativePath(int file) const;

    int RowCount() const { return int(m_rows.size()) + 1; }
    // A cell outside the grid reads as the empty text.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // The data row's path as the system's bytes, kept beside its texts and moved with them; the
    // texts are made for showing and need not turn back into these bytes. Empty when none was
    // set, or once the name or folder text was changed after it, and for a row outside the grid.
    QByteArray NativePath(int row) const;
    void SetNativePath(int row, const QByteArray& path);
    // Raising the count appends empty rows; lowering it removes rows from the end. Never below 1.
    void SetRowCount(int count);
    void RemoveRows(int row, int count);
    // Takes data row from out and puts it in at data row to; the rows between shift by one.
    void MoveRow(int from, int to);
    // Puts the data rows in a new order: order lists every data row (from 1) once, in the order
    // they are to stand. Views keep their current row on the same file. Anything that is not
    // such a list changes nothing.
    void ReorderRows(const QList<int>& order);
    // A note on a data row, shown as the tooltip of its cells (what the last merge read the file
    // as). A marked row (the file did not all decode) shows its cells in a warning colour. Both
    // stay with their row when rows move; a cell outside the grid reads as empty and unmarked.
    QString RowNote(int row) const;
    bool RowMarked(int row) const;
    void SetRowNote(int row, const QString& note, bool marked = false);
    // What the chapter check found wrong at a data row, one problem a line; empty for none. A
    // row with such a note shows a warning sign before its name, and the note leads its tooltip.
    // It stays with its row when rows move, until the next check replaces it.
    QString RowChapterNote(int row) const;
    void SetRowChapterNote(int row, const QString& note);

    // While a batch lives, rows appended with SetRowCount are shown to the views at most every
    // 20 ms rather than one by one: a view repaints itself whole for each row it is told of, and
    // a drop of thousands of files would spend its time painting. The grid's own reads
    // (RowCount, Cells) see every row at once; whatever else changes the rows shows the pending
    // ones first. The last pending rows are shown when the batch ends.
    class AppendBatch
    {
    public:
        explicit AppendBatch(FileGridModel& model) : m_model(model) { ++m_model.m_batches; }
        ~AppendBatch()
        {
            if (--m_model.m_batches == 0)
                m_model.showPendingRows();
        }
        AppendBatch(const AppendBatch&) = delete;
        AppendBatch& operator=(const AppendBatch&) = delete;

    private:
        FileGridModel& m_model;
    };

    // Asked for the alignment of each cell: grid row, column, and the defaults to change.
    using AlignmentHandler = std::function<void(int row, int col, Qt::Alignment& horizontal,
                                                Qt::Alignment& vertical)>;
    void setAlignmentHandler(AlignmentHandler handler) { m_alignment = std::move(handler); }
    void setFixedCellLook(const QColor& colour, const QFont& font);
    void setCellFont(const QFont& font) { m_cellFont = font; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant alignment(int row, int col) const;
    // Tells the views of the rows appended but not yet shown.
    void showPendingRows();

    int m_shownRows = 0;  // the data rows the views know of
    int m_batches = 0;
    QElapsedTimer m_sinceShown;

    struct Row
    {
        std::array<QString, ColCount> cells;
        QByteArray nativePath;
        QString note;  // what the last merge read the file in
        QString chapterNote;  // what the chapter check found wrong here
        bool marked = false;
    };
    static QVariant toolTip(const Row& row);
    std::array<QString, ColCount> m_header;
    QList<Row> m_rows;
    AlignmentHandler m_alignment;
    QColor m_fixedColour;
    QFont m_fixedFont;
    QFont m_cellFont;
};

} // namespace txtmerge
