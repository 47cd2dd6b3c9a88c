/*
 * Turns drags, drops and keys into signals and leaves the items where they are, so nothing happens
 * until the owner acts on them. A drag's rows travel as comma-separated text, written by
 * mimeData() when startDrag() runs and read back by RowsOf() in dropEvent(), which adds the target
 * from DropRow(). Rows are looked for before file addresses at each stage, so both kinds of drag
 * get a matching answer while moving and on the drop.
 */
#include "composer/CPDFListBox.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

namespace {

// The text "2,5,6" gives 2, 5 and 6. Parts that are no number are left out, so empty data gives an
// empty list.
QList<int> RowsOf(const QMimeData *data)
{
    QList<int> rows;
    const QList<QByteArray> parts = data->data(QLatin1String(CPDFListBox::kRowsMimeType)).split(',');
    for (const QByteArray &part : parts) {
        bool ok = false;
        const int row = part.toInt(&ok);
        if (ok)
            rows << row;
    }
    return rows;
}

} // namespace

CPDFListBox::CPDFListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Not InternalMove, which would refuse files from outside.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setMovement(QListView::Snap);
}

int CPDFListBox::DropRow(const QPoint &viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid())
        return count();
    const QRect rect = visualRect(index);
    // For a row 20 pixels high starting at y = 80 the centre is 89: a point at 89 goes before the
    // row, one at 90 after it.
    return viewportPoint.y() > rect.center().y() ? index.row() + 1 : index.row();
}

QMimeData *CPDFListBox::mimeData(const QList<QListWidgetItem *> &items) const
{
    QList<int> rows;
    for (QListWidgetItem *item : items)
        rows << row(item);
    // The items come in no promised order; sorted, the rows 5 and 2 are sent as "2,5" and keep
    // their order when they are moved.
    std::sort(rows.begin(), rows.end());
    QByteArray text;
    for (const int r : rows)
        text += (text.isEmpty() ? "" : ",") + QByteArray::number(r);
    auto *data = new QMimeData;
    data->setData(QLatin1String(kRowsMimeType), text);
    return data;
}

QStringList CPDFListBox::mimeTypes() const
{
    return {QLatin1String(kRowsMimeType), QStringLiteral("text/uri-list")};
}

Qt::DropActions CPDFListBox::supportedDropActions() const
{
    return Qt::MoveAction | Qt::CopyAction;
}

void CPDFListBox::startDrag(Qt::DropActions)
{
    const QList<QListWidgetItem *> items = selectedItems();
    if (items.isEmpty())
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData(items));
    // The current entry's picture follows the pointer if it is part of the drag, otherwise that of
    // the first selected item.
    if (QListWidgetItem *first = currentItem() && currentItem()->isSelected() ? currentItem() : items.first())
        drag->setPixmap(first->icon().pixmap(iconSize()));
    // The result is not used. The base class would remove the selected rows after a move, but by
    // then the owner has already put them in their new places.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

namespace {

bool CarriesRows(const QDropEvent *event)
{
    return event->mimeData()->hasFormat(QLatin1String(CPDFListBox::kRowsMimeType));
}

// The list's own rows are moved, files from elsewhere are added; nothing else is taken.
void AnswerDrag(QDragMoveEvent *event)
{
    if (CarriesRows(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (event->mimeData()->hasUrls()) {
        // A copy, so that the program the files come from keeps them.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace

void CPDFListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (CarriesRows(event))
        QListWidget::dragEnterEvent(event); // shows where the rows would go
    // After the base class, which may have ignored the event; the last answer is the one that
    // counts.
    AnswerDrag(event);
}

void CPDFListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (CarriesRows(event))
        QListWidget::dragMoveEvent(event);
    AnswerDrag(event);
}

void CPDFListBox::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Rows come only from this list's own drags; rows from another window would name
    // entries of a list that is not this one.
    if (data->hasFormat(QLatin1String(kRowsMimeType))) {
        const bool own = event->source() == this || event->source() == nullptr;
        const QList<int> rows = RowsOf(data);
        // Worked out before the signal, while the rows still stand where the user saw them.
        const int before = DropRow(event->position().toPoint());
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // The base class's dropEvent() is not called, so its clean-up is done here: stop
        // scrolling, leave the dragging state and repaint without the drop mark. It precedes the
        // signal, as the owner may rebuild the list in answer to it.
        stopAutoScroll();
        setState(QAbstractItemView::NoState);
        viewport()->update();
        if (own && !rows.isEmpty())
            emit RowsDropped(rows, before);
        return;
    }
    if (data->hasUrls()) {
        QStringList paths;
        for (const QUrl &url : data->urls()) {
            // Addresses that are not local files have no path to list and are left out.
            if (url.isLocalFile())
                paths << url.toLocalFile();
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        emit PathsDropped(paths);
        return;
    }
    event->ignore();
}

void CPDFListBox::keyPressEvent(QKeyEvent *event)
{
    // Alt must be the only modifier; Alt+Shift+Up, for example, goes to the base class.
    const bool alt = event->modifiers() == Qt::AltModifier;
    if (alt && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        emit MoveRequested(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Delete)) {
        emit RemoveRequested();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
