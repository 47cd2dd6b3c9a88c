#pragma once

#include <QList>
#include <QListWidget>
#include <QStringList>

// The composer's page list: one entry per page with a small picture beside the file's
// name, several entries selectable at once, and dragging inside the list to put the
// selected entries somewhere else. It takes drops of files and folders from outside as
// well, and hands both kinds of drop to its owner, which decides the order; the list
// itself never reorders. A drag carries only the rows, never the files, so dropping it
// onto a file manager moves nothing. Owned by the composer, UI thread.
class CPDFListBox : public QListWidget
{
    Q_OBJECT
public:
    // What a drag out of the list carries: its rows, as text.
    static constexpr const char *kRowsMimeType = "application/x-tervio-composer-rows";

    explicit CPDFListBox(QWidget *parent = nullptr);

    // The row before which entries dropped at a point of the viewport go: the row under
    // it, or the one after when the point is in its lower half; the end below the last.
    int DropRow(const QPoint &viewportPoint) const;

signals:
    void RowsDropped(const QList<int> &rows, int beforeRow);
    void PathsDropped(const QStringList &paths);
    // What a drag does by mouse, the keyboard asks for: Alt+Up and Alt+Down move the
    // selected entries a place (step -1 or +1), Delete removes them.
    void MoveRequested(int step);
    void RemoveRequested();

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    // The drag carries the rows and never removes them: the owner moves them on drop.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
