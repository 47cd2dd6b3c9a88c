/*
 * Builds the fixed-size about box from a constant table of controls measured in dialog units, then
 * finds each control by its id to give it a picture, an accessible name or a click handler. The
 * table has to be turned into widgets before those lookups, and every id looked up needs a row in
 * it.
 */
#include "CAboutDlg.h"

#include "ProgramIcon.h"
#include "platform/DialogTemplate.h"

#include <QLabel>
#include <QPushButton>

namespace {

using platform::ControlKind;

// In dialog units.
constexpr int kWidth = 170;
constexpr int kHeight = 62;
constexpr platform::ControlTemplate kControls[] = {
    {CAboutDlg::kIconId, ControlKind::Label, nullptr, 14, 14, 21, 20},
    {CAboutDlg::kVersionId, ControlKind::Label, "Tervio, Version 1.0", 42, 14, 114, 8},
    {CAboutDlg::kOkId, ControlKind::DefPushButton, "OK", 113, 41, 50, 14},
};

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Tervio"));
    const QIcon icon = ProgramIcon();
    setWindowIcon(icon);
    const platform::DialogUnits units(font());
    setFixedSize(units.MapX(kWidth), units.MapY(kHeight));
    platform::CreateControls(this, kControls, units);

    auto *picture = platform::DlgItemAs<QLabel>(this, kIconId);
    // The label already has its mapped size from CreateControls, so the icon is rendered to fit
    // it.
    picture->setPixmap(icon.pixmap(picture->size()));
    picture->setAccessibleName(QStringLiteral("Tervio"));
    auto *version = platform::DlgItemAs<QLabel>(this, kVersionId);
    version->setTextFormat(Qt::PlainText);
    version->setAccessibleName(version->text());
    auto *ok = platform::DlgItemAs<QPushButton>(this, kOkId);
    ok->setAccessibleName(ok->text());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
