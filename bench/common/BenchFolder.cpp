#include "BenchFolder.h"

#include <QCoreApplication>

#include <cstdio>

bool OpenBenchFolder(int argc, char **argv, const QTemporaryDir &temporary, QDir &folder)
{
    folder = QDir(temporary.path());
    if (argc > 1) {
        folder = QDir(QString::fromLocal8Bit(argv[1]));
        if (!folder.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "cannot create %s\n", argv[1]);
            return false;
        }
    }
    return true;
}

std::string CliPath()
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/tervio-cli")).toStdString();
}
