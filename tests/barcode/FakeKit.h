/*
 * Wraps the fake library's C exports in typed methods, each looked up by name at the call. The
 * state lives in the library, not in this object, so Load must succeed before any other non-static
 * method is used.
 */
#pragma once

#include "common/TestSupport.h"

#include <QString>

#include <dlfcn.h>

#include <string>
#include <utility>
#include <vector>

// The test side of libFakeBarcodeKit.so: its scripting exports, reached with dlopen.
// dlopen of the same path as BarcodeLibrary yields the same loaded library.
class FakeKit
{
    // F must match the export's real signature, because dlsym returns an untyped address and the
    // compiler can't check it.
    template <class F, class... Args> auto Call(const char *name, Args... args)
    {
        auto function = reinterpret_cast<F>(dlsym(m_handle, name));
        return function(args...);
    }

public:
    ~FakeKit()
    {
        if (m_handle)
            dlclose(m_handle);
    }

    static QString Path() { return testsupport::BinFolder() + QStringLiteral("/libFakeBarcodeKit.so"); }

    bool Load()
    {
        m_handle = dlopen(Path().toLocal8Bit().constData(), RTLD_NOW);
        return m_handle != nullptr;
    }

    void Reset() { Call<void (*)()>("FakeBarcodeKit_Reset"); }
    // While held, decodes block inside the library until Hold(false) or Reset.
    void Hold(bool on) { Call<void (*)(int)>("FakeBarcodeKit_Hold", on ? 1 : 0); }
    int Waiting() { return Call<int (*)()>("FakeBarcodeKit_Waiting"); }

    void SetCodes(const std::vector<std::pair<std::string, std::string>> &codes)
    {
        // Holds pointers into codes, which suffices because the export copies the strings before
        // returning. The count passed is of pairs, half of flat's size.
        std::vector<const char *> flat;
        for (const auto &[type, text] : codes) {
            flat.push_back(type.c_str());
            flat.push_back(text.c_str());
        }
        Call<void (*)(const char *const *, int)>("FakeBarcodeKit_SetCodes", flat.data(), int(codes.size()));
    }

    std::vector<int> FirstPixels()
    {
        // Room for 256 decodes since the last Reset; the export returns the total number of
        // decodes, not how many it copied.
        std::vector<int> values(256);
        const int count = Call<int (*)(int *, int)>("FakeBarcodeKit_FirstPixels", values.data(), int(values.size()));
        values.resize(size_t(count));
        return values;
    }

    std::pair<int, int> LastSize()
    {
        int width = 0, height = 0;
        Call<void (*)(int *, int *)>("FakeBarcodeKit_LastSize", &width, &height);
        return {width, height};
    }

private:
    void *m_handle = nullptr;
};
