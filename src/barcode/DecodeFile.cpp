#include "DecodeFile.h"

#include "BarcodeLibrary.h"
#include "Binarization.h"
#include "imagekit/ImageTypes.h"
#include "imagekit/Picture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The most passes read at once.
constexpr int kMaxPassWorkers = 4;

QString FromLibraryText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A code's whole content: its bytes where the library gives them, otherwise its text.
void SetContent(BarcodeResult &result, QByteArray bytes)
{
    result.content = QString::fromUtf8(bytes);
    result.bytes = std::move(bytes);
}

QByteArray BytesOf(const char *bytes, int length)
{
    return bytes && length > 0 ? QByteArray(bytes, length) : QByteArray();
}

// One library decode and the getter calls that read its codes, under the library lock.
BarcodeResultSet RunPass(const BarcodeLibrary &library, const uint8_t *pixels, int width, int height)
{
    BarcodeResultSet found;
    std::lock_guard lock(library.Lock());
    const int count = library.LaLibBarcode_Decode(pixels, width, height);
    for (int j = 0; j < count; ++j) {
        BarcodeResult result;
        if (library.HasLaLibGetBarCodeBytes()) {
            int length = 0;
            const char *bytes = library.LaLibGetBarCodeBytes(j, &length);
            SetContent(result, BytesOf(bytes, length));
        } else {
            const char *text = library.LaLibGetBarCodeString(j);
            SetContent(result, text ? QByteArray(text) : QByteArray());
        }
        result.type = FromLibraryText(library.LaLibGetBarCodeTypeString(j));
        result.x = library.GetBarCodeTypeXpos(j);
        result.y = library.GetBarCodeTypeYpos(j);
        found.append(result);
    }
    return found;
}

// One decode through the library's reentrant entry: no lock, the codes handed over as
// they are listed.
BarcodeResultSet RunPassAlongside(const BarcodeLibrary &library, const uint8_t *pixels, int width, int height)
{
    BarcodeResultSet found;
    if (library.HasLaLibBarcode_DecodeEachBytes()) {
        library.LaLibBarcode_DecodeEachBytes(
            pixels, width, height,
            [](void *context, const char *bytes, int length, const char *type, int x, int y) {
                BarcodeResult result;
                SetContent(result, BytesOf(bytes, length));
                result.type = FromLibraryText(type);
                result.x = x;
                result.y = y;
                static_cast<BarcodeResultSet *>(context)->append(result);
            },
            &found);
        return found;
    }
    library.LaLibBarcode_DecodeEach(
        pixels, width, height,
        [](void *context, const char *text, const char *type, int x, int y) {
            BarcodeResult result;
            SetContent(result, text ? QByteArray(text) : QByteArray());
            result.type = FromLibraryText(type);
            result.x = x;
            result.y = y;
            static_cast<BarcodeResultSet *>(context)->append(result);
        },
        &found);
    return found;
}

} // namespace

void AppendPassResults(BarcodeResultSet &set, const BarcodeResultSet &passResults, int pass)
{
    for (const BarcodeResult &result : passResults) {
        if (pass != 0) {
            const bool known = std::any_of(set.cbegin(), set.cend(), [&](const BarcodeResult &other) {
                return other.bytes == result.bytes && other.content == result.content && other.type == result.type;
            });
            if (known)
                continue;
        }
        set.append(result);
    }
}

namespace {

BarcodeResultSet DecodePasses(const QString &path, const BarcodeLibrary &library,
                              const std::function<bool()> &stillWanted, PictureReading &reading)
{
    BarcodeResultSet results;
    const auto wanted = [&] { return !stillWanted || stillWanted(); };

    // The grey picture as the library takes it: top row first, rows padded to 4 bytes.
    // The image kit's grey rows already have that layout (its rows are 4-byte aligned,
    // top row first), so the picture's own pixels are used; a copy is made only if a
    // picture ever comes with another row pitch.
    // A request superseded before it began is not worth loading its picture for: when
    // the user steps through a list quickly, most requests end here.
    if (!wanted())
        return results;
    imagekit::Picture picture;
    if (!imagekit::LoadGreyImageByExtension(path, picture)) {
        reading = PictureReading::Unreadable;
        return results;
    }
    reading = PictureReading::Read;
    const imagekit::Picture &view = picture;   // read only: the pixels are never detached
    const int width = view.Width();
    const int height = view.Height();
    const size_t pitch = (size_t(width) + 3) & ~size_t(3);
    const size_t bytes = pitch * size_t(height);
    std::vector<uint8_t> copy;
    const uint8_t *grey = view.ScanLine(0);
    const bool contiguous = size_t(view.Stride()) == pitch && (height == 1 || view.ScanLine(1) == grey + pitch);
    if (!contiguous) {
        copy.assign(bytes, 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(copy.data() + pitch * size_t(y), view.ScanLine(y), size_t(width));
        grey = copy.data();
    }

    // Where the library can decode several pictures at once, several passes are read
    // at a time (up to four, with half the machine's cores), each worker taking the
    // next pass as it finishes one and making its own black-and-white copy while the
    // others read: the cores are not left waiting at the end of every pass for its
    // slowest reader. The codes are gathered in pass order, as one pass after the other
    // would give them.
    if (library.HasLaLibBarcode_DecodeEach()) {
        const int workers = std::clamp(int(std::thread::hardware_concurrency() / 2), 2, kMaxPassWorkers);
        std::vector<std::unique_ptr<uint8_t[]>> buffers;
        buffers.emplace_back(new uint8_t[bytes]);
        for (int i = 1; i < workers; ++i) {
            // Fewer workers when the memory for their copies is not there.
            std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[bytes]);
            if (!buffer)
                break;
            buffers.push_back(std::move(buffer));
        }
        constexpr auto kPolicy = std::launch::async | std::launch::deferred;
        std::shared_future<int> otsu = std::async(kPolicy, [picture = &view] { return OtsuThreshold(*picture); }).share();
        std::vector<BarcodeResultSet> perPass(kBarcodePassCount);
        std::vector<char> read(kBarcodePassCount, 0);
        std::atomic<int> nextPass{0};
        const auto readPasses = [&](uint8_t *buffer) {
            for (int p = nextPass++; p < kBarcodePassCount; p = nextPass++) {
                if (!wanted())
                    return;
                const uint8_t *pixels = grey;
                if (p != 0) {
                    BinarizeCopy(grey, buffer, width, height, int(pitch), PassThreshold(p, otsu.get()));
                    pixels = buffer;
                }
                perPass[size_t(p)] = RunPassAlongside(library, pixels, width, height);
                read[size_t(p)] = 1;
            }
        };
        // A pass that fails (memory) ends its worker's share; the passes read stand.
        const auto work = [&](uint8_t *buffer) {
            try {
                readPasses(buffer);
            } catch (...) {
                nextPass = kBarcodePassCount;
            }
        };
        std::vector<std::thread> others;
        for (size_t i = 1; i < buffers.size(); ++i) {
            try {
                others.emplace_back(work, buffers[i].get());
            } catch (const std::system_error &) {
                // No more threads to be had: those there read the passes.
                break;
            }
        }
        work(buffers[0].get());
        for (std::thread &other : others)
            other.join();
        for (int p = 0; p < kBarcodePassCount; ++p)
            if (read[size_t(p)])
                AppendPassResults(results, perPass[size_t(p)], p);
        return results;
    }

    // The library only reads the pixels, so pass 0 is given the grey picture itself and
    // the other passes a black-and-white copy made in one sweep; the grey picture stays
    // as it was for every pass. Each copy is made on a helper thread while the library
    // reads the pass before it (the Otsu threshold while it reads pass 0), into the one
    // of two buffers that pass is not using, so the library never waits for a copy.
    // Every byte of a buffer is written before it is read.
    const std::unique_ptr<uint8_t[]> buffers[2] = {std::unique_ptr<uint8_t[]>(new uint8_t[bytes]),
                                                   std::unique_ptr<uint8_t[]>(new uint8_t[bytes])};
    const auto copyFor = [grey, width, height, pitch = int(pitch)](int pass, int otsu, uint8_t *target) {
        BinarizeCopy(grey, target, width, height, pitch, PassThreshold(pass, otsu));
        return otsu;
    };
    // Where no thread can be started, a copy is made when its pass needs it.
    constexpr auto kPolicy = std::launch::async | std::launch::deferred;
    // Gives the Otsu threshold once the copy for the next pass is ready.
    std::future<int> next = std::async(kPolicy, [copyFor, picture = &view, target = buffers[1].get()] {
        return copyFor(1, OtsuThreshold(*picture), target);
    });
    for (int p = 0; p < kBarcodePassCount; ++p) {
        if (!wanted())
            break;
        const uint8_t *pixels = grey;
        if (p != 0) {
            const int otsu = next.get();
            pixels = buffers[p % 2].get();
            if (p + 1 < kBarcodePassCount)
                next = std::async(kPolicy, [copyFor, p, otsu, target = buffers[(p + 1) % 2].get()] {
                    return copyFor(p + 1, otsu, target);
                });
        }
        AppendPassResults(results, RunPass(library, pixels, width, height), p);
    }
    return results;
}

} // namespace

BarcodeResultSet DecodeFile(const QString &path, const BarcodeLibrary &library,
                            const std::function<bool()> &stillWanted, PictureReading *reading)
{
    PictureReading how = PictureReading::NotAsked;
    BarcodeResultSet results;
    try {
        results = DecodePasses(path, library, stillWanted, how);
    } catch (const std::bad_alloc &) {
        // A picture too large for the pass copies reads as one without codes.
        how = how == PictureReading::Read ? PictureReading::TooLarge : PictureReading::Unreadable;
        results = {};
    }
    if (reading)
        *reading = how;
    return results;
}
