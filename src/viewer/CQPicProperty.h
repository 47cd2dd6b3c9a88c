#pragma once

#include "platform/MessageTarget.h"
#include "widgets/CTabManager.h"

#include <QString>

#include <memory>

class BarcodeLibrary;
class CameraEngine;
class CSimpleView;
class CPicFileInfo;
class CTabCellView;
class PictureLoader;

// The picture property pane below the file list: a tab strip whose pages show the file
// last clicked in the list (a zoomable preview, the file and picture facts, and the
// pages that read the picture). The chosen file is decoded once, on a worker
// (PictureLoader), so that a click never holds the window: a large picture shows a
// scaled copy first, the sheet takes the facts its header tells at once and the decoded
// ones when they come, and the reading pages get the path straight away. A newer click
// supersedes a load still under way.
//
// Owned by the explorer view; UI thread. The main window reaches it through the
// explorer view for the engines, the rotate commands and a new recognition language.
class CQPicProperty : public CTabManager, public platform::MessageTarget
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
    // Returns at once: the preview shows the picture when it is decoded.
    void ShowPicture(const QString &path);
    // The file last shown, and whether its decoded picture has reached the pages.
    const QString &ShownPath() const { return m_shownPath; }
    bool IsLoading() const { return m_loading; }
    // Fits the picture again in every preview page (the pane changed its size for good).
    void FitPreview();
    // Turns the shown picture a quarter in every preview page; the file is unchanged.
    void RotatePictureLeft();
    void RotatePictureRight();
    // Hands a new recognition language to every text recognition page.
    void ApplyOcrLanguage(const QString &languageKey);

    // The preview is fitted whenever its tab is chosen (also when it already was the
    // current one). A resize of the pane lays the pages out too, but the preview keeps
    // its picture's size and place until the next fit.
    void OnTabActivated(int index) override;

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The pages of one kind, in tab order.
    template <class PageT, class F> void ForEachPage(F f) const;
    // Hands the file to a page that reads pictures (barcodes, text); other pages ignore it.
    static void ReadInPage(CTabCellView *page, const QString &path);

    void OnPictureLoaded(const platform::Message &message);

    bool m_resizing = false;
    bool m_enginesAttached = false;
    QString m_shownPath; // the file last shown
    bool m_loading = false;
    bool m_scaledShown = false; // the preview shows the scaled first look of m_shownPath
    std::unique_ptr<PictureLoader> m_loader;
};
