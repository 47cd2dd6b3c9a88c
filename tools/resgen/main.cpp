// Draws the program's picture resources from code and writes them as PNG files.
// Usage: tervio_resgen <output folder> [number ...]
//        tervio_resgen --icons <folder> <name>: the program icon in the desktop's sizes,
//        as <folder>/<n>x<n>/apps/<name>.png
//        tervio_resgen --shutter-sound <file>   (the shutter WAVE, resource 144)
// Without numbers every picture of the table is written; with numbers, exactly those,
// and the run fails when the list names a picture the table lacks or misses one it
// has, so the build's list and the table cannot drift apart.
#include "GeneratedPictures.h"
#include "ShutterSound.h"
#include "ToolCellPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // fonts, for pictures with text
    const QStringList args = application.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: tervio_resgen <output folder> [number ...]\n");
        return 2;
    }
    if (args[1] == QStringLiteral("--icons")) {
        if (args.size() != 4) {
            std::fprintf(stderr, "usage: tervio_resgen --icons <folder> <name>\n");
            return 2;
        }
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            QImage icon(size, size, QImage::Format_ARGB32);
            icon.fill(Qt::transparent);
            DrawProgramIcon(icon);
            const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
            const QString path = dir + QLatin1Char('/') + args[3] + QStringLiteral(".png");
            QSaveFile file(path);
            if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) || !icon.save(&file, "PNG") || !file.commit()) {
                std::fprintf(stderr, "tervio_resgen: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
        return 0;
    }
    if (args[1] == QLatin1String("--shutter-sound")) {
        if (args.size() != 3) {
            std::fprintf(stderr, "usage: tervio_resgen --shutter-sound <file>\n");
            return 2;
        }
        QSaveFile file(args[2]);
        if (!file.open(QIODevice::WriteOnly) || file.write(MakeShutterWave()) < 0 || !file.commit()) {
            std::fprintf(stderr, "tervio_resgen: cannot write %s\n", qPrintable(args[2]));
            return 1;
        }
        return 0;
    }
    const QString folder = args[1];
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "tervio_resgen: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    QSet<int> wanted;
    for (int i = 2; i < args.size(); ++i)
        wanted.insert(args[i].toInt());
    QSet<int> known;
    for (const GeneratedPicture &picture : GeneratedPictures())
        known.insert(picture.number);
    if (!wanted.isEmpty() && wanted != known) {
        std::fprintf(stderr, "tervio_resgen: the build's picture list differs from the generator's table\n");
        return 1;
    }
    for (const GeneratedPicture &picture : GeneratedPictures()) {
        QImage image(picture.width, picture.height, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        picture.draw(image);
        const QString path = QDir(folder).filePath(QStringLiteral("%1.png").arg(picture.number));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "tervio_resgen: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
