#pragma once

#include "barcode/BarcodeDecoder.h"
#include "platform/MessageTarget.h"
#include "widgets/CTabCellView.h"

class BarcodeLibrary;
class QLabel;
class QTreeWidget;

// The "条码识别" page of the picture property pane: the barcodes of the selected
// picture, one row each with its type and content. Decoding runs on a worker per
// request (BarcodeDecoder); a newer selection supersedes the request before, so only
// the codes of the picture selected now are ever listed. While a picture is read the
// list says so, and when it holds no code it says "未发现条码". The content column takes
// the room the type column leaves and wraps long contents; the list's context menu (and
// Ctrl+C) copies the contents of the selected rows.
//
// Made by the pane; the barcode library must outlive it. The destructor supersedes the
// running request and waits for its worker (at most one decoding pass). UI thread.
class CBarcodeView : public CTabCellView, public platform::MessageTarget
{
    Q_OBJECT
public:
    enum ControlId { kListId = 1 };
    // The type column's least width; the content column takes the rest.
    static constexpr int kColumnWidth = 80;

    explicit CBarcodeView(const BarcodeLibrary &library, QWidget *parent = nullptr);
    ~CBarcodeView() override;

    // Empties the list and starts reading the picture; its codes appear when found.
    void StartDecode(const QString &path);
    // Empties the list; a request still running is superseded.
    void ClearResults();
    // What the list says instead of rows: reading, none found, or nothing (empty).
    QString StatusText() const;
    // The contents of the selected rows, one a line, as the copy command puts them on
    // the clipboard.
    QString SelectedContents() const;

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ClearRows();
    void SetStatus(const QString &text);
    void CopySelected();
    void ShowContextMenu(const QPoint &position);
    void FitColumns();

    QTreeWidget *m_list;
    QLabel *m_status;
    BarcodeDecoder m_decoder;
};
