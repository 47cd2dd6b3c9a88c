#pragma once

#include "platform/ProcessMemory.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QtGlobal>

// Readies a benchmark of the program's windows before its QApplication is made, the
// way the program starts: freed picture-sized blocks kept for reuse, and the offscreen
// platform unless another one is chosen.
inline void PrepareWindowBenchmark()
{
    platform::KeepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Writes a page of print on a desk, the size of a document camera's still, in the
// given format ("PNG", "JPEG"), for the file-source camera to show.
inline bool WriteDeskPagePicture(const QString &path, const char *format)
{
    QImage image(2592, 1944, QImage::Format_RGB888);
    image.fill(QColor(62, 48, 38));
    QPainter painter(&image);
    painter.fillRect(QRect(400, 120, 1800, 1700), QColor(240, 238, 232));
    painter.setPen(QColor(30, 30, 30));
    QFont font = painter.font();
    font.setPixelSize(36);
    painter.setFont(font);
    for (int y = 240; y < 1760; y += 60)
        painter.drawText(QPoint(480, y), QStringLiteral("Tervio capture benchmark 0123456789 abcdefghij"));
    painter.end();
    return image.save(path, format, 90);
}
