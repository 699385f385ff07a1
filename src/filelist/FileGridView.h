#pragma once

#include <QTableView>

namespace txtmerge {

// The view of the file grid: whole-row selection, no editing, and the fixed columns (0 to 2)
// kept in place by an overlay view when the grid scrolls sideways. Pressing on a row's fixed
// cells and dragging moves the row (the current row stays as it was); a right click asks for
// the pop-up menu without changing the current row. Ctrl+Up and Ctrl+Down ask to move the
// current row one place, as such a drag would; Delete asks to delete it. File drops are left
// to the window.
class FileGridView final : public QTableView
{
    Q_OBJECT
public:
    explicit FileGridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setRowHeights(int rowHeight, int headerHeight);
    // The current grid row: a data row (from 1) while the list holds files, else 0.
    int currentGridRow() const;
    void setCurrentGridRow(int row);
    QTableView* fixedColumnsView() const { return m_fixed; }

signals:
    void gridDoubleClicked();
    void rowMoveRequested(int fromRow, int toRow);
    void popupRequested(const QPoint& globalPos);
    void deleteRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateFixedColumnsGeometry();
    QTableView* viewOf(QObject* viewport) const;

    QTableView* m_fixed;
    int m_dragFrom = 0;
};

} // namespace txtmerge
