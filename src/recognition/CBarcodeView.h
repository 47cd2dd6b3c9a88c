#pragma once

#include "barcode/BarcodeDecoder.h"
#include "platform/MessageTarget.h"
#include "widgets/CTabCellView.h"

class BarcodeLibrary;
class QTreeWidget;

// The "条码识别" page of the picture property pane: the barcodes of the selected
// picture, one row each with its type and content. Decoding runs on a worker per
// request (BarcodeDecoder); a newer selection supersedes the request before, so only
// the codes of the picture selected now are ever listed.
//
// Made by the pane; the barcode library must outlive it. The destructor supersedes the
// running request and waits for its worker (at most one decoding pass). UI thread.
class CBarcodeView : public CTabCellView, public platform::MessageTarget
{
    Q_OBJECT
public:
    enum ControlId { kListId = 1 };
    static constexpr int kColumnWidth = 80;

    explicit CBarcodeView(const BarcodeLibrary &library, QWidget *parent = nullptr);
    ~CBarcodeView() override;

    // Empties the list and starts reading the picture; its codes appear when found.
    void StartDecode(const QString &path);
    // Empties the list; a request still running is superseded.
    void ClearResults();

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ClearRows();

    QTreeWidget *m_list;
    BarcodeDecoder m_decoder;
};
