#pragma once

#include "CardPicture.h"
#include "CardReaderSettings.h"
#include "widgets/CQDiaglog.h"

#include <QImage>

#include <functional>
#include <memory>

class CardReadingThread;
class CIDPhotoViewer;

// The identity card dialog: a picture of both faces of a card with the fields of the
// last card read in edit boxes at their places and the holder's photo, refreshed after
// every read cycle of its reading thread (msg::kCardReadCycleEnded), and the export of
// the filled-in card as a 400 x 506 JPEG picture readable by its owner only. The boxes
// may be edited before an export; the next card replaces them. The export is offered
// once a card has been read in this opening of the dialog. The dialog opens centred on
// the work area, like the other windows.
//
// Run modally by the main window, UI thread. Opening starts the reading thread; closing
// stops it and waits at most CardReadingThread::kStopWait, so the window closes
// promptly even while a cycle runs, and no card files are left behind.
class CSavedNotice;

class CIDCardDlg : public CQDiaglog
{
    Q_OBJECT
public:
    enum ControlId { kExportId = 1000, kFirstFieldId = 25657, kPhotoId = 65535 };
    static constexpr int kBottomBandHeight = 40;
    // Source texts of the title and of the notice of a missing reader library (tr() them).
    static constexpr const char *kTitle = QT_TRANSLATE_NOOP("CIDCardDlg", "二代证读卡器");
    static constexpr const char *kLibraryMissingNotice = QT_TRANSLATE_NOOP("CIDCardDlg", "加载动态库失败");
    static constexpr const char *kCardSetAsideNotice
        = QT_TRANSLATE_NOOP("CIDCardDlg", "有一张卡无法读取，已放到一边；其后的卡照常读取。");

    explicit CIDCardDlg(QWidget *parent = nullptr, CardReaderSettings settings = {});
    ~CIDCardDlg() override;

    // The folder the export's save dialog starts in (the picture folder).
    void SetExportFolder(const QString &folder) { m_exportFolder = folder; }
    // Where the export goes: the desktop's save dialog (which asks before replacing a
    // file), started on the suggested path, unless a test gives its own. An empty
    // answer is a cancel.
    void SetExportChooser(std::function<QString(const QString &suggested)> chooser) { m_chooseExport = std::move(chooser); }
    // The path the save dialog suggests: the export folder and "<holder's name>-<today,
    // yyyyMMdd>.jpg" (without a name, "身份证-<today>.jpg" in the interface's language).
    QString SuggestedExportPath() const;
    // How the dialog tells the user something (the reader library missing, an export
    // that failed): a message box unless a test gives its own.
    void SetNotifier(std::function<void(const QString &)> notify) { m_notify = std::move(notify); }

    // The card area below the window bar, in window coordinates.
    QRect CardArea() const { return m_cardArea; }
    // Tells of a written export, over the card, with the way to the file.
    CSavedNotice *Notice() const { return m_notice; }

    intptr_t OnMessage(const platform::Message &message) override;
    void done(int result) override;

protected:
    void OnInitDialog() override;
    void PaintFrame(QPainter &painter, const QRect &rect) override;
    // Esc closes the card dialog as its close button does: it has nothing to confirm or
    // cancel, and a keyboard user needs a way out.
    void OnEscape() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void ShowRecord();
    void Export();
    cardpicture::FieldTexts BoxTexts() const;

    CardReaderSettings m_readerSettings;
    QImage m_template;
    QRect m_cardArea;
    CIDPhotoViewer *m_photoBox = nullptr;
    QImage m_photo; // the photo of the card shown, as the export draws it
    std::unique_ptr<CardReadingThread> m_reading;
    bool m_libraryNoticeShown = false;
    quint64 m_cardsShown = 0; // how many cards the reading thread had read when the boxes were last filled
    QString m_exportFolder;
    std::function<QString(const QString &suggested)> m_chooseExport;
    std::function<void(const QString &)> m_notify;
    CSavedNotice *m_notice = nullptr;
};
