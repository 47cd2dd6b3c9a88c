#pragma once

#include "CaptureParameters.h"
#include "MessageTarget.h"
#include "ZadidIrur.h"

#include <QString>

#include <functional>

class CIniFile;
class CameraEngine;
class Picture;

// Everything a photograph or a recording start needs from the capture window, so the
// procedure runs (and is tested) without any window. The capture window owns one.
struct CaptureContext
{
    CIniFile *settings = nullptr;
    const CameraEngine *engine = nullptr;
    TvDevice device = 0;
    QString pictureFolder;   // save root + "/" + picture folder name
    QString recordFolder;    // save root + "/" + recording folder name
    int namingMethod = 2;
    const ICaptureParameterSource *parameters = nullptr;
    // Receives every photograph (the thumbnail strip); may be empty. The picture may
    // share the engine's pixels, which live only until the next capture: use it during
    // the call (scale it, copy it), never keep the Picture object itself.
    std::function<void(const QString &path, const Picture &picture)> addPicture;
    // The main window, told with code 2 after each photograph.
    MessageHandle mainWindow;

    // Kept from the last photograph (the capture window shows and reuses them).
    int lastColourMode = 0;
    int lastQuality = 0;

    CaptureParameters Parameters() const { return parameters ? parameters->CurrentCaptureParameters() : CaptureParameters{}; }
};

struct PhotographResult
{
    QString path;         // the name used (the counter has moved on either way)
    bool captured = false; // the engine gave a picture
    bool saved = false;    // the file was written
};

// Takes one photograph (or both faces as one picture) and saves it under the next
// name: name and counter, picture from the engine, a copy resampled to the chosen
// camera resolution, DPI and quality set, saved by the extension's type, handed to the
// strip, and the main window told. UI thread.
PhotographResult TakePhotograph(CaptureContext &context, bool twoFaces);

// The full path of the next recording; the counter is written back first.
QString RecordingPath(CaptureContext &context);

// The size a picture of width x height is resampled to when resolution entry
// chosenIndex is chosen; the same size when nothing changes.
QSize CaptureTargetSize(const CameraEngine &engine, TvDevice device, int chosenIndex, int width, int height);
