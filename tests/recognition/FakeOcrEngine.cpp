// A scripted stand-in for the recognition operations of libZadidIrur.so, loaded by the
// tests the way the program loads the engine. Queued pictures wait until the test
// finishes them with FakeOcr_Finish, which writes the four result files (each holding
// the given text) and posts the finished message as the engine does.

#include "ZadidIrur.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Engine
{
    TvWindow *window = nullptr;
    std::deque<TvOcrItem> items; // a deque never moves its entries
};

std::mutex g_mutex;
Engine *g_engine = nullptr;
std::string g_language;

void Copy(char *field, size_t size, const char *text)
{
    std::snprintf(field, size, "%s", text ? text : "");
}

bool WriteText(const std::string &path, const std::string &text)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

Engine *Find(TvOcrEngine handle)
{
    return handle != 0 && reinterpret_cast<Engine *>(handle) == g_engine ? g_engine : nullptr;
}

} // namespace

FAKE_EXPORT int OCRisSupport(void)
{
    return 1;
}

FAKE_EXPORT TvOcrEngine CreateOcrEngine(TvWindow *window)
{
    std::lock_guard lock(g_mutex);
    delete g_engine;
    g_engine = new Engine;
    g_engine->window = window;
    return reinterpret_cast<TvOcrEngine>(g_engine);
}

FAKE_EXPORT void DestoryOcrEngine(TvOcrEngine handle)
{
    std::lock_guard lock(g_mutex);
    if (Find(handle)) {
        delete g_engine;
        g_engine = nullptr;
    }
}

FAKE_EXPORT void SetCurrentLOCRanguage(TvOcrEngine handle, const char *key)
{
    std::lock_guard lock(g_mutex);
    if (Find(handle) && key)
        g_language = key;
}

FAKE_EXPORT void AddOCRList(TvOcrEngine handle, const char *picture, const char *resultBase)
{
    std::lock_guard lock(g_mutex);
    if (!Find(handle) || !picture || !resultBase)
        return;
    TvOcrItem item{};
    Copy(item.source, sizeof item.source, picture);
    Copy(item.result_base, sizeof item.result_base, resultBase);
    g_engine->items.push_back(item);
}

FAKE_EXPORT int GetOcrListLen(TvOcrEngine handle)
{
    std::lock_guard lock(g_mutex);
    return Find(handle) ? int(g_engine->items.size()) : 0;
}

FAKE_EXPORT const TvOcrItem *GetOcrListAt(TvOcrEngine handle, int index)
{
    std::lock_guard lock(g_mutex);
    if (!Find(handle) || index < 0 || index >= int(g_engine->items.size()))
        return nullptr;
    return &g_engine->items[size_t(index)];
}

// The test's side.

FAKE_EXPORT int FakeOcr_EngineCount(void)
{
    std::lock_guard lock(g_mutex);
    return g_engine ? 1 : 0;
}

FAKE_EXPORT const char *FakeOcr_Language(void)
{
    return g_language.c_str();
}

// Writes the entry's four result files with the text and marks it finished; posts the
// finished message when post is set. False for an entry that is not there.
FAKE_EXPORT int FakeOcr_Finish(int index, const char *text, int post)
{
    TvWindow *window = nullptr;
    std::string source;
    {
        std::lock_guard lock(g_mutex);
        if (!g_engine || index < 0 || index >= int(g_engine->items.size()))
            return 0;
        TvOcrItem &item = g_engine->items[size_t(index)];
        const std::string base = item.result_base;
        for (const char *extension : {".txt", ".rtf", ".xls"})
            WriteText(base + extension, std::string(extension + 1) + ":" + text);
        WriteText(base + ".html", std::string("<html><body><p>") + text + "</p></body></html>");
        __atomic_store_n(&item.finished, uint8_t(1), __ATOMIC_RELEASE);
        window = g_engine->window;
        source = item.source;
    }
    if (post && window && window->post)
        window->post(window->host, TV_MSG_OCR_FINISHED, 5, source.c_str());
    return 1;
}

// Posts a message as the engine would, without touching the list.
FAKE_EXPORT void FakeOcr_Post(intptr_t wparam, const char *text)
{
    TvWindow *window = nullptr;
    {
        std::lock_guard lock(g_mutex);
        window = g_engine ? g_engine->window : nullptr;
    }
    if (window && window->post)
        window->post(window->host, TV_MSG_OCR_FINISHED, wparam, text);
}
