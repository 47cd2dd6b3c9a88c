#pragma once

#include "ZadidIrur.h"
#include "platform/MessageTarget.h"
#include "recognition/OcrExport.h"
#include "widgets/CTabCellView.h"

#include <QString>

#include <functional>

class CameraEngine;
class CSavedNotice;
class CToolOCR;
class EngineWindow;
class QTextBrowser;
class QUrl;

// The "文字识别" page of the picture property pane: hands each selected file to a
// recognition engine of its own, shows the engine's HTML rendering of the result for
// the selected picture, and exports the engine's text, rich text or spreadsheet file of
// it through a save dialog.
//
// Recognition runs on the engine's own thread; the engine reports a finished picture
// with msg::kOcrFinished, and only a result for the picture selected at that moment
// replaces what is shown; until then the page says that the picture is being
// recognised, so another picture's text is never shown for it. A picture recognised
// before is shown at once when selected again. Links in a result open in the desktop's
// browser, never inside the program. An export is refused, before any file is asked
// for, while the picture has no finished result; a written export is announced by a
// notice that offers to open the file or its folder.
//
// Made by the pane when recognition is available; the engine binding must outlive it.
// The destructor destroys the recognition engine (which cancels a recognition in
// progress). UI thread.
class COCRView : public CTabCellView, public platform::MessageTarget
{
    Q_OBJECT
public:
    enum ControlId { kToolBarId = 122, kResultId = 1 };

    COCRView(const CameraEngine &engine, const QString &workFolder, QWidget *parent = nullptr);
    ~COCRView() override;

    // Shows the picture's result when the engine has one, and otherwise queues the
    // picture; what is shown stays until its result arrives. Any file is handed on.
    void RecognizeFile(const QString &path);
    // The language of the pictures queued from now on (a key of OcrLanguageTable).
    void SetLanguage(const QString &languageKey);
    // Asks for a file and copies the selected picture's result of the kind there. A
    // result that is missing or a file that cannot be written is told to the user, and
    // no file is left behind.
    OcrExportOutcome ExportResult(int kind);

    TvOcrEngine EngineHandle() const { return m_engineHandle; }
    const QString &CurrentPicture() const { return m_currentPicture; }
    // The current picture is queued and its result has not come yet.
    bool IsRecognising() const { return m_recognising; }
    // Where the save dialog starts: the current picture's folder and name with the
    // kind's extension, made free with a number when a file has it.
    QString SuggestedTarget(const OcrExportKind &kind) const;
    CSavedNotice *Notice() const { return m_notice; }

    // What the save dialog is asked; a test replaces it. Returns the chosen path, or an
    // empty text when the user cancels.
    using SaveChooser = std::function<QString(const OcrExportKind &kind)>;
    void SetSaveChooser(SaveChooser chooser) { m_chooseTarget = std::move(chooser); }

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry
    {
        QString source;
        QString resultBase;
        bool finished = false;
    };
    // The engine's entries, read afresh: nothing of the engine's list is kept.
    QList<Entry> Entries() const;
    void OnRecognitionDone(intptr_t code, const QString &path);
    void ShowResult(const QString &resultBase);
    void ShowRecognising(const QString &path);
    void OnLinkClicked(const QUrl &url);
    void LayoutChildren();
    void TellExportFailure(
        const OcrExportKind &kind, OcrExportOutcome outcome, const QString &target, bool recognising = false);

    const CameraEngine &m_engine;
    const QString m_workFolder;
    EngineWindow *m_engineWindow;
    TvOcrEngine m_engineHandle = 0;
    QString m_currentPicture;
    bool m_recognising = false;
    CToolOCR *m_toolBar;
    CSavedNotice *m_notice;
    QTextBrowser *m_result;
    SaveChooser m_chooseTarget;
};
