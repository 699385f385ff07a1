/*
 * Shows the file grid with its first columns held still while the rest scroll sideways. A second
 * table, m_fixed, lies over the left edge of this one and shares its model and selection model;
 * linked scroll bars and column widths keep the two in line, and updateFixedColumnsGeometry()
 * places the overlay. An event filter on both viewports turns mouse actions into signals, and
 * keyPressEvent() does so for keys. The view changes no rows itself: it asks for moves and
 * deletions by signal, with grid rows counted from 1.
 */
#include "FileGridView.h"

#include "FileGridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace txtmerge {

namespace {

// Both tables get the same settings, because they must look and scroll as one.
void setUpCommon(QTableView* view)
{
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A scroll value counts rows in this mode, so copying it from one bar to the other puts the
    // same row on top.
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setSectionsClickable(false);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setStretchLastSection(false);
    view->setShowGrid(true);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setDragEnabled(false);
    // Files dropped on the grid belong to the window's drop intake.
    view->setAcceptDrops(false);
    view->viewport()->setAcceptDrops(false);
}

} // namespace

FileGridView::FileGridView(QWidget* parent) : QTableView(parent), m_fixed(new QTableView(this))
{
    setUpCommon(this);
    setUpCommon(m_fixed);
    m_fixed->setObjectName(QStringLiteral("sgFixedColumns"));
    m_fixed->setFocusPolicy(Qt::NoFocus);
    m_fixed->setFrameShape(QFrame::NoFrame);
    m_fixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is a sibling of m_fixed and would cover it if it were stacked above.
    viewport()->stackUnder(m_fixed);
    // Mouse events go to the viewports rather than to the tables, so the filter sits there and
    // sees them before the tables do.
    viewport()->installEventFilter(this);
    m_fixed->viewport()->installEventFilter(this);

    // The two-way link comes to rest because setValue() emits nothing when the value is unchanged.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_fixed->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(m_fixed->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    // Column widths follow each other in both views, whichever header the user drags.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // The size comparison keeps the two resize handlers from calling each other
                // without end.
                if (section < FileGridModel::FixedCols && m_fixed->columnWidth(section) != size)
                    m_fixed->setColumnWidth(section, size);
                updateFixedColumnsGeometry();
            });
    connect(m_fixed->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (columnWidth(section) != size)
                    setColumnWidth(section, size);
                updateFixedColumnsGeometry();
            });
}

void FileGridView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_fixed->setModel(model);
    // QTableView::setModel() made a new selection model for this view. Sharing it gives both
    // tables one current row; m_fixed must have the same model first.
    m_fixed->setSelectionModel(selectionModel());
    for (int col = FileGridModel::FixedCols; col < model->columnCount(); ++col)
        m_fixed->setColumnHidden(col, true);
    // While the list holds files, one of them is always the current row.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        // This applies to the first rows of an empty list; later insertions leave the current row
        // alone.
        if (!currentIndex().isValid())
            setCurrentGridRow(1);
    });
    updateFixedColumnsGeometry();
}

void FileGridView::setRowHeights(int rowHeight, int headerHeight)
{
    for (QTableView* view : {static_cast<QTableView*>(this), m_fixed}) {
        // A header's own minimum could be larger than a small rowHeight, so it is lowered first.
        // Both tables need equal heights for their rows to line up.
        view->verticalHeader()->setMinimumSectionSize(1);
        view->verticalHeader()->setDefaultSectionSize(rowHeight);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->horizontalHeader()->setFixedHeight(headerHeight);
    }
    updateFixedColumnsGeometry();
}

int FileGridView::currentGridRow() const
{
    const QModelIndex current = currentIndex();
    // 0 stands for no current row, since grid row 0 is the header.
    return current.isValid() ? current.row() + 1 : 0;
}

void FileGridView::setCurrentGridRow(int row)
{
    // The model's rowCount() covers only rows already shown, so one still pending in a batch is
    // refused.
    if (!model() || row < 1 || row > model()->rowCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row - 1, 0),
                                      QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
}

QTableView* FileGridView::viewOf(QObject* viewport) const
{
    if (viewport == this->viewport())
        return const_cast<FileGridView*>(this);
    if (viewport == m_fixed->viewport())
        return m_fixed;
    return nullptr;
}

bool FileGridView::eventFilter(QObject* watched, QEvent* event)
{
    QTableView* view = viewOf(watched);
    // Events of other watched objects go to the base class.
    if (!view)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            emit popupRequested(mouse->globalPosition().toPoint());
            // The press stops here, so opening the menu does not change the selection.
            return true;
        }
        // The position is relative to the viewport that got the event, so the table owning that
        // viewport must be asked.
        const QModelIndex cell = view->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && cell.isValid() &&
            cell.column() < FileGridModel::FixedCols) {
            m_dragFrom = cell.row() + 1;
            return true;  // a row move starts; the current row stays
        }
        break;
    }
    case QEvent::MouseMove:
        if (m_dragFrom > 0) {
            view->viewport()->setCursor(Qt::SizeVerCursor);
            // Swallowing the move keeps the table from selecting rows during the drag.
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        if (m_dragFrom == 0)
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int from = m_dragFrom;
        // Below the last row rowAt() gives -1, so to is 0 and no move is requested. A press on row
        // 2 released over row 5 requests 2 to 5.
        const int to = view->rowAt(int(mouse->position().y())) + 1;
        // The drag ends before the signal goes out, so whatever the signal sets off finds none in
        // progress.
        m_dragFrom = 0;
        view->viewport()->unsetCursor();
        if (to >= 1 && to != from)
            emit rowMoveRequested(from, to);
        return true;
    }
    // The second press of a double click arrives as this event, so it starts no drag.
    case QEvent::MouseButtonDblClick:
        emit gridDoubleClicked();
        return true;
    case QEvent::ContextMenu:
        return true;  // the pop-up menu opens on the press
    default:
        break;
    }
    return QTableView::eventFilter(watched, event);
}

void FileGridView::keyPressEvent(QKeyEvent* event)
{
    // Arrows on the keypad carry the keypad modifier; they are the same keys here.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (key == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        emit deleteRequested();
        event->accept();
        return;
    }
    if ((key == Qt::Key_Up || key == Qt::Key_Down) && modifiers == Qt::ControlModifier) {
        const int from = currentGridRow();
        const int to = key == Qt::Key_Up ? from - 1 : from + 1;
        // Ctrl+Up on row 1 gives 0 and Ctrl+Down on the last row goes past the count; both are
        // accepted without a signal. With no current row, from is 0 and the model is not asked.
        if (from >= 1 && to >= 1 && to <= model()->rowCount())
            emit rowMoveRequested(from, to);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void FileGridView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the viewport has its new size when the overlay is
    // measured against it.
    QTableView::resizeEvent(event);
    updateFixedColumnsGeometry();
}

void FileGridView::updateFixedColumnsGeometry()
{
    int width = 0;
    for (int col = 0; col < FileGridModel::FixedCols; ++col)
        width += columnWidth(col);
    // The overlay starts inside the frame and covers the header as well as the rows. Its rows then
    // get the same height as this viewport, which keeps both scroll ranges equal. In a narrow
    // window it stops at the viewport's width.
    m_fixed->setGeometry(frameWidth(), frameWidth(), qMin(width, viewport()->width()),
                         viewport()->height() + horizontalHeader()->height());
}

} // namespace txtmerge
