#pragma once

#include <QString>

// What a photograph or recording is made with, as chosen on the capture panel and its
// option page at the moment of the capture.
struct CaptureParameters
{
    QString pictureExtension;   // "jpg", "bmp", "tif", "png"
    int colourMode = 0;         // 0 black and white, 1 grey, 2 colour
    int quality = 0;            // JPEG quality 10..100
    int dpi = 0;                // resolution written into the file
    int resolutionIndex = -1;   // index into the engine's resolution list
    bool removeBackground = false;
    bool bookMode = false;      // an open book is saved as its left and right page
    QString recordingExtension; // "wmv", "avi"
    int recordingSizeIndex = 0; // 0 = 640 x 480, 1 = 1600 x 1200

    // The panel's first choices: colour JPEG, quality 75, 200 DPI, the camera's current
    // size, background kept; recordings in the first format of the list (WMV) at
    // 1600 x 1200.
    static CaptureParameters PanelDefaults()
    {
        CaptureParameters p;
        p.pictureExtension = QStringLiteral("jpg");
        p.colourMode = 2;
        p.quality = 75;
        p.dpi = 200;
        p.recordingExtension = QStringLiteral("wmv");
        p.recordingSizeIndex = 1;
        return p;
    }
};

// Implemented by the capture panel. Without a panel the capture uses an empty
// CaptureParameters (empty extensions, zero numbers).
class ICaptureParameterSource
{
public:
    virtual ~ICaptureParameterSource() = default;
    virtual CaptureParameters CurrentCaptureParameters() const = 0;
};

// A source that always gives the same parameters (tools, tests, and windows without a panel).
class FixedCaptureParameters : public ICaptureParameterSource
{
public:
    explicit FixedCaptureParameters(const CaptureParameters &parameters = CaptureParameters::PanelDefaults())
        : params(parameters)
    {
    }
    CaptureParameters CurrentCaptureParameters() const override { return params; }
    CaptureParameters params;
};
