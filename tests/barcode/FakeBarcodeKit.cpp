// A scripted stand-in for libXBarcodeKit.so, loaded by the tests the way the program
// loads the real library. Each decode records what it was given and answers with the
// codes set by FakeBarcodeKit_SetCodes, where "$v" in a content stands for the value
// of the first pixel (so a test can tell two pictures apart). FakeBarcodeKit_Hold
// makes decodes wait until released, so a test can catch a worker inside a pass.

#include "XBarcodeKit.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Code
{
    std::string type, text;
};

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<Code> g_script;
std::vector<Code> g_last;
std::vector<int> g_firstPixels;
int g_width = 0, g_height = 0;
bool g_hold = false;
int g_waiting = 0;

const Code *At(int index)
{
    return index >= 0 && size_t(index) < g_last.size() ? &g_last[size_t(index)] : nullptr;
}

} // namespace

FAKE_EXPORT void FakeBarcodeKit_SetCodes(const char *const *typesAndTexts, int count)
{
    std::lock_guard lock(g_mutex);
    g_script.clear();
    for (int i = 0; i < count; ++i)
        g_script.push_back({typesAndTexts[2 * i], typesAndTexts[2 * i + 1]});
}

FAKE_EXPORT void FakeBarcodeKit_Reset()
{
    std::lock_guard lock(g_mutex);
    g_script.clear();
    g_last.clear();
    g_firstPixels.clear();
    g_width = g_height = 0;
    g_hold = false;
    g_changed.notify_all();
}

FAKE_EXPORT void FakeBarcodeKit_Hold(int on)
{
    std::lock_guard lock(g_mutex);
    g_hold = on != 0;
    g_changed.notify_all();
}

// Number of decodes waiting on the hold.
FAKE_EXPORT int FakeBarcodeKit_Waiting()
{
    std::lock_guard lock(g_mutex);
    return g_waiting;
}

// The first pixel of every decode so far, in call order; returns the number of decodes.
FAKE_EXPORT int FakeBarcodeKit_FirstPixels(int *out, int capacity)
{
    std::lock_guard lock(g_mutex);
    for (int i = 0; i < capacity && size_t(i) < g_firstPixels.size(); ++i)
        out[i] = g_firstPixels[size_t(i)];
    return int(g_firstPixels.size());
}

FAKE_EXPORT void FakeBarcodeKit_LastSize(int *width, int *height)
{
    std::lock_guard lock(g_mutex);
    *width = g_width;
    *height = g_height;
}

FAKE_EXPORT int LaLibBarcode_Decode(const uint8_t *pixels, int width, int height)
{
    std::unique_lock lock(g_mutex);
    ++g_waiting;
    g_changed.wait(lock, [] { return !g_hold; });
    --g_waiting;
    g_width = width;
    g_height = height;
    const int first = pixels ? pixels[0] : -1;
    g_firstPixels.push_back(first);
    g_last.clear();
    for (Code code : g_script) {
        const auto at = code.text.find("$v");
        if (at != std::string::npos)
            code.text.replace(at, 2, std::to_string(first));
        g_last.push_back(code);
    }
    return int(g_last.size());
}

FAKE_EXPORT const char *LaLibGetBarCodeString(int index)
{
    std::lock_guard lock(g_mutex);
    const Code *code = At(index);
    return code ? code->text.c_str() : nullptr;
}

FAKE_EXPORT const char *LaLibGetBarCodeTypeString(int index)
{
    std::lock_guard lock(g_mutex);
    const Code *code = At(index);
    return code ? code->type.c_str() : nullptr;
}

FAKE_EXPORT int GetBarCodeTypeXpos(int index)
{
    return 10 + index;
}

FAKE_EXPORT int GetBarCodeTypeYpos(int index)
{
    return 20 + index;
}
