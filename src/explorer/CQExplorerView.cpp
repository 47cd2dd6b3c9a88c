#include "CQExplorerView.h"

#include "CExplorerListView.h"
#include "FileListRules.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "viewer/CQPicProperty.h"
#include "widgets/CQSeprator.h"

CQExplorerView::CQExplorerView(QWidget *parent)
    : CQWorView(parent), m_list(new CExplorerListView(this)), m_separator(new CQSeprator(this)),
      m_pane(new CQPicProperty(this)), m_paneHeight(explorer::kDefaultPropertyPaneHeight)
{
    platform::SetDlgItemId(this, kTemplateId);
    setAccessibleName(tr("资源视图"));
    platform::SetDlgItemId(m_separator, kSeparatorId);
    m_separator->setAccessibleName(tr("分隔条"));
    platform::SetDlgItemId(m_pane, kPropertyPaneId);
    m_pane->setAccessibleName(tr("图片属性"));
    m_list->setGeometry(0, 0, 1, 1);
    m_pane->show();
    Layout();
}

void CQExplorerView::SetPropertyPaneExpanded(bool expanded)
{
    m_expanded = expanded;
    m_paneHeight = expanded ? height() - explorer::kSeparatorHeight : explorer::kDefaultPropertyPaneHeight;
    Layout();
    // The toggle changes the pane for good: the preview fits its new size at once, grown
    // or shrunk (a drag of the separator leaves it as it is).
    if (m_pane)
        m_pane->FitPreview();
}

void CQExplorerView::SetPropertyPaneHeight(int height)
{
    m_paneHeight = height;
    Layout();
}

intptr_t CQExplorerView::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kSeparatorMoved) {
        m_paneHeight = explorer::DraggedPaneHeight(m_paneHeight, int(message.wparam), height());
        // Dragged by hand, the pane keeps its height when the view changes size.
        m_expanded = false;
        Layout();
    }
    return 0;
}

void CQExplorerView::resizeEvent(QResizeEvent *event)
{
    CQWorView::resizeEvent(event);
    // Expanded, the pane follows the view's height.
    if (m_expanded)
        m_paneHeight = height() - explorer::kSeparatorHeight;
    Layout();
}

void CQExplorerView::Layout()
{
    const explorer::ExplorerLayout layout = explorer::LayoutExplorer(width(), height(), m_paneHeight);
    m_list->setGeometry(layout.list);
    m_separator->setGeometry(layout.separator);
    m_pane->setGeometry(layout.pane);
}
