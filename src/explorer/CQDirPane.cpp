/*
 * Holds the folder tree as its one child and passes the main window's calls on to it, each behind
 * a null check. The tree is placed by hand on every resize, and the strip left free around it
 * shows the frame that paintEvent draws.
 */
#include "CQDirPane.h"

#include "CExplorerTreeView.h"
#include "platform/DialogTemplate.h"
#include "widgets/WidgetColours.h"

#include <QDesktopServices>
#include <QPainter>
#include <QUrl>

CQDirPane::CQDirPane(QWidget *parent) : CQPane(parent), m_tree(new CExplorerTreeView(this))
{
    platform::SetDlgItemId(this, kTemplateId);
    setAccessibleName(tr("文件夹窗格"));
    m_tree->setFrameShape(QFrame::NoFrame);
}

void CQDirPane::SetMainWindow(platform::MessageTarget *mainWindow)
{
    if (m_tree)
        m_tree->SetMainWindow(mainWindow);
}

void CQDirPane::LinkFileList(CExplorerListView *list)
{
    if (m_tree)
        m_tree->LinkFileList(list);
}

void CQDirPane::SetRootPath(const QString &path)
{
    if (m_tree)
        m_tree->SetRootPath(path);
}

void CQDirPane::Rebuild()
{
    if (m_tree)
        m_tree->Rebuild();
}

void CQDirPane::NavigateTo(const QString &path)
{
    if (m_tree)
        m_tree->NavigateTo(path);
}

void CQDirPane::Renavigate()
{
    if (m_tree)
        m_tree->Renavigate();
}

void CQDirPane::ExploreCurrent()
{
    if (!m_tree)
        return;
    // With no current folder the root is opened instead, and with neither nothing happens.
    const QString folder = m_tree->CurrentPath().isEmpty() ? m_tree->RootPath() : m_tree->CurrentPath();
    if (!folder.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CQDirPane::paintEvent(QPaintEvent *event)
{
    CQPane::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(colours::kGradientLight));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CQDirPane::resizeEvent(QResizeEvent *event)
{
    CQPane::resizeEvent(event);
    // In a pane of 200 by 100 the tree covers columns 0 to 198 and rows 1 to 98, which leaves the
    // top row, the bottom row and the right column to the frame.
    if (m_tree)
        m_tree->setGeometry(0, 1, std::max(width() - 1, 0), std::max(height() - 2, 0));
}
