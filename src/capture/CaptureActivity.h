#pragma once

#include <QString>
#include <QtGlobal>

class QPainter;
class QRect;

// What the capture window is doing that the live picture shows: a recording running
// (a red mark and the time it has run) and a burst (how many it has taken and the
// seconds to the next photograph). The capture panel knows it; the window draws it
// over the live picture. Plain values and drawing, UI thread.
struct CaptureActivity
{
    bool recording = false;
    qint64 recordingMs = 0;
    bool bursting = false;
    int burstTaken = 0;
    qint64 msToNextShot = 0;

    bool IsIdle() const { return !recording && !bursting; }
};

namespace captureactivity {

// How long a recording has run: "0:07", "12:34", "1:02:03" (whole seconds).
QString ElapsedText(qint64 ms);
// Whole seconds to the next photograph of a burst, rounded up, at least 0.
int SecondsToNext(qint64 ms);
// The lines drawn (and given to screen readers), in the interface's language:
// "录像 0:07" and "连拍 3 张，2 秒后拍下一张"; empty when idle.
QString RecordingText(const CaptureActivity &activity);
QString BurstText(const CaptureActivity &activity);

// Draws the activity in the top-left corner of the live picture's area: each line on a
// dark box that stays readable over any picture, the recording's with a red mark.
void Paint(QPainter &painter, const QRect &area, const CaptureActivity &activity);

} // namespace captureactivity
