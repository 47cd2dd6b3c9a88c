// The text recognition operations of the engine's C interface.

#include "OcrEngine.h"
#include "OcrRecognizer.h"
#include "ZadidIrur.h"

#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

// The engines alive, so that a stale or made-up handle is refused instead of
// followed.
std::mutex g_enginesMutex;
std::unordered_set<OcrEngine *> &Engines()
{
    static std::unordered_set<OcrEngine *> engines;
    return engines;
}

OcrEngine *Lookup(TvOcrEngine handle)
{
    std::lock_guard lock(g_enginesMutex);
    const auto it = Engines().find(reinterpret_cast<OcrEngine *>(handle));
    return it == Engines().end() ? nullptr : *it;
}

} // namespace

extern "C" {

int OCRisSupport(void)
{
    try {
        return OcrRecognizer::AnyLanguageInstalled() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

TvOcrEngine CreateOcrEngine(TvWindow *window)
{
    try {
        auto engine = std::make_unique<OcrEngine>(window);
        std::lock_guard lock(g_enginesMutex);
        Engines().insert(engine.get());
        return reinterpret_cast<TvOcrEngine>(engine.release());
    } catch (...) {
        return 0;
    }
}

void DestoryOcrEngine(TvOcrEngine handle)
{
    OcrEngine *engine = nullptr;
    {
        std::lock_guard lock(g_enginesMutex);
        const auto it = Engines().find(reinterpret_cast<OcrEngine *>(handle));
        if (it == Engines().end())
            return;
        engine = *it;
        Engines().erase(it);
    }
    delete engine;
}

void SetCurrentLOCRanguage(TvOcrEngine handle, const char *key)
{
    if (OcrEngine *engine = Lookup(handle))
        engine->SetLanguage(key);
}

void AddOCRList(TvOcrEngine handle, const char *picturePath, const char *resultBasePath)
{
    OcrEngine *engine = Lookup(handle);
    if (!engine)
        return;
    try {
        engine->Add(picturePath, resultBasePath);
    } catch (...) {
        // Out of memory: the entry is not added.
    }
}

int GetOcrListLen(TvOcrEngine handle)
{
    OcrEngine *engine = Lookup(handle);
    return engine ? engine->Count() : 0;
}

const TvOcrItem *GetOcrListAt(TvOcrEngine handle, int index)
{
    OcrEngine *engine = Lookup(handle);
    return engine ? engine->At(index) : nullptr;
}

} // extern "C"
