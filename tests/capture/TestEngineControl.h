#pragma once

#include "camera/CameraEngine.h"
#include "common/TestSupport.h"

#include <QString>
#include <QStringList>

#include <vector>

// The stand-in engine (libTervioTestEngine.so) bound and its steering exports looked up.
struct TestEngineControl
{
    CameraEngine engine;
    void (*reset)(int cameras, int mjpeg) = nullptr;
    void (*setProperty)(int property, int maximum, int minimum, int current, int defaultValue, int automatic) = nullptr;
    void (*setResolutions)(const int *sizes, int count) = nullptr;
    void (*configure)(int, int, int, int, int, int, int) = nullptr;
    int (*takeLog)(char *buffer, int size) = nullptr;
    void (*present)(int width, int height, int level) = nullptr;
    void (*post)(int message, int wparam) = nullptr;

    static QString Path() { return testsupport::BinFolder() + QStringLiteral("/libTervioTestEngine.so"); }

    // Binds the engine and resets it: one camera unless told otherwise, no MJPEG, an
    // 800 x 600 camera offering 640 x 480, 800 x 600 and 1600 x 1200, an empty log.
    bool Bind(int cameras = 1, int mjpeg = 0)
    {
        if (!engine.BindPath(Path()))
            return false;
        auto &lib = engine.Library();
        reset = reinterpret_cast<decltype(reset)>(lib.Symbol("TestEngine_Reset"));
        setProperty = reinterpret_cast<decltype(setProperty)>(lib.Symbol("TestEngine_SetProperty"));
        setResolutions = reinterpret_cast<decltype(setResolutions)>(lib.Symbol("TestEngine_SetResolutions"));
        configure = reinterpret_cast<decltype(configure)>(lib.Symbol("TestEngine_Configure"));
        takeLog = reinterpret_cast<decltype(takeLog)>(lib.Symbol("TestEngine_TakeLog"));
        present = reinterpret_cast<decltype(present)>(lib.Symbol("TestEngine_Present"));
        post = reinterpret_cast<decltype(post)>(lib.Symbol("TestEngine_Post"));
        if (!reset || !setProperty || !setResolutions || !configure || !takeLog || !present || !post)
            return false;
        reset(cameras, mjpeg);
        configure(800, 600, 3, 800, 600, 0, 0);
        SetResolutions({640, 480, 800, 600, 1600, 1200});
        return true;
    }

    void SetResolutions(const std::vector<int> &sizes) { setResolutions(sizes.data(), int(sizes.size() / 2)); }

    // The calls since the last look, one "Name arg ..." line each.
    QStringList TakeLog()
    {
        const int length = takeLog(nullptr, 0);
        std::vector<char> buffer(size_t(length) + 1);
        // takeLog(nullptr) has not emptied it: the log is only cleared by a copy.
        takeLog(buffer.data(), int(buffer.size()));
        return QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The calls since the last look whose name is one of names.
    QStringList TakeCalls(const QStringList &names)
    {
        QStringList calls;
        for (const QString &line : TakeLog())
            if (names.contains(line.section(QLatin1Char(' '), 0, 0)))
                calls << line;
        return calls;
    }
};
