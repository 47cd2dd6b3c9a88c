#pragma once

#include "CaptureSession.h"

#include <QString>

#include <functional>

namespace imagekit {
class Picture;
}

struct CommittedFile
{
    QString path; // the name the file got; empty when nothing was written
    CaptureFailure failure = CaptureFailure::None;
};

// Writes a photograph by the type its name's extension gives (JPEG with the picture's
// quality, BMP, TIFF, PNG; the picture's DPI) into a temporary file beside it and puts
// it in place without ever replacing a file: when the name is taken at that moment,
// nextName gives the next one (an empty name gives up). beforeCommit, when set, sees
// each name just before it is tried. Nothing is left behind on failure, and the
// failure says why. Any thread; nothing shared.
CommittedFile CommitPhotograph(const imagekit::Picture &picture, const QString &path,
    const std::function<QString()> &nextName, const std::function<void(const QString &)> &beforeCommit = {});

// Why a file could not be written in folder, from the error number of the failing call
// (0 when unknown) and, failing that, from what the folder looks like now.
CaptureFailure ClassifyWriteFailure(int error, const QString &folder);
