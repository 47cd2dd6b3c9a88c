/*
 * Builds the two option tabs, hands the opened camera to both, and relays their setting-changing
 * message to the panel synchronously, so the panel's answer goes back to the page that sent it.
 * Messages with another id end here with 0.
 */
#include "CVideoCtrlPage.h"

#include "platform/Messages.h"
#include "prefs/CVideoOptionPage.h"
#include "prefs/CVideoPropertyPage.h"

CVideoCtrlPage::CVideoCtrlPage(const CameraEngine &engine, platform::MessageTarget *panel, QWidget *parent)
    : CTabManager1(parent), m_panel(panel)
{
    setAccessibleName(tr("拍摄设置"));
    m_options = static_cast<CVideoOptionPage *>(AddPage(new CVideoOptionPage(engine)));
    m_properties = static_cast<CVideoPropertyPage *>(AddPage(new CVideoPropertyPage(engine)));
    SetTarget(this);
    Layout(0);
}

void CVideoCtrlPage::SetDevice(TvDevice device)
{
    m_options->SetDevice(device);
    m_properties->SetDevice(device);
}

intptr_t CVideoCtrlPage::OnMessage(const platform::Message &message)
{
    if (message.id == msg::kCaptureSettingChanging)
        return platform::SendMessage(m_panel, message);
    return 0;
}
