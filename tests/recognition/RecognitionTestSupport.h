#pragma once

#include "barcode/BarcodeLibrary.h"
#include "camera/CameraEngine.h"
#include "common/TestSupport.h"
#include "platform/DialogTemplate.h"
#include "recognition/CBarcodeView.h"
#include "recognition/COCRView.h"
#include "viewer/CQPicProperty.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// The picture property pane as the main window makes it: shown, then given the engines.
namespace recognitiontest {

constexpr int kBarcodePageId = CTabManager::kFirstPageId + 2;
constexpr int kOcrPageId = CTabManager::kFirstPageId + 3;

struct Pane
{
    Pane(CameraEngine &engine, BarcodeLibrary &barcodes, bool ocrAvailable, const QString &workFolder)
    {
        pane = std::make_unique<CQPicProperty>();
        pane->resize(600, 400);
        pane->show();
        pane->AttachEngines(engine, barcodes, ocrAvailable, workFolder);
        QApplication::processEvents();
    }

    CBarcodeView *Barcodes() const { return platform::DlgItemAs<CBarcodeView>(pane.get(), kBarcodePageId); }
    COCRView *Ocr() const { return platform::DlgItemAs<COCRView>(pane.get(), kOcrPageId); }
    QTextBrowser *Result() const { return platform::DlgItemAs<QTextBrowser>(Ocr(), COCRView::kResultId); }
    QTreeWidget *Codes() const { return platform::DlgItemAs<QTreeWidget>(Barcodes(), CBarcodeView::kListId); }

    std::unique_ptr<CQPicProperty> pane;
};

// A small picture file (its look does not matter to the scripted engine).
inline QString WritePicture(const QString &path)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(path);
    return path;
}

// The rows of the list: type and content.
inline QList<QPair<QString, QString>> Rows(QTreeWidget *list)
{
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back({list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)});
    return rows;
}

// A folder no file can be written into: made read-only, or, where the tests run with
// rights that ignore permissions, a "folder" that is really a file.
inline QString UnwritableFolder(const QString &base)
{
    const QString locked = base + QStringLiteral("/locked");
    QDir().mkpath(locked);
    chmod(QFile::encodeName(locked).constData(), 0555);
    if (access(QFile::encodeName(locked).constData(), W_OK) != 0)
        return locked;
    const QString file = base + QStringLiteral("/plain-file");
    testsupport::WriteFile(file, "a file, not a folder");
    return file;
}

// Everything in a folder, hidden files too (none for a path that is not a folder).
inline QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The warning box a failed export opens, if any; closed once read.
inline QString TakeWarning()
{
    QString text;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible()) {
            text = box->text();
            box->close();
        }
    QApplication::processEvents();
    return text;
}

} // namespace recognitiontest
