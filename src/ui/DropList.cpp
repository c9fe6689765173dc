/*
 * Keeps the list's highlight and a selection held elsewhere in step without echoing one back to
 * the other. User changes reach reportSelection() through the selection model and are emitted only
 * when the row differs from the last one known; setRows() and showSelectedRow() work with the
 * showing flag up, so their changes pass in silence. Presses and drags of other buttons are
 * swallowed before the base class can select with them. Drops are taken when they carry URLs and
 * are passed on as one list.
 */
#include "ui/DropList.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace ui
{

DropList::DropList(QWidget *parent) : QListWidget(parent)
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection model is replaced with every model; the list widget keeps one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DropList::reportSelection);
}

int DropList::selectedRow() const
{
    // Single selection leaves at most one index here, so the first is the whole answer.
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void DropList::reportSelection()
{
    if (showing)
        return;
    const int row = selectedRow();
    if (row == reported)
        return;
    // Stored before the emit: a handler may call showSelectedRow(), and the row it sets must not
    // be overwritten afterwards.
    reported = row;
    // Nothing highlighted: the keys start again from the top, as from a new list.
    if (row < 0 && currentIndex().isValid()) {
        const bool was = showing;
        showing = true;
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        showing = was;
    }
    emit selectedRowChanged(row);
}

void DropList::setRows(const QStringList &names)
{
    showing = true;
    clear();
    addItems(names);
    showing = false;
    // The new list has no highlight. If row 2 was reported before and this stayed 2, a click on
    // row 2 of the new names would count as no change and be lost.
    reported = -1;
}

void DropList::showSelectedRow(int row)
{
    // A row past the end counts as none: with 5 rows, row 5 becomes -1 and the highlight is
    // cleared.
    if (row >= count())
        row = -1;
    showing = true;
    if (row < 0) {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(row));
    }
    showing = false;
    // Read back from the list instead of taken from the argument, so it matches what is really
    // highlighted.
    reported = selectedRow();
}

void DropList::mousePressEvent(QMouseEvent *event)
{
    // A list box selects with the left button only.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void DropList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void DropList::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with another button held selects nothing either.
    if (!(event->buttons() & Qt::LeftButton) && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void DropList::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void DropList::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropList::dragMoveEvent(QDragMoveEvent *event)
{
    // The base class is not asked: it would judge by the model and the row under the pointer,
    // while files are welcome anywhere on the list.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void DropList::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit filesDropped(event->mimeData()->urls());
}

} // namespace ui
