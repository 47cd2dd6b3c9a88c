/*
 * Gives a benchmark body what it runs in, an application object and a folder for its inputs, and
 * keeps both alive until the body has returned.
 */
#include "BenchFolder.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

int RunInBenchFolder(int argc, char **argv, const std::function<int(const QDir &folder)> &body)
{
    // A benchmark that paints makes its own QGuiApplication first.
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Made even when argv[1] names the folder; its destructor deletes the directory, so it must
    // outlive the call to body.
    const QTemporaryDir temporary;
    QDir folder(temporary.path());
    if (argc > 1) {
        folder = QDir(QString::fromLocal8Bit(argv[1]));
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "cannot create %s\n", argv[1]);
            return 1;
        }
    }
    return body(folder);
}

std::string CliPath()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/tervio-cli")).toStdString();
}
