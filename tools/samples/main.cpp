// Writes the sample document pictures into a folder.
// Usage: tervio-samples <output folder>
#include "SampleDocuments.h"
#include "imagekit/Picture.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <functional>

// Returns 2 for a wrong argument count and 1 when the folder or a picture cannot be written. It
// stops at the first failure, leaving pictures already saved in place.
int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when constructed.
    // Offscreen lets the tool run without a display; a value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv); // fonts
    const QStringList args = application.arguments();
    // The list includes the program name, so 2 means exactly one folder.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tervio-samples <output folder>\n");
        return 2;
    }
    const QDir folder(args[1]);
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "tervio-samples: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }
    const std::pair<const char *, std::function<QImage()>> samples[] = {
        {"1_page.jpg", SampleDocuments::PrintedPage},
        {"2_card.jpg", SampleDocuments::Card},
        {"3_codes.jpg", SampleDocuments::CodesPage},
    };
    // Each picture is drawn only when its turn comes, then saved before the next.
    for (const auto &[name, draw] : samples) {
        imagekit::Picture picture(draw().convertToFormat(QImage::Format_RGB888), 200, 200);
        picture.SetJpegQuality(90);
        const QString path = folder.filePath(QString::fromLatin1(name));
        if (!picture.Save(path, core::ImageType::Jpeg)) {
            std::fprintf(stderr, "tervio-samples: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
