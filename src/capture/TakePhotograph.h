#pragma once

#include "CaptureParameters.h"
#include "ZadidIrur.h"
#include "platform/MessageTarget.h"

#include <QString>
#include <QStringList>

#include <functional>

class CameraEngine;
namespace imagekit {
class Picture;
}

namespace settings {
class CIniFile;
}

// Everything a photograph or a recording start needs from the capture window, so the
// procedure runs (and is tested) without any window. Made once by its owner (the
// capture window) with the settings store, the engine binding and the source of the
// capture parameters, which must outlive it; the owner keeps the device, the folders
// and the receivers up to date as they change. UI thread.
class CaptureContext
{
public:
    CaptureContext(settings::CIniFile &settings, const CameraEngine &engine,
                   const ICaptureParameterSource &parameters)
        : m_settings(settings), m_engine(engine), m_parameters(parameters)
    {
    }

    settings::CIniFile &Settings() const { return m_settings; }
    const CameraEngine &Engine() const { return m_engine; }
    CaptureParameters Parameters() const { return m_parameters.CurrentCaptureParameters(); }

    TvDevice device = 0;
    QString pictureFolder;   // save root + "/" + picture folder name
    QString recordFolder;    // save root + "/" + recording folder name
    int namingMethod = 2;
    // Receives every photograph (the thumbnail strip); may be empty. The picture may
    // read the engine's pixels during the call; a copy of it that is kept owns its own.
    std::function<void(const QString &path, const imagekit::Picture &picture)> addPicture;
    // The main window, told with code 2 after each photograph.
    platform::MessageHandle mainWindow;

    // Kept from the last photograph (the capture window shows and reuses them).
    int lastColourMode = 0;
    int lastQuality = 0;

private:
    settings::CIniFile &m_settings;
    const CameraEngine &m_engine;
    const ICaptureParameterSource &m_parameters;
};

struct PhotographResult
{
    QString path;         // the name used (the counter has moved on either way)
    QStringList paths;    // every picture saved, in order: two for a book's spread in book mode
    bool captured = false; // the engine gave a picture
    bool saved = false;    // the file (every file) was written
};

// Takes one photograph (or both faces as one picture; or, in book mode, an open book's
// left and right page as two pictures, each under its own name) and saves it under the next
// name: name and counter, picture from the engine, a copy resampled to the chosen
// camera resolution, DPI and quality set, saved by the extension's type, handed to the
// strip, and the main window told. UI thread.
PhotographResult TakePhotograph(CaptureContext &context, bool twoFaces);

// The full path of the next recording; the counter is written back first.
QString RecordingPath(CaptureContext &context);

// The size a picture of width x height is resampled to when resolution entry
// chosenIndex is chosen; the same size when nothing changes.
QSize CaptureTargetSize(const CameraEngine &engine, TvDevice device, int chosenIndex, int width, int height);
