#pragma once

#include "ZadidIrur.h"
#include "widgets/CTabCellView1.h"

class CameraEngine;

// The tab "视频属性" of the capture panel: eight picture properties of the open camera
// as sliders with their current values, automatic white balance and exposure, and a
// button that restores the camera's defaults. Every change goes to the engine at once;
// nothing is stored. Owned by the panel's tab strip; UI thread.
class CVideoPropertyPage : public CTabCellView1
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 146;
    static constexpr int kDefaultButton = 1000;

    // One row of the page: the engine's property number and the row's controls.
    struct Property
    {
        int engineNumber;
        int sliderId;
        int labelId;
        const char *label;
        int valueId;
        int automaticId; // 0 when the property has no automatic mode
        int y;           // dialog units
        int automaticY;  // dialog units, where there is an automatic box
    };
    static const Property kProperties[8];

    // What GetVideoPro answers for its third argument.
    enum Query { kMaximum = 0, kMinimum = 1, kCurrent = 2, kDefault = 3, kAutomatic = 4 };

    explicit CVideoPropertyPage(const CameraEngine &engine, QWidget *parent = nullptr);

    int TemplateId() const override { return kTemplateId; }
    // Keeps the device and, once the page is built, loads every row from the camera:
    // range, current value and (white balance, exposure) the automatic mode.
    void SetDevice(TvDevice device);
    TvDevice Device() const { return m_device; }

protected:
    void OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void OnSliderMoved(const Property &property, int position);
    void OnAutomaticClicked(const Property &property, bool automatic);
    void OnDefaults();
    void ShowValue(const Property &property, int value);
    void SetSliderQuietly(const Property &property, int value);

    const CameraEngine &m_engine;
    TvDevice m_device = 0;
    bool m_built = false;
};
