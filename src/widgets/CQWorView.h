#pragma once

#include <QDialog>

// Base of the borderless work views of a window (the explorer view): a child dialog
// that swallows Enter and Esc before any of its controls sees them, so a view never
// closes itself or presses a button of its own on those keys. Owned by its parent
// window, UI thread.
class CQWorView : public QDialog
{
    Q_OBJECT
public:
    explicit CQWorView(QWidget *parent = nullptr);
};
