#pragma once

#include <QSize>
#include <QString>

// The capture panel's choices and its option page's, as the panel last saw them change:
// what photographs and recordings are made with. A panel that is not built yet gives
// empty extensions and zero numbers.
struct CaptureParameters
{
    QString pictureExtension; // "jpg", "bmp", "tif", "png"
    int colourMode = 0; // 0 black and white, 1 grey, 2 colour
    int quality = 0; // JPEG quality 10..100
    int dpi = 0; // resolution written into the file
    QSize resolution; // the camera resolution chosen; empty when there is none
    bool autoCrop = false;
    bool autoCapture = false;
    bool removeBackground = false;
    bool bookMode = false; // an open book is saved as its left and right page
    QString recordingExtension; // "wmv", "avi"
    int recordingSizeIndex = 0; // 0 = 640 x 480, 1 = 1600 x 1200

    bool operator==(const CaptureParameters &) const = default;
};
