#include "CPlaceholderMainWindow.h"

#include "AppContext.h"
#include "Messages.h"

#include <QLabel>
#include <QVBoxLayout>

CPlaceholderMainWindow::CPlaceholderMainWindow(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    m_settings.Load(m_context.m_settings);

    m_engine.Bind();
    m_context.m_ocrAvailable = m_engine.OCRisSupport() != 0;

    setWindowTitle(QStringLiteral("Lumo影像扫描仪软件"));
    auto *layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setText(QStringLiteral("图片保存位置: %1\n录像保存位置: %2\n相机引擎: %3\n文字识别: %4")
                          .arg(m_settings.PictureFolder(), m_settings.RecordFolder(),
                               m_engine.IsBound() ? m_engine.Library().Path() : QStringLiteral("未加载"),
                               m_context.m_ocrAvailable ? QStringLiteral("可用") : QStringLiteral("不可用")));
    layout->addWidget(m_status);
    resize(640, 240);
}

CPlaceholderMainWindow::~CPlaceholderMainWindow()
{
    Shutdown();
}

intptr_t CPlaceholderMainWindow::OnMessage(const Message &)
{
    return 0;
}

void CPlaceholderMainWindow::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    DeleteFolderTree(m_context.m_ocrWorkFolder);
    m_engine.Unbind();
}
