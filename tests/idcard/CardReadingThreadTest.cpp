#include "common/TestSupport.h"
#include "idcard/CardReadingThread.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>

namespace {

// A reading thread that does not come back from the reader library when the dialog
// closes is let go. Should the program then end while the thread is still inside the
// library, the library must not be unloaded (nor its clean-up run) under it: the
// process ends as it was asked to, with its status, and nothing of the thread's goes
// away first. The stand-in library hangs in its open command and fails the process if
// its clean-up runs with a call inside.
TEST(CardReadingThreadDeathTest, AThreadLetGoInsideTheLibraryIsNotUnloadedUnderAtTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString library = testsupport::BinFolder() + QStringLiteral("/libRdCardHanging.so");
    ASSERT_TRUE(QFile::exists(library));
    for (const int status : {0, 3}) {
        SCOPED_TRACE(status);
        EXPECT_EXIT(
            {
                CardReaderSettings settings;
                settings.libraryPath = library;
                CardReadingThread thread({}, settings);
                thread.Start();
                // Until the thread is inside the library's open command.
                void *handle = nullptr;
                int32_t (*inside)() = nullptr;
                for (int i = 0; i < 2000 && !(inside && inside() > 0); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    if (!handle && (handle = dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_NOLOAD)))
                        inside = reinterpret_cast<int32_t (*)()>(dlsym(handle, "HangingRdCard_Inside"));
                }
                if (!inside || inside() == 0)
                    std::_Exit(10);
                // Our own hold on the library is given back: only the thread's stays.
                dlclose(handle);
                if (thread.Stop(std::chrono::milliseconds(100)))
                    std::_Exit(11); // it cannot have ended
                std::exit(status);
            },
            ::testing::ExitedWithCode(status), "");
    }
}

} // namespace
