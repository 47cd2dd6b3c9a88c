#include "ProgramIcon.h"

#include <QPixmap>

QIcon ProgramIcon()
{
    const QPixmap source(QStringLiteral(":/res/128.png"));
    QIcon icon;
    if (source.isNull())
        return icon;
    // The X server takes an icon in one request, so the largest picture alone may be
    // refused; the smaller ones always get through.
    for (const int size : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon.addPixmap(source);
    return icon;
}
