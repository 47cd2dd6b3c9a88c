// The text recognition operations of the engine's C interface.

#include "OcrEngine.h"
#include "OcrLanguages.h"
#include "OcrRecognizer.h"
#include "OcrResultFormats.h"
#include "PhotographReading.h"
#include "ZadidIrur.h"

#include "core/PictureCodec.h"
#include "core/PixelBuffer.h"

#include <atomic>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <memory>
#include <mutex>
#include <unordered_set>

namespace {

// The engines alive, so that a stale or made-up handle is refused instead of
// followed.
std::mutex g_enginesMutex;
// Callers hold g_enginesMutex for as long as they use the set. The static is built on the first
// call, so it does not depend on the start-up order of other globals.
std::unordered_set<OcrEngine *> &Engines()
{
    static std::unordered_set<OcrEngine *> engines;
    return engines;
}

// The handle is only compared with the stored pointers and is not followed until it has been
// found. The lock ends on return, so the caller must not destroy an engine while another call
// still uses it.
OcrEngine *Lookup(TvOcrEngine handle)
{
    std::lock_guard lock(g_enginesMutex);
    const auto it = Engines().find(reinterpret_cast<OcrEngine *>(handle));
    return it == Engines().end() ? nullptr : *it;
}

// A batch reader: one recogniser and the page it read last.
struct OcrReader
{
    OcrRecognizer recognizer;
    std::string text; // cleaned as the result files have it
    // Owns the strings that wordViews points into, so it must stay unchanged while the views are
    // in use.
    std::vector<OcrWord> words;
    std::vector<TvOcrWord> wordViews;
    // Keeps the last output of OcrReaderResult alive after that call returns.
    std::string result;
};

std::mutex g_readersMutex;
std::unordered_set<OcrReader *> &Readers()
{
    static std::unordered_set<OcrReader *> readers;
    return readers;
}

OcrReader *LookupReader(TvOcrReader handle)
{
    std::lock_guard lock(g_readersMutex);
    const auto it = Readers().find(reinterpret_cast<OcrReader *>(handle));
    return it == Readers().end() ? nullptr : *it;
}

// Without '/' and '.', a code appended to the data folder's path cannot name a file outside that
// folder. An empty code is refused too.
bool IsPlainCode(const std::string &code)
{
    return !code.empty() && code.find_first_not_of("abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                == std::string::npos;
}

// Keeps empty pieces, so that the caller can reject them: "eng+" gives "eng" and "", and an empty
// string gives one empty code.
std::vector<std::string> SplitCodes(const std::string &languages)
{
    std::vector<std::string> codes;
    size_t start = 0;
    for (;;) {
        const size_t plus = languages.find('+', start);
        codes.push_back(languages.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos)
            return codes;
        start = plus + 1;
    }
}

} // namespace

extern "C" {

const char *OcrDataFolder(void)
{
    // One string per thread: the returned pointer holds until the same thread calls again,
    // whatever other threads do. With no data folder it points to an empty string.
    static thread_local std::string folder;
    folder = TessdataFolder();
    return folder.c_str();
}

// Returns 0 when every code has its data file, 1 when one is missing and -1 for a null, empty or
// malformed list. With 1, the first missing code in list order is written to the buffer.
int OcrMissingLanguage(const char *languages, char *code, int size)
{
    if (!languages || !*languages)
        return -1;
    const std::vector<std::string> codes = SplitCodes(languages);
    // The whole list is checked before the first file is looked for, so a malformed code gives -1
    // even behind a missing one, and the buffer stays untouched.
    for (const std::string &each : codes) {
        if (!IsPlainCode(each))
            return -1;
    }
    const std::string folder = TessdataFolder();
    for (const std::string &each : codes) {
        if (!InstalledTesseractLanguages(folder, each).empty())
            continue;
        if (code && size > 0) {
            // Cut to leave room for the terminating NUL: "deu" with a size of 3 is stored as "de".
            const size_t n = std::min(each.size(), size_t(size - 1));
            std::memcpy(code, each.data(), n);
            code[n] = '\0';
        }
        return 1;
    }
    return 0;
}

TvOcrReader CreateOcrReader(const char *languages)
{
    try {
        // Every requested language must be installed here, unlike the engine's queue, which goes
        // on with those it finds.
        if (!languages || OcrMissingLanguage(languages, nullptr, 0) != 0)
            return 0;
        auto reader = std::make_unique<OcrReader>();
        if (!reader->recognizer.Start(TessdataFolder(), languages))
            return 0;
        std::lock_guard lock(g_readersMutex);
        // Inserted while the unique_ptr still owns the reader, so a throwing insert frees it.
        // Ownership passes to the handle only in the release below.
        Readers().insert(reader.get());
        return reinterpret_cast<TvOcrReader>(reader.release());
    } catch (...) {
        return 0;
    }
}

void DestroyOcrReader(TvOcrReader handle)
{
    OcrReader *reader = nullptr;
    {
        std::lock_guard lock(g_readersMutex);
        const auto it = Readers().find(reinterpret_cast<OcrReader *>(handle));
        if (it == Readers().end())
            return;
        reader = *it;
        // Taken out of the set under the lock, so a second destroy of the same handle finds
        // nothing and returns. The delete then runs without holding up lookups of other readers.
        Readers().erase(it);
    }
    delete reader;
}

// Returns 1 once the picture has been loaded and recognition has run, even if no text was found,
// and 0 for an unknown handle, an unreadable picture or an exception. Pointers obtained from this
// reader earlier are invalid after the call.
int OcrReadPicture(TvOcrReader handle, const char *picturePath)
{
    OcrReader *reader = LookupReader(handle);
    if (!reader)
        return 0;
    try {
        // Cleared before anything can fail, so a failed read leaves an empty page, not the
        // previous one.
        reader->text.clear();
        reader->words.clear();
        reader->wordViews.clear();
        reader->result.clear();
        // Only regular files: a pipe or a device would block or fail in the reader.
        struct stat st
        {
        };
        core::PixelBuffer picture;
        if (!picturePath || ::stat(picturePath, &st) != 0 || !S_ISREG(st.st_mode)
            || !core::LoadPictureFile(picturePath, core::ImageType::None, picture))
            return 0;
        // Nothing sets this flag, so a batch read is not cancelled and the call blocks until the
        // recogniser is done.
        const std::atomic<bool> never {false};
        const std::optional<std::string> text = RecognizePicture(reader->recognizer, picture, never, &reader->words);
        reader->text = CleanOcrText(text.value_or(std::string()));
        // Built only after recognition has filled the word list: each view borrows its word's
        // c_str(), which a later change to the list could leave dangling.
        for (const OcrWord &word : reader->words)
            reader->wordViews.push_back({word.left, word.top, word.right, word.bottom, word.text.c_str()});
        return 1;
    } catch (...) {
        reader->text.clear();
        reader->words.clear();
        reader->wordViews.clear();
        return 0;
    }
}

int OcrReaderWordCount(TvOcrReader handle)
{
    const OcrReader *reader = LookupReader(handle);
    return reader ? int(reader->wordViews.size()) : 0;
}

const TvOcrWord *OcrReaderWord(TvOcrReader handle, int index)
{
    const OcrReader *reader = LookupReader(handle);
    if (!reader || index < 0 || size_t(index) >= reader->wordViews.size())
        return nullptr;
    // Points into the reader's own list, so it holds until the next OcrReadPicture or the reader's
    // destruction.
    return &reader->wordViews[size_t(index)];
}

// Formats the page read last; the picture is not recognised again, so one read can serve all four
// formats. The pointer holds until the next successful call on this reader, the next read or its
// destruction.
const char *OcrReaderResult(TvOcrReader handle, const char *format, const char *title, size_t *size)
{
    OcrReader *reader = LookupReader(handle);
    if (!reader || !format)
        return nullptr;
    try {
        // Compared exactly, so "TXT" is refused with null. In that case neither the stored result
        // nor the caller's size is changed.
        const std::string kind = format;
        if (kind == "txt")
            reader->result = reader->text;
        else if (kind == "html")
            reader->result = OcrResultHtml(reader->text, title ? title : "");
        else if (kind == "rtf")
            reader->result = OcrResultRtf(reader->text);
        else if (kind == "xls")
            reader->result = OcrResultSpreadsheet(reader->text);
        else
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    // The size is in bytes and leaves out the terminating NUL.
    if (size)
        *size = reader->result.size();
    return reader->result.c_str();
}


// One usable data file for any language in the table is enough for 1. Exceptions become 0, since
// they must not cross the C interface.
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
        // The constructor already starts the worker thread. If the insert below throws, the
        // unique_ptr's destructor stops and joins it. The window is kept as a pointer, so it must
        // outlive the engine.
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
    // Outside the lock because the destructor waits for the worker to end; holding the mutex
    // meanwhile would stall calls on every other engine.
    delete engine;
}

void SetCurrentLOCRanguage(TvOcrEngine handle, const char *key)
{
    // The engine reads and writes its current language without a lock, so this call and AddOCRList
    // belong on the same thread.
    if (OcrEngine *engine = Lookup(handle))
        engine->SetLanguage(key);
}

void AddOCRList(TvOcrEngine handle, const char *picturePath, const char *resultBasePath)
{
    OcrEngine *engine = Lookup(handle);
    if (!engine)
        return;
    try {
        // Both paths are copied into the entry, so the caller may free its strings after the call.
        engine->Add(picturePath, resultBasePath);
    } catch (...) {
        // Out of memory: the entry is not added.
    }
}

int GetOcrListLen(TvOcrEngine handle)
{
    OcrEngine *engine = Lookup(handle);
    // Finished entries stay in the list and are counted too. An unknown handle gives 0, just like
    // an empty queue.
    return engine ? engine->Count() : 0;
}

const TvOcrItem *GetOcrListAt(TvOcrEngine handle, int index)
{
    OcrEngine *engine = Lookup(handle);
    return engine ? engine->At(index) : nullptr;
}

} // extern "C"
