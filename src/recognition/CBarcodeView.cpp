#include "recognition/CBarcodeView.h"

#include "barcode/BarcodeContent.h"
#include "widgets/CPlainHeader.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

namespace {

constexpr const char *kColumns[] = {QT_TRANSLATE_NOOP("CBarcodeView", "条码类型"),
                                   QT_TRANSLATE_NOOP("CBarcodeView", "条码字符串")};

} // namespace

CBarcodeView::CBarcodeView(const BarcodeLibrary &library, QWidget *parent)
    : CTabCellView(parent), m_list(new QTreeWidget(this)), m_status(new QLabel(m_list->viewport())),
      m_decoder(library, Handle())
{
    SetCaption(tr("条码识别"));
    setAccessibleName(tr("条码识别"));
    SetScrollRange(Qt::Vertical, 0, 0);
    SetScrollRange(Qt::Horizontal, 0, 0);

    platform::SetDlgItemId(m_list, kListId);
    m_list->setAccessibleName(tr("条码列表"));
    m_list->setRootIsDecorated(false);
    // Long contents (web addresses, card numbers) wrap onto further lines of their row.
    m_list->setUniformRowHeights(false);
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, &CBarcodeView::ShowContextMenu);
    auto *copy = new QAction(tr("复制条码字符串"), m_list);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &CBarcodeView::CopySelected);
    m_list->addAction(copy);
    m_list->setHeader(new CPlainHeader(Qt::Horizontal, m_list));
    m_list->setColumnCount(2);
    QStringList headers;
    for (const char *column : kColumns)
        headers << tr(column);
    m_list->setHeaderLabels(headers);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, kColumnWidth);
    m_list->setGeometry(ClientRect());

    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_status->hide();
}

QString CBarcodeView::StatusText() const
{
    return m_status->isHidden() ? QString() : m_status->text();
}

void CBarcodeView::SetStatus(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    m_status->setGeometry(m_list->viewport()->rect().adjusted(4, 4, -4, -4));
    // Screen readers read the state with the list.
    m_list->setAccessibleDescription(text);
}

QString CBarcodeView::SelectedContents() const
{
    QStringList contents;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->isSelected())
            contents << row->text(1);
    }
    return contents.join(QLatin1Char('\n'));
}

void CBarcodeView::CopySelected()
{
    const QString contents = SelectedContents();
    if (!contents.isEmpty())
        QApplication::clipboard()->setText(contents);
}

void CBarcodeView::ShowContextMenu(const QPoint &position)
{
    // The row under the pointer is the one meant, unless it is one of several selected.
    if (QTreeWidgetItem *row = m_list->itemAt(position); row && !row->isSelected())
        m_list->setCurrentItem(row);
    if (SelectedContents().isEmpty())
        return;
    QMenu menu(this);
    menu.setAccessibleName(tr("条码菜单"));
    menu.addActions(m_list->actions());
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

void CBarcodeView::FitColumns()
{
    // The type column as wide as its longest name (at least its own width); the
    // content column, stretched, has the rest.
    m_list->resizeColumnToContents(0);
    m_list->setColumnWidth(0, std::max(m_list->columnWidth(0), kColumnWidth));
}

CBarcodeView::~CBarcodeView() = default;

void CBarcodeView::StartDecode(const QString &path)
{
    // The codes of the picture selected before are not this picture's.
    ClearRows();
    SetStatus(tr("正在查找条码……"));
    m_decoder.StartDecode(path);
}

void CBarcodeView::ClearResults()
{
    ClearRows();
    SetStatus(QString());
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
    FitColumns();
    SetStatus(rows.isEmpty() ? tr("未发现条码") : QString());
    return 0;
}

void CBarcodeView::resizeEvent(QResizeEvent *event)
{
    CTabCellView::resizeEvent(event);
    m_list->setGeometry(ClientRect());
    m_status->setGeometry(m_list->viewport()->rect().adjusted(4, 4, -4, -4));
}
