#pragma once

#include "widgets/CTabManager.h"

#include <QString>

class BarcodeLibrary;
class CameraEngine;
class CSimpleView;
class CPicFileInfo;
class CTabCellView;

// The picture property pane below the file list: a tab strip whose pages show the file
// last clicked in the list (a zoomable preview, the file and picture facts, and the
// pages that read the picture). The chosen file is loaded once and handed to each page.
//
// Owned by the explorer view; UI thread. The main window reaches it through the
// explorer view for the engines, the rotate commands and a new recognition language.
class CQPicProperty : public CTabManager
{
    Q_OBJECT
public:
    explicit CQPicProperty(QWidget *parent = nullptr);
    ~CQPicProperty() override;

    // Adds the pages that read the picture, once the engines are bound: the barcode
    // page, and the text recognition page when recognition is available (its results
    // are written into workFolder). Both bindings must outlive the pane. Only the
    // first call adds pages.
    void AttachEngines(const CameraEngine &engine, const BarcodeLibrary &barcodes, bool ocrAvailable,
                       const QString &ocrWorkFolder);

    // Shows the file in every page; a file that is not a picture blanks the preview.
    void ShowPicture(const QString &path);
    // Turns the shown picture a quarter in every preview page; the file is unchanged.
    void RotatePictureLeft();
    void RotatePictureRight();
    // Hands a new recognition language to every text recognition page.
    void ApplyOcrLanguage(const QString &languageKey);

    // The preview is fitted whenever its tab is chosen (also when it already was the
    // current one). A resize of the pane lays the pages out too, but the preview keeps
    // its picture's size and place until the next fit.
    void OnTabActivated(int index) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The pages of one kind, in tab order.
    template <class PageT, class F> void ForEachPage(F f) const;
    // Hands the file to a page that reads pictures (barcodes, text); other pages ignore it.
    static void ReadInPage(CTabCellView *page, const QString &path);

    bool m_resizing = false;
    bool m_enginesAttached = false;
    QString m_shownPath; // the file last shown
};
