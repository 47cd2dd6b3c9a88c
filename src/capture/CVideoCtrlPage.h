#pragma once

#include "ZadidIrur.h"
#include "platform/MessageTarget.h"
#include "widgets/CTabManager1.h"

class CameraEngine;
class CVideoOptionPage;
class CVideoPropertyPage;

// The two tabs below the capture panel's buttons: "选项" (CVideoOptionPage, shown
// first) and "视频属性" (CVideoPropertyPage). The pages report to this strip, which
// passes msg::kCaptureSettingChanging on to the panel unchanged. Owned by the panel;
// UI thread.
class CVideoCtrlPage : public CTabManager1, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 118;

    CVideoCtrlPage(const CameraEngine &engine, platform::MessageTarget *panel, QWidget *parent = nullptr);

    // SetDevice on every page, in page order.
    void SetDevice(TvDevice device);
    CVideoOptionPage *OptionPage() const { return m_options; }
    CVideoPropertyPage *PropertyPage() const { return m_properties; }

    intptr_t OnMessage(const platform::Message &message) override;

private:
    platform::MessageTarget *m_panel;
    CVideoOptionPage *m_options = nullptr;
    CVideoPropertyPage *m_properties = nullptr;
};
