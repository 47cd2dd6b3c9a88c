#pragma once

#include "ZadidIrur.h"
#include "camera/ResolutionScale.h"
#include "widgets/CTabCellView1.h"

#include <QString>

#include <optional>

class CameraEngine;

// The tab "选项" of the capture panel: the camera resolution (filled from the camera),
// picture format, quality, colour mode and DPI, the burst interval, the recording
// size, format and quality, and the camera's MJPEG mode. A resolution choice and the
// MJPEG box act on the camera at once, after telling the target
// (msg::kCaptureSettingChanging) so that a running recording and burst stop first; the
// other lists are only read through the queries when a capture needs them. Nothing is
// stored: every page starts from the defaults. Owned by the panel's tab strip; UI
// thread.
class CVideoOptionPage : public CTabCellView1
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 145;
    enum ControlId {
        kResolutionList = 1010,
        kResolutionLabel = 1019,
        kPictureFormatList = 1015,
        kPictureFormatLabel = 1016,
        kQualityList = 1023,
        kQualityLabel = 1024,
        kColourList = 1011,
        kColourLabel = 1020,
        kDpiList = 1012,
        kDpiLabel = 1021,
        kIntervalList = 1029,
        kIntervalLabel = 1022,
        kRecordingSizeList = 1027,
        kRecordingSizeLabel = 1028,
        kRecordingFormatList = 1017,
        kRecordingFormatLabel = 1018,
        kRecordingQualityList = 1025,
        kRecordingQualityLabel = 1026,
        kMjpegBox = 1064,
    };

    explicit CVideoOptionPage(const CameraEngine &engine, QWidget *parent = nullptr);

    int TemplateId() const override { return kTemplateId; }

    // Keeps the device and, when the page is built and the camera reports sizes, fills
    // the resolution list (the last entry selected) and shows the MJPEG box only for a
    // camera that offers MJPEG. The camera's own size is left as it is.
    void SetDevice(TvDevice device);
    TvDevice Device() const { return m_device; }

    // What the capture reads.
    QString PictureFormat() const;   // "JPG", ... (upper case)
    QString RecordingFormat() const; // "WMV", "AVI"
    int PictureQuality() const;      // 10..100
    int ColourMode() const;          // 0 black and white, 1 grey, 2 colour
    int Dpi() const;
    int CaptureInterval() const;     // seconds between burst photographs
    int RecordingSize() const;       // 0 = 640 x 480, 1 = 1600 x 1200
    int ResolutionIndex() const;     // -1 when the list is empty
    // How a photograph is scaled to the chosen resolution: none when there is no device,
    // no valid choice, or the choice is the camera's current size.
    std::optional<ScaleFactors> ResolutionScaleFactors(bool swap) const;

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnResolutionChosen(int index);
    void OnMjpegClicked(bool checked);
    void FillResolutions();
    // Tells the target that the capture's settings are about to change.
    void AnnounceChange();
    QString ListText(int id) const;
    int ListIndex(int id) const;

    const CameraEngine &m_engine;
    TvDevice m_device = 0;
    bool m_built = false;
};
