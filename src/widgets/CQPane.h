#pragma once

#include <QDialog>

// Base of the borderless panes of a window (the folder tree pane): a child dialog
// that keeps the dialog's own key handling (Esc rejects it, Enter presses its default
// button) and paints its background before its content. Inside a framed dialog the
// frame swallows Enter and Esc first. Owned by its parent window, UI thread.
class CQPane : public QDialog
{
    Q_OBJECT
public:
    explicit CQPane(QWidget *parent = nullptr);
};
