#pragma once

#include "widgets/CQDiaglog.h"

#include <QStringList>

#include <functional>
#include <memory>

class CPdfPreview;
class PdfComposition;
class QListWidget;
class QProgressDialog;

// The PDF composer: the user gathers picture files into an ordered list (from the
// picture folder it opens with, the file dialog, and files or folders dropped on the
// list), checks each in the preview, orders them, and writes them into one PDF
// document. The writing runs on a worker (PdfComposition) behind a progress window
// that can cancel it; a cancelled or failed document leaves no file, and a failure is
// told in a message box.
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
    };
    // Source text of the title (tr() it).
    static constexpr const char *kTitle = QT_TRANSLATE_NOOP("CPDFDlg", "PDF 文档生成器");

    explicit CPDFDlg(QWidget *parent = nullptr);
    ~CPDFDlg() override;

    // The folder whose pictures fill the list when the dialog opens; set before it is shown.
    void SetInitialFolder(const QString &folder) { m_initialFolder = folder; }

    QStringList Entries() const;
    // What the add-files and generate commands ask the user; the desktop's file dialogs
    // unless a test gives its own. An empty answer is a cancel.
    void SetFileChooser(std::function<QStringList()> chooser) { m_chooseFiles = std::move(chooser); }
    void SetOutputChooser(std::function<QString()> chooser) { m_chooseOutput = std::move(chooser); }

    // Adds dropped or given paths: folders with the pictures in them, picture files.
    void AddPaths(const QStringList &paths);

    intptr_t OnMessage(const platform::Message &message) override;
    void done(int result) override;

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnCommand(int id);
    void AddFiles();
    // Appends the paths not listed yet, in their order; the selection is left as it is.
    void AppendEntries(const QStringList &paths);
    void Remove();
    void Move(int step);
    void Sort();
    void ShowSelected();
    void Generate();
    void OnWriteFinished(const platform::Message &message);
    void SetEntries(const QStringList &entries);

    QString m_initialFolder;
    QListWidget *m_list = nullptr;
    CPdfPreview *m_preview = nullptr;
    bool m_descending = false;
    std::function<QStringList()> m_chooseFiles;
    std::function<QString()> m_chooseOutput;
    std::unique_ptr<PdfComposition> m_composition;
    QProgressDialog *m_progress = nullptr;
};
