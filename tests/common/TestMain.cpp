// Shared main of every test program: the process gets a private HOME and XDG folders
// before anything reads them, so no test touches the real user's files, and a Qt
// application on the offscreen platform for widget tests.
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {
QString &SandboxRootRef()
{
    static QString root;
    return root;
}
} // namespace testsupport

int main(int argc, char **argv)
{
    char tmpl[] = "/tmp/tervio-test-XXXXXX";
    // The one place a literal /tmp is fine: it only seeds the sandbox that every
    // other path of the test derives from.
    const char *base = std::getenv("TMPDIR");
    QByteArray pattern = base && *base ? QByteArray(base) + "/tervio-test-XXXXXX" : QByteArray(tmpl);
    char *dir = mkdtemp(pattern.data());
    if (!dir)
        return 2;
    const QByteArray root(dir);
    testsupport::SandboxRootRef() = QString::fromLocal8Bit(root);
    for (const char *sub : {"/home", "/home/.cache", "/home/.config", "/home/.local/share", "/home/Pictures", "/run"})
        QDir().mkpath(QString::fromLocal8Bit(root + sub));
    setenv("HOME", root + "/home", 1);
    setenv("XDG_CACHE_HOME", root + "/home/.cache", 1);
    setenv("XDG_CONFIG_HOME", root + "/home/.config", 1);
    setenv("XDG_DATA_HOME", root + "/home/.local/share", 1);
    setenv("XDG_RUNTIME_DIR", root + "/run", 1);
    setenv("XDG_PICTURES_DIR", root + "/home/Pictures", 1);
    QFile::setPermissions(QString::fromLocal8Bit(root + "/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    int result = 0;
    {
        QApplication app(argc, argv);
        QLocale::setDefault(testsupport::ChineseInterfaceLocale());
        testing::InitGoogleMock(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    QDir(QString::fromLocal8Bit(root)).removeRecursively();
    return result;
}
