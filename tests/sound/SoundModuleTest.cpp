// The program reaches its sounds only by name through libTervioSound.so: a module that
// is not beside the program, or exports under other names, leaves it silent without a
// word. These tests load the module as the program does.
#include "common/TestSupport.h"
#include "platform/RuntimeLibrary.h"
#include "sound/Sound.h"
#include "sound/SoundModuleAbi.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <thread>

TEST(SoundModule, LiesBesideTheProgramAndExportsBothSounds)
{
    const QString path = platform::LibraryPath(QString::fromLatin1(sound::kModuleName));
    void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(handle, TERVIO_SOUND_PLAY_EFFECT), nullptr);
    EXPECT_NE(::dlsym(handle, TERVIO_SOUND_BEEP), nullptr);
    ::dlclose(handle);
}

TEST(SoundModule, SoundsWithoutAnAudioOutputReturnAtOnce)
{
    // The test machine has no sound card: the shutter and the beep are silent, from the UI
    // thread and from another, and nothing is left waiting.
    sound::PlayEffect(QStringLiteral("qrc:/res/144.wav"));
    sound::PlayEffect(QStringLiteral("qrc:/res/144.wav"));
    std::thread([] { sound::Beep(1500, 300); }).join();
    testsupport::WaitFor([] { return false; }, 400);
    SUCCEED();
}

namespace {
QStringList g_messages;
void KeepMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_messages << message;
}
} // namespace

TEST(SoundModule, NoSoundServerIsNoMessageOnTheTerminal)
{
    // Each test runs in a process of its own, so this is the first time the audio back end
    // looks for a sound server (there is none on the test machine). Whatever the program's
    // sounds do then, the back end's notice reaches no message handler, while the
    // program's own messages still do once the sound has been asked for.
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
    sound::PlayEffect(QStringLiteral("qrc:/res/144.wav"));
    sound::Beep(1500, 300);
    testsupport::WaitFor([] { return false; }, 400);
    qWarning("the program's own line");
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_messages.join(QLatin1String(" | ")).toStdString(), "the program's own line");
}
