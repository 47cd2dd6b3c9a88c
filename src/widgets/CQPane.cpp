#include "CQPane.h"

CQPane::CQPane(QWidget *parent) : QDialog(parent)
{
    // A dialog is a window of its own unless told otherwise.
    setWindowFlags(Qt::Widget);
    setAutoFillBackground(true);
}
