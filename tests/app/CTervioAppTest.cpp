#include "app/CTervioApp.h"
#include "common/TestSupport.h"
#include "platform/Paths.h"
#include "platform/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

TEST(CTervioApp, ASecondStartShowsTheNoticeAndMakesNoWindow)
{
    platform::SingleInstanceLock running(QStringLiteral("CTervioApp")); // the first instance
    ASSERT_TRUE(running.IsFirst());
    // The running copy's recognition work in progress.
    const QString work = platform::UserTempFolder() + QStringLiteral("OCRTEMP/page.html");
    ASSERT_TRUE(testsupport::WriteFile(work, "<p>recognised</p>"));
    QStringList notices;
    CTervioApp second([&](const QString &text) { notices << text; });
    EXPECT_EQ(second.Run(*qApp), 0);
    EXPECT_EQ(notices, QStringList{QStringLiteral("您已经运行了本软件！")});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(work)) << "the second start removed the running copy's work folder";
}

TEST(CTervioApp, TheFirstStartTakesTheLockAndKeepsQuiet)
{
    QStringList notices;
    CTervioApp first([&](const QString &text) { notices << text; }, CTervioApp::Stage::StartUpOnly);
    EXPECT_EQ(first.Run(*qApp), 0);
    EXPECT_TRUE(notices.isEmpty());
}

// What a crash left in the private folder, the holder's card files above all, is gone
// once the one running copy has started; a second start leaves it to the running one.
TEST(CTervioApp, TheFirstStartRemovesWhatACrashLeftInThePrivateFolder)
{
    const QString folder = platform::UserTempFolder();
    const QStringList left = {QStringLiteral("idcardwz.txt"), QStringLiteral("idcardzp.bmp"),
                              QStringLiteral(".idcardwz.txt.0a1b2c3d.part"), QStringLiteral(".QLTX.ini.k3x9a0qz.part")};
    const auto plant = [&] {
        for (const QString &name : left)
            ASSERT_TRUE(testsupport::WriteFile(folder + name, "left by a crash"));
    };
    plant();
    {
        platform::SingleInstanceLock running(QStringLiteral("CTervioApp"));
        CTervioApp second([](const QString &) {}, CTervioApp::Stage::StartUpOnly);
        EXPECT_EQ(second.Run(*qApp), 0);
        for (const QString &name : left)
            EXPECT_TRUE(QFileInfo::exists(folder + name)) << name.toStdString();
    }
    CTervioApp first([](const QString &) {}, CTervioApp::Stage::StartUpOnly);
    EXPECT_EQ(first.Run(*qApp), 0);
    for (const QString &name : left)
        EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
}

// The real program: it starts, makes its folders and settings work folder, and a
// termination request closes it the normal way, removing the work folder.
TEST(TervioProgram, StartsAndCleansUpWhenAskedToQuit)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(testsupport::BinFolder() + QStringLiteral("/tervio"), {});
    ASSERT_TRUE(program.waitForStarted());
    const QString work = platform::UserTempFolder() + QStringLiteral("OCRTEMP");
    const QString pictures = platform::PicturesFolder() + QStringLiteral("/LMO/Picture");
    ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo(work).isDir() && QFileInfo(pictures).isDir(); }, 20000));
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(work));
}

} // namespace
