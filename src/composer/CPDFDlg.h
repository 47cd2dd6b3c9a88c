#pragma once

#include "widgets/CQDiaglog.h"

#include "pdf/PdfPageSize.h"

#include <QHash>
#include <QIcon>
#include <QRect>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace settings {
class CIniFile;
}
class CPDFListBox;
class CPdfPreview;
class CSavedNotice;
class ComposerThumbnails;
class PdfComposition;
class QComboBox;
class QListWidgetItem;
class QProgressDialog;

// The PDF composer: the user gathers picture files (and PDF documents, whose pages are
// copied) into an ordered list (from the picture folder it opens with, in name order,
// the file dialog, and files or folders dropped on the list), checks each in the
// preview, orders them (several entries at once, by button or by dragging), chooses the
// page size (kept in the settings), and writes them into one PDF document. The list's
// small pictures are made on a worker (ComposerThumbnails). The writing runs on a worker
// (PdfComposition) behind a progress window that can cancel it; a written document is
// announced by a notice that offers to open it or its folder, a cancelled or failed one
// leaves no file, and a failure is told in a message box. The list and the preview grow
// with the window.
//
// Run modally by the main window, UI thread. Closing while a document is being written
// cancels it and waits for the worker.
class CPDFDlg : public CQDiaglog
{
    Q_OBJECT
public:
    enum ControlId {
        kGenerateId = 1000,
        kCloseId = 1003,
        kAddFilesId = 1004,
        kRemoveId = 1005,
        kMoveUpId = 1006,
        kMoveDownId = 1007,
        kListId = 1061,
        kSortId = 1062,
        kPreviewId = 1063,
        kPageSizeLabelId = 1064,
        kPageSizeId = 1065,
    };
    // Source text of the title (tr() it).
    static constexpr const char *kTitle = QT_TRANSLATE_NOOP("CPDFDlg", "PDF 文档生成器");

    // settings, when given, keeps the page size chosen; it must outlive the dialog.
    explicit CPDFDlg(QWidget *parent = nullptr, settings::CIniFile *settings = nullptr);
    ~CPDFDlg() override;

    // The folder whose pictures fill the list when the dialog opens; set before it is
    // shown. The file dialogs start there.
    void SetInitialFolder(const QString &folder) { m_initialFolder = folder; }

    // The full paths of the list, in page order.
    QStringList Entries() const;
    PdfPageSize PageSize() const;
    CSavedNotice *Notice() const { return m_notice; }
    // The name the save dialog suggests: the folder's name, or the first entry's, with
    // .pdf, made free with a number when a file has it.
    QString SuggestedOutput() const;
    // What the add-files and generate commands ask the user; the desktop's file dialogs
    // unless a test gives its own. An empty answer is a cancel.
    void SetFileChooser(std::function<QStringList()> chooser) { m_chooseFiles = std::move(chooser); }
    void SetOutputChooser(std::function<QString()> chooser) { m_chooseOutput = std::move(chooser); }

    // Adds dropped or given paths: folders with the pictures in them, picture files and
    // PDF documents.
    void AddPaths(const QStringList &paths);

    intptr_t OnMessage(const platform::Message &message) override;
    void done(int result) override;

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;
    void LayoutFrame() override;

private:
    void OnCommand(int id);
    void AddFiles();
    // Appends the paths not listed yet, in their order; the selection is left as it is.
    void AppendEntries(const QStringList &paths);
    void Remove();
    void Move(int step);
    void MoveBefore(const QList<int> &rows, int beforeRow);
    void Sort();
    void ShowSelected();
    void Generate();
    void OnWriteFinished(const platform::Message &message);
    void OnThumbnail(const platform::Message &message);
    // Fills the list with the entries, the given rows selected (the first of them current).
    void SetEntries(const QStringList &entries, const QList<int> &selected = {});
    QListWidgetItem *MakeItem(const QString &path) const;
    QList<int> SelectedRows() const;
    void RequestThumbnails();
    void LayOutControls();

    settings::CIniFile *m_settings = nullptr;
    QString m_initialFolder;
    CPDFListBox *m_list = nullptr;
    CPdfPreview *m_preview = nullptr;
    QComboBox *m_pageSize = nullptr;
    CSavedNotice *m_notice = nullptr;
    std::unique_ptr<ComposerThumbnails> m_thumbnails;
    QHash<QString, QIcon> m_icons; // by path: the small pictures made so far
    QIcon m_placeholder; // shown until an entry's picture is made
    // The controls' places in the window at its own size, and that size.
    std::map<int, QRect> m_placed;
    QSize m_placedSize;
    bool m_descending = false;
    std::function<QStringList()> m_chooseFiles;
    std::function<QString()> m_chooseOutput;
    std::unique_ptr<PdfComposition> m_composition;
    QProgressDialog *m_progress = nullptr;
};
