#include "recognition/CBarcodeView.h"

#include "barcode/BarcodeContent.h"
#include "widgets/CPlainHeader.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

constexpr const char *kColumns[] = {QT_TRANSLATE_NOOP("CBarcodeView", "条码类型"),
                                   QT_TRANSLATE_NOOP("CBarcodeView", "条码字符串")};

} // namespace

CBarcodeView::CBarcodeView(const BarcodeLibrary &library, QWidget *parent)
    : CTabCellView(parent), m_list(new QTreeWidget(this)), m_decoder(library, Handle())
{
    SetCaption(tr("条码识别"));
    setAccessibleName(tr("条码识别"));
    SetScrollRange(Qt::Vertical, 0, 0);
    SetScrollRange(Qt::Horizontal, 0, 0);

    platform::SetDlgItemId(m_list, kListId);
    m_list->setAccessibleName(tr("条码列表"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeader(new CPlainHeader(Qt::Horizontal, m_list));
    m_list->setColumnCount(2);
    QStringList headers;
    for (const char *column : kColumns)
        headers << tr(column);
    m_list->setHeaderLabels(headers);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->header()->setStretchLastSection(false);
    for (int column = 0; column < 2; ++column)
        m_list->setColumnWidth(column, kColumnWidth);
    m_list->setGeometry(ClientRect());
}

CBarcodeView::~CBarcodeView() = default;

void CBarcodeView::StartDecode(const QString &path)
{
    // The codes of the picture selected before are not this picture's.
    ClearRows();
    m_decoder.StartDecode(path);
}

void CBarcodeView::ClearResults()
{
    ClearRows();
    m_decoder.ClearResults();
}

void CBarcodeView::ClearRows()
{
    m_list->clear();
}

intptr_t CBarcodeView::OnMessage(const platform::Message &message)
{
    if (message.id != msg::kBarcodeFinished || !m_decoder.IsCurrent(uint64_t(message.wparam)))
        return 0;
    ClearRows();
    QList<QTreeWidgetItem *> rows;
    for (const BarcodeResult &result : BarcodeDecoder::ResultsOf(message)) {
        // The whole content, with control characters and bytes that are not text
        // written as escapes, so that nothing of it is cut off or hidden.
        const QString content = ShownContent(result.bytes);
        auto *row = new QTreeWidgetItem(QStringList{result.type, content});
        // The columns are narrow: the whole text is at hand under the mouse.
        row->setToolTip(0, result.type);
        row->setToolTip(1, content);
        rows.push_back(row);
    }
    m_list->addTopLevelItems(rows);
    return 0;
}

void CBarcodeView::resizeEvent(QResizeEvent *event)
{
    CTabCellView::resizeEvent(event);
    m_list->setGeometry(ClientRect());
}
