/*
 * Runs a window that shows the camera's live picture, takes photographs and lends the camera to
 * the capture dialog. Frames arrive through m_engineWindow's FrameReady signal, are stored in the
 * preview and painted from there. A zero m_device means no open camera; m_captureContext holds a
 * second copy of the handle for TakePicture, so both change together. The engine is bound once in
 * the constructor and unbound in Shutdown, while the camera may be closed and reopened in between.
 */
#include "CPlaceholderMainWindow.h"

#include "capture/CVideoDialog.h"
#include "capture/TakePhotograph.h"
#include "platform/Messages.h"
#include "settings/AppContext.h"
#include "widgets/CXWinBar.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

// The live picture: the engine draws frames of exactly this widget's size.
class CPlaceholderMainWindow::Preview : public QWidget
{
public:
    Preview(CPlaceholderMainWindow *owner) : QWidget(owner), m_owner(owner)
    {
        setMinimumSize(320, 240);
        // Qt then skips erasing the background, which is why paintEvent fills the whole widget
        // before drawing a frame.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage frame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (!frame.isNull())
            painter.drawImage(QPoint(0, 0), frame);
        else {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("没有相机画面"));
        }
    }
    void resizeEvent(QResizeEvent *) override
    {
        // With no camera open there is nothing to resize; OpenCamera passes the current size
        // itself.
        if (m_owner->m_device)
            m_owner->m_engine.SetVideoPos(m_owner->m_device, 0, 0, width(), height());
    }

private:
    CPlaceholderMainWindow *m_owner;
};

// Members are built in declaration order, so the engine and the capture parameters exist before
// m_captureContext receives them.
CPlaceholderMainWindow::CPlaceholderMainWindow(AppContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_captureContext(context.Settings(), m_engine, m_captureParameters)
{
    m_settings.Load(m_context.Settings());
    m_captureContext.pictureFolder = m_settings.PictureFolder();
    m_captureContext.recordFolder = m_settings.RecordFolder();
    m_captureContext.namingMethod = m_settings.namingMethod;

    m_engine.Bind();
    // Set before the label text below is built, which reads it back through OcrAvailable().
    m_context.SetOcrAvailable(m_engine.OCRisSupport() != 0);

    setWindowTitle(QStringLiteral("Lumo影像扫描仪软件"));
    auto *layout = new QVBoxLayout(this);
    m_folders = new QLabel(this);
    m_folders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folders->setText(QStringLiteral("图片保存位置: %1\n录像保存位置: %2\n相机引擎: %3\n文字识别: %4")
                           .arg(m_settings.PictureFolder(), m_settings.RecordFolder(),
                                m_engine.IsBound() ? m_engine.Library().Path() : QStringLiteral("未加载"),
                                m_context.OcrAvailable() ? QStringLiteral("可用") : QStringLiteral("不可用")));
    layout->addWidget(m_folders);
    m_preview = new Preview(this);
    layout->addWidget(m_preview, 1);
    auto *buttons = new QHBoxLayout;
    m_capture = new QPushButton(QStringLiteral("拍照"), this);
    auto *open = new QPushButton(QStringLiteral("打开工作目录"), this);
    auto *captureWindow = new QPushButton(QStringLiteral("影像采集"), this);
    for (QPushButton *button : {m_capture, open, captureWindow})
        button->setAccessibleName(button->text());
    buttons->addWidget(captureWindow);
    buttons->addWidget(m_capture);
    buttons->addWidget(open);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_status = new QLabel(this);
    layout->addWidget(m_status);

    connect(m_capture, &QPushButton::clicked, this, &CPlaceholderMainWindow::TakePicture);
    connect(captureWindow, &QPushButton::clicked, this, &CPlaceholderMainWindow::OpenCaptureWindow);
    connect(open, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_settings.PictureFolder()));
    });
    // Connected before the camera opens, so the first frame has a receiver. update() only
    // schedules a paint, so frames that arrive faster than the window repaints replace one
    // another.
    connect(&m_engineWindow, &EngineWindow::FrameReady, this, [this] {
        m_preview->frame = m_engineWindow.TakeFrame();
        m_preview->update();
    });
    resize(900, 700);
    // Comes last because OpenCamera uses the preview, the capture button and the status label.
    OpenCamera();
}

CPlaceholderMainWindow::~CPlaceholderMainWindow()
{
    // Runs while the child widgets and the engine still exist; CloseCamera touches both.
    Shutdown();
}

void CPlaceholderMainWindow::OpenCamera()
{
    m_engine.InitStack();
    m_engine.ScanVideoDevice();
    m_device = m_engine.CreateVideoDevice(0, 0, m_engineWindow.Window());
    // Zero is copied too, and the capture button is then disabled.
    m_captureContext.device = m_device;
    m_capture->setEnabled(m_device != 0);
    if (!m_device) {
        ShowStatus(QStringLiteral("没有找到相机"));
        return;
    }
    // The picture size is given before the preview starts; later changes go through
    // Preview::resizeEvent.
    m_engine.SetVideoPos(m_device, 0, 0, m_preview->width(), m_preview->height());
    m_engine.StartPreview(m_device);
}

void CPlaceholderMainWindow::CloseCamera()
{
    if (m_device)
        m_engine.CloseVideoDevice(m_device);
    // Both copies are cleared so that neither a resize nor a photograph can use the closed handle.
    m_device = 0;
    m_captureContext.device = 0;
    m_capture->setEnabled(false);
    // Outside the device check, because OpenCamera initialises the stack even when it finds no
    // camera.
    m_engine.UnInitStack();
}

void CPlaceholderMainWindow::OpenCaptureWindow()
{
    // The capture window opens the camera itself; this window lets go of it meanwhile.
    CloseCamera();
    // A null image makes the preview show its "no picture" text instead of a frozen last frame.
    m_preview->frame = QImage();
    m_preview->update();
    {
        // The inner block destroys the dialog before OpenCamera takes the camera back.
        CVideoDialog dialog(m_context.Settings(), m_engine, m_shutter, this);
        dialog.SetBarFlags(CXWinBar::kFlagHasBar); // only the close button
        dialog.SetPictureFolder(m_settings.PictureFolder());
        dialog.SetRecordFolder(m_settings.RecordFolder());
        dialog.SetNamingMethod(m_settings.namingMethod);
        // Gives the dialog this window's handle, through which its msg::kCommand notices reach
        // OnMessage.
        dialog.SetMainWindow(Handle());
        dialog.exec();
    }
    ShowStatus(QString()); // what the capture window reported is over
    // exec() runs its own event loop, so Shutdown may have been called meanwhile; the engine is
    // then unbound and the camera must stay closed.
    if (!m_shutDown)
        OpenCamera();
}

void CPlaceholderMainWindow::TakePicture()
{
    // Three outcomes are told apart: saved, no image from the camera, and an image that could not
    // be written to result.path.
    const PhotographResult result = TakePhotograph(m_captureContext, false);
    if (result.saved)
        ShowStatus(QStringLiteral("已保存: %1").arg(result.path));
    else if (!result.captured)
        ShowStatus(QStringLiteral("相机没有给出图像"));
    else
        ShowStatus(QStringLiteral("保存失败: %1").arg(result.path));
}

void CPlaceholderMainWindow::ShowStatus(const QString &line)
{
    m_status->setText(line);
}

intptr_t CPlaceholderMainWindow::OnMessage(const platform::Message &message)
{
    // Every message gets 0 as its answer, handled or not; wparam selects the event, and the status
    // line names the folder, not the single file.
    if (message.id != msg::kCommand)
        return 0;
    switch (message.wparam) {
    case msg::kCommandPictureSaved:
        ShowStatus(QStringLiteral("已拍照: %1").arg(m_settings.PictureFolder()));
        break;
    case msg::kCommandRecordingStarted:
        ShowStatus(QStringLiteral("正在录像: %1").arg(m_settings.RecordFolder()));
        break;
    case msg::kCommandFileDeleted:
        ShowStatus(QStringLiteral("已删除图片"));
        break;
    default:
        break;
    }
    return 0;
}

void CPlaceholderMainWindow::Shutdown()
{
    if (m_shutDown)
        return;
    // Set before the work starts, so an explicit call followed by the destructor closes things
    // only once. Unbinding comes last because CloseCamera still calls the engine.
    m_shutDown = true;
    CloseCamera();
    m_context.RemoveOcrWorkFolder();
    m_engine.Unbind();
}
