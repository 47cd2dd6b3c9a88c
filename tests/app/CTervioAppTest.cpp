#include "AppContext.h"
#include "CTervioApp.h"
#include "Paths.h"
#include "SingleInstanceLock.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

namespace {

TEST(CTervioApp, ASecondStartShowsTheNoticeAndMakesNoWindow)
{
    SingleInstanceLock running(QStringLiteral("CTervioApp")); // the first instance
    ASSERT_TRUE(running.IsFirst());
    QStringList notices;
    CTervioApp second;
    second.m_notify = [&](const QString &text) { notices << text; };
    EXPECT_EQ(second.Run(*qApp), 0);
    EXPECT_EQ(notices, QStringList{QStringLiteral("您已经运行了本软件！")});
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST(CTervioApp, TheFirstStartTakesTheLockAndKeepsQuiet)
{
    QStringList notices;
    CTervioApp first;
    first.m_notify = [&](const QString &text) { notices << text; };
    first.m_runMainWindow = false;
    EXPECT_EQ(first.Run(*qApp), 0);
    EXPECT_TRUE(notices.isEmpty());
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
