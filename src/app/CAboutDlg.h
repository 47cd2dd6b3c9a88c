#pragma once

#include <QDialog>

// The about box: the program icon, the program's name and version, and an OK button.
// Run modally by the main window from its window menu, UI thread.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    enum ControlId { kOkId = 1, kIconId = 1000, kVersionId = 1001 };

    explicit CAboutDlg(QWidget *parent = nullptr);
};
