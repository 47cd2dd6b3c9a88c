#include "CQWorView.h"

#include "CEnterEscFilter.h"

CQWorView::CQWorView(QWidget *parent) : QDialog(parent)
{
    // A dialog is a window of its own unless told otherwise.
    setWindowFlags(Qt::Widget);
    new CEnterEscFilter(this);
}
