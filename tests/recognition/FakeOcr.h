#pragma once

#include "common/TestSupport.h"

#include <QString>

#include <dlfcn.h>

// The test side of libFakeOcrEngine.so: its scripting exports, reached with dlopen.
// dlopen of the path CameraEngine binds yields the same loaded library.
class FakeOcr
{
    template <class F> F Function(const char *name) { return reinterpret_cast<F>(dlsym(m_handle, name)); }

public:
    ~FakeOcr()
    {
        if (m_handle)
            dlclose(m_handle);
    }

    static QString Path() { return testsupport::BinFolder() + QStringLiteral("/libFakeOcrEngine.so"); }

    bool Load()
    {
        m_handle = dlopen(Path().toLocal8Bit().constData(), RTLD_NOW);
        return m_handle != nullptr;
    }

    // Writes the result files of entry `index` holding `text`, marks it finished and,
    // with post, posts the finished message.
    bool Finish(int index, const QString &text, bool post = true)
    {
        return Function<int (*)(int, const char *, int)>("FakeOcr_Finish")(index, text.toUtf8().constData(),
                                                                          post ? 1 : 0) != 0;
    }
    void Post(intptr_t wparam, const QString &path)
    {
        Function<void (*)(intptr_t, const char *)>("FakeOcr_Post")(wparam, path.toUtf8().constData());
    }
    QString Language() { return QString::fromUtf8(Function<const char *(*)()>("FakeOcr_Language")()); }
    int EngineCount() { return Function<int (*)()>("FakeOcr_EngineCount")(); }

private:
    void *m_handle = nullptr;
};
