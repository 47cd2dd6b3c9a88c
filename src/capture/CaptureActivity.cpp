/*
 * Turns a CaptureActivity snapshot into text and draws that text over the live picture.
 * ElapsedText and SecondsToNext turn milliseconds into display values, RecordingText and BurstText
 * put them into translated sentences, and Paint stacks the resulting lines from the top-left
 * corner. Nothing is kept between calls, so the caller repaints with a fresh snapshot to make the
 * times move.
 */
#include "CaptureActivity.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace captureactivity {

namespace {

// Only marked for translation here; the lookup happens at each call, under the same
// "CaptureActivity" context, which must match in both places.
constexpr const char *kRecordingLine = QT_TRANSLATE_NOOP("CaptureActivity", "录像 %1");
constexpr const char *kBurstLine = QT_TRANSLATE_NOOP("CaptureActivity", "连拍 %1 张，%2 秒后拍下一张");

// The look of the lines, in pixels.
struct Look
{
    int margin = 12; // from the area's corner
    int padding = 8; // inside a line's box
    int lineGap = 6; // between boxes
    int textPixels = 18;
    int markDiameter = 14; // the recording's red mark
    QColor box {0, 0, 0, 160};
    QColor text {Qt::white};
    QColor mark {230, 30, 30};
};
constexpr int kBoxRadius = 6;

} // namespace

QString ElapsedText(qint64 ms)
{
    // A negative time counts as 0, and part seconds are dropped: 7999 ms shows as 0:07.
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

int SecondsToNext(qint64 ms)
{
    // Adding 999 before the division rounds up: 1000 ms gives 1 and 1001 ms gives 2, so 0 appears
    // only once the time is due.
    return ms <= 0 ? 0 : int((ms + 999) / 1000);
}

QString RecordingText(const CaptureActivity &activity)
{
    if (!activity.recording)
        return {};
    return QCoreApplication::translate("CaptureActivity", kRecordingLine).arg(ElapsedText(activity.recordingMs));
}

QString BurstText(const CaptureActivity &activity)
{
    if (!activity.bursting)
        return {};
    return QCoreApplication::translate("CaptureActivity", kBurstLine)
        .arg(activity.burstTaken)
        .arg(SecondsToNext(activity.msToNextShot));
}

void Paint(QPainter &painter, const QRect &area, const CaptureActivity &activity)
{
    if (activity.IsIdle())
        return;
    const Look look;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(look.textPixels);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int top = area.top() + look.margin;
    // Draws one box at top and moves top below it. The pen is cleared on each call because the
    // text of the line before leaves its own pen set, which would outline the next box.
    const auto line = [&](const QString &text, bool mark) {
        const int markRoom = mark ? look.markDiameter + look.padding : 0;
        const QRect box(area.left() + look.margin, top, look.padding * 2 + markRoom + metrics.horizontalAdvance(text),
            look.padding * 2 + metrics.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.box);
        painter.drawRoundedRect(box, kBoxRadius, kBoxRadius);
        if (mark) {
            painter.setBrush(look.mark);
            painter.drawEllipse(QRect(box.left() + look.padding, box.center().y() - look.markDiameter / 2,
                look.markDiameter, look.markDiameter));
        }
        painter.setPen(look.text);
        painter.drawText(
            box.adjusted(look.padding + markRoom, 0, -look.padding, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        // QRect's bottom is inclusive, hence the 1: a box 38 high at 12 ends at 49, and the next
        // starts at 56.
        top = box.bottom() + 1 + look.lineGap;
    };
    if (activity.recording)
        line(RecordingText(activity), true);
    if (activity.bursting)
        line(BurstText(activity), false);
    painter.restore();
}

} // namespace captureactivity
