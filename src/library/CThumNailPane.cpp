/*
 * Hosts the thumbnail view and links it to the window around it. Create builds the view once,
 * AddPicture passes photographs down to it, and the view's open message comes back up through
 * OnMessage to the m_open callback. The view is kept at the pane's full size by resizeEvent.
 */
#include "CThumNailPane.h"

#include "CThumbnailView.h"
#include "platform/Messages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {
const QString kViewName = QStringLiteral("thumbnailview");
}

void CThumNailPane::OpenWithDefaultProgram(const QString &path)
{
    if (path.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

CThumNailPane::CThumNailPane(QWidget *parent, Opener open) : QWidget(parent), m_open(std::move(open))
{
    // The view covers every pixel; the pane is never erased.
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("缩略图栏"));
}

bool CThumNailPane::Create(QWidget *parent)
{
    if (!parent)
        return false;
    // setParent hides a widget even when the parent stays the same, so it is called only for a
    // real change.
    if (parentWidget() != parent)
        setParent(parent);
    // With the view already built, a repeated call succeeds without making a second one.
    return m_view || OnInitDialog();
}

bool CThumNailPane::OnInitDialog()
{
    auto *view = new CThumbnailView;
    view->setObjectName(kViewName);
    if (!view->Create(kViewName, this, kViewId, CCommonWnd::kVisible | CCommonWnd::kVScroll)) {
        delete view;
        return false;
    }
    // Set only after success, so a failed attempt leaves m_view null and Create can be tried
    // again.
    m_view = view;
    m_view->setGeometry(rect());
    return true;
}

void CThumNailPane::AddPicture(const QString &path, const imagekit::Picture &picture)
{
    if (m_view)
        m_view->AddCell(picture, path);
}

intptr_t CThumNailPane::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kThumbnailOpened && m_open)
        m_open(message.text);
    return 0;
}

void CThumNailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}
