// libTervioTiff.so: the TIFF codec through libtiff, loaded by the program's first TIFF
// (libtiff and the four libraries only it needs are then not mapped at start-up).
#include "core/TiffModuleAbi.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

namespace core {

namespace {

// libtiff reads and writes through these procedures; the handle is a MemoryFile.
struct MemoryFile
{
    // Not owned: the bytes passed to the decoder must stay in place until the TIFF handle is
    // closed.
    const uint8_t *data = nullptr; // reading
    size_t size = 0;
    // A non-null out selects writing for the whole object. Bytes and Size then follow the vector,
    // which may move as it grows, so its data pointer is fetched anew at each use.
    std::vector<uint8_t> *out = nullptr; // writing
    uint64_t position = 0;

    const uint8_t *Bytes() const { return out ? out->data() : data; }
    uint64_t Size() const { return out ? out->size() : size; }
};

// Reads what is left when less than length remains: at position 96 of 100 bytes, a request for 16
// copies 4 and returns 4. At or past the end it returns 0, which also keeps the subtraction below
// from wrapping.
tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t length)
{
    auto *f = static_cast<MemoryFile *>(handle);
    if (length <= 0 || f->position >= f->Size())
        return 0;
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(length), f->Size() - f->position);
    std::memcpy(buffer, f->Bytes() + f->position, static_cast<size_t>(count));
    f->position += count;
    return static_cast<tmsize_t>(count);
}

// Overwrites in place and grows the vector only when the write passes its end. With 100 bytes
// held, 4 bytes written at position 4 replace bytes 4 to 7 and the size stays 100. A gap left by
// seeking past the end is filled with zeros by resize.
tmsize_t WriteProc(thandle_t handle, void *buffer, tmsize_t length)
{
    auto *f = static_cast<MemoryFile *>(handle);
    if (!f->out || length < 0)
        return -1;
    const uint64_t end = f->position + static_cast<uint64_t>(length);
    try {
        if (end > f->out->size())
            f->out->resize(static_cast<size_t>(end));
    } catch (const std::bad_alloc &) {
        // An exception must not travel through libtiff's C frames, so running out of memory
        // becomes the -1 of a failed write.
        return -1;
    }
    std::memcpy(f->out->data() + f->position, buffer, static_cast<size_t>(length));
    f->position = end;
    return length;
}

// With position 100, an offset of -4 arrives as 2^64 - 4 and the sum wraps to 96. An offset of -20
// from the end of 10 bytes wraps to 2^64 - 10 and is refused, leaving the position as it was. A
// target past the end is accepted: reads there return 0 and writes extend the vector.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence)
{
    auto *f = static_cast<MemoryFile *>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = f->position;
    else if (whence == SEEK_END)
        base = f->Size();
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // libtiff passes negative offsets as large unsigned ones; wrap-around arithmetic
    // gives the intended position, and anything past the 63-bit range is refused.
    const uint64_t target = base + offset;
    if (target > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return static_cast<toff_t>(-1);
    f->position = target;
    return target;
}

int CloseProc(thandle_t)
{
    // Nothing to release: the MemoryFile belongs to the function that opened the handle.
    return 0;
}

toff_t SizeProc(thandle_t handle)
{
    return static_cast<MemoryFile *>(handle)->Size();
}

int MapProc(thandle_t, void **, toff_t *)
{
    // Zero tells libtiff that no mapping is available, so it falls back to ReadProc.
    return 0;
}

void UnmapProc(thandle_t, void *, toff_t) { }

void LogMessage(const char *kind, const char *module, const char *format, va_list args)
{
    // Longer messages are cut at 511 characters; vsnprintf ends the text with a zero either way.
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    CodecLog("TIFF %s: %s: %s", kind, module ? module : "", message);
}

int HandleError(TIFF *, void *, const char *module, const char *format, va_list args)
{
    LogMessage("error", module, format, args);
    return 1; // handled: libtiff's own handler stays silent
}

int HandleWarning(TIFF *, void *, const char *module, const char *format, va_list args)
{
    LogMessage("warning", module, format, args);
    return 1;
}

void GlobalError(const char *module, const char *format, va_list args)
{
    LogMessage("error", module, format, args);
}

void GlobalWarning(const char *module, const char *format, va_list args)
{
    LogMessage("warning", module, format, args);
}

struct OptionsDeleter
{
    void operator()(TIFFOpenOptions *options) const { TIFFOpenOptionsFree(options); }
};

struct TiffCloser
{
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens a TIFF over the memory file, null on failure. libtiff keeps the address of file, so the
// file must outlive the returned handle; both callers declare it first for that reason.
TiffHandle Open(MemoryFile &file, const char *mode)
{
    // Messages libtiff gives before a handle exists go through the global handlers.
    static std::once_flag once;
    // These handlers are global to libtiff, so they are installed once, even when several threads
    // open their first TIFF together.
    std::call_once(once, [] {
        TIFFSetErrorHandler(GlobalError);
        TIFFSetWarningHandler(GlobalWarning);
    });
    // The options are needed only during the open call and are freed on return, while the handle
    // lives on.
    std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), HandleError, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), HandleWarning, nullptr);
    const int64_t maxAlloc = CurrentDecodeLimits().maxMemory;
    // libtiff takes 0 as no limit at all, so the floor of 1 MiB keeps a zero or negative maxMemory
    // from lifting the cap. The cap holds for each single allocation, not for their sum.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(std::max<int64_t>(maxAlloc, 1 << 20)));
    return TiffHandle(TIFFClientOpenExt("memory", mode, static_cast<thandle_t>(&file), ReadProc, WriteProc, SeekProc,
        CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
}

// Falls back to kDefaultDpi when the tag is absent or the unit is neither inch nor centimetre. A
// value of 118.11 per centimetre becomes 118.11 * 2.54, about 300 dpi.
int DpiFromResolution(TIFF *tif, ttag_t tag, uint16_t unit)
{
    float value = 0;
    if (!TIFFGetField(tif, tag, &value))
        return kDefaultDpi;
    if (unit == RESUNIT_INCH)
        return SaneDpi(value);
    if (unit == RESUNIT_CENTIMETER)
        return SaneDpi(static_cast<double>(value) * 2.54);
    return kDefaultDpi;
}

uint8_t Unpremultiply(uint32_t value, uint32_t alpha)
{
    if (alpha == 0)
        return 0;
    // Adding alpha / 2 rounds to nearest: value 64 at alpha 128 gives (16320 + 64) / 128 = 128. A
    // value above its alpha would pass 255, as 200 at alpha 100 gives 510, and is clamped.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (value * 255 + alpha / 2) / alpha));
}

// Writes the rows top to bottom, as one byte per pixel when grey is set and as RGB triples
// otherwise. The grey flag must agree with the SAMPLESPERPIXEL already set on tif, since libtiff
// takes the length of each scanline from the tags.
bool WriteRows(TIFF *tif, const PixelView &image, bool grey)
{
    const int width = image.width;
    const size_t rowSize = static_cast<size_t>(width) * (grey ? 1 : 3);
    std::vector<uint8_t> row;
    try {
        row.resize(rowSize);
    } catch (const std::bad_alloc &) {
        return false;
    }
    const std::vector<uint32_t> table = image.format == PixelFormat::Indexed8
        ? std::vector<uint32_t>(image.colours, image.colours + image.colourCount)
        : std::vector<uint32_t>();
    // An index beyond the colour table gives black instead of reading past its end.
    auto colour = [&](uint8_t index) { return index < table.size() ? table[index] : Argb(0, 0, 0); };
    for (int y = 0; y < image.height; ++y) {
        // The row is copied even when it could be passed as is: libtiff's predictor
        // rewrites the buffer it is given.
        const uint8_t *src = image.Row(y);
        uint8_t *dst = row.data();
        switch (image.format) {
        case PixelFormat::Grey8:
        case PixelFormat::Rgb888:
            // The caller sets grey for Grey8 and never for Rgb888, so rowSize is the exact pixel
            // data of either format; any padding after it in the source row is left out.
            std::memcpy(dst, src, rowSize);
            break;
        case PixelFormat::Indexed8:
            for (int x = 0; x < width; ++x) {
                const uint32_t c = colour(src[x]);
                if (grey) {
                    // Grey is chosen for an indexed image only when its table passed
                    // IsGreyColourTable, so one channel stands for all three.
                    dst[x] = static_cast<uint8_t>(RedOf(c));
                } else {
                    dst[3 * x] = static_cast<uint8_t>(RedOf(c));
                    dst[3 * x + 1] = static_cast<uint8_t>(GreenOf(c));
                    dst[3 * x + 2] = static_cast<uint8_t>(BlueOf(c));
                }
            }
            break;
        default: { // ARGB32: alpha is not written
            const uint32_t *rgb = reinterpret_cast<const uint32_t *>(src);
            for (int x = 0; x < width; ++x) {
                dst[3 * x] = static_cast<uint8_t>(RedOf(rgb[x]));
                dst[3 * x + 1] = static_cast<uint8_t>(GreenOf(rgb[x]));
                dst[3 * x + 2] = static_cast<uint8_t>(BlueOf(rgb[x]));
            }
            break;
        }
        }
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    return true;
}

bool DecodeWithLibtiff(const uint8_t *data, size_t size, PixelBuffer &out)
{
    // Cleared first and assigned only at the very end, so each failure return leaves an empty
    // buffer.
    out = PixelBuffer();
    // A classic TIFF header alone takes 8 bytes.
    if (!data || size < 8)
        return false;
    MemoryFile file;
    file.data = data;
    file.size = size;
    // "m": no memory mapping, every read goes through ReadProc.
    TiffHandle tif = Open(file, "rm");
    if (!tif)
        return false;

    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
        return false;
    // Checked before anything is sized from the file's own numbers: the raster takes 4 bytes per
    // pixel, and the row loop casts its index to int.
    if (!DimensionsAllowed(width, height))
        return false;

    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif.get(), message)) {
        CodecLog("TIFF: %s", message);
        return false;
    }
    TIFFRGBAImage rgba;
    std::memset(&rgba, 0, sizeof rgba);
    if (!TIFFRGBAImageBegin(&rgba, tif.get(), 1 /* stop on error */, message)) {
        CodecLog("TIFF: %s", message);
        return false;
    }
    // libtiff's default puts the bottom row first; with this, raster row 0 is the top row and can
    // be copied straight to image row 0.
    rgba.req_orientation = ORIENTATION_TOPLEFT;
    const bool alpha = rgba.alpha != 0;
    // For these files libtiff gives equal red, green and blue, with min-is-white already inverted,
    // so the red channel alone makes the Grey8 picture.
    const bool grey = !alpha && rgba.samplesperpixel == 1
        && (rgba.photometric == PHOTOMETRIC_MINISBLACK || rgba.photometric == PHOTOMETRIC_MINISWHITE);
    const size_t pixels = static_cast<size_t>(width) * height;
    // A failed allocation gives null rather than an exception; ok then stays 0 and
    // TIFFRGBAImageEnd still runs before the return.
    std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[pixels]);
    int ok = 0;
    if (raster)
        ok = TIFFRGBAImageGet(&rgba, raster.get(), width, height);
    TIFFRGBAImageEnd(&rgba);
    if (!ok)
        return false;

    PixelBuffer image = PixelBuffer::Allocate(
        width, height, grey ? PixelFormat::Grey8 : (alpha ? PixelFormat::Argb32 : PixelFormat::Rgb888));
    if (image.IsNull())
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t *src = raster.get() + static_cast<size_t>(y) * width;
        uint8_t *dst = image.Row(static_cast<int>(y));
        if (grey) {
            for (uint32_t x = 0; x < width; ++x)
                dst[x] = static_cast<uint8_t>(TIFFGetR(src[x]));
        } else if (alpha) {
            // The RGBA interface premultiplies; ARGB32 wants straight colour.
            uint32_t *rgb = reinterpret_cast<uint32_t *>(dst);
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t a = TIFFGetA(src[x]);
                rgb[x] = Argb(Unpremultiply(TIFFGetR(src[x]), a), Unpremultiply(TIFFGetG(src[x]), a),
                    Unpremultiply(TIFFGetB(src[x]), a), static_cast<int>(a));
            }
        } else {
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                dst[0] = static_cast<uint8_t>(TIFFGetR(src[x]));
                dst[1] = static_cast<uint8_t>(TIFFGetG(src[x]));
                dst[2] = static_cast<uint8_t>(TIFFGetB(src[x]));
            }
        }
    }

    uint16_t unit = RESUNIT_INCH;
    // The defaulted form gives inches when the file names no unit.
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    image.dpiX = DpiFromResolution(tif.get(), TIFFTAG_XRESOLUTION, unit);
    image.dpiY = DpiFromResolution(tif.get(), TIFFTAG_YRESOLUTION, unit);
    out = std::move(image);
    return true;
}

bool EncodeWithLibtiff(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out, TiffCompression compression)
{
    out.clear();
    if (image.IsNull())
        return false;
    // An indexed picture with a grey table is written with one sample per pixel, a third of the
    // RGB data before compression.
    const bool grey = image.format == PixelFormat::Grey8
        || (image.format == PixelFormat::Indexed8 && IsGreyColourTable(image.colours, image.colourCount));

    MemoryFile file;
    file.out = &out;
    // Kept outside the block so that the handle is closed, and its last writes have reached out,
    // before the result is judged and a failed file is cleared.
    bool ok = false;
    {
        // "l": little-endian, the byte order most readers are tested with.
        TiffHandle tif = Open(file, "wl");
        if (!tif)
            return false;
        TIFF *t = tif.get();
        // Any compression value other than Lzw or Deflate is written uncompressed.
        uint16_t scheme = COMPRESSION_NONE;
        if (compression == TiffCompression::Lzw)
            scheme = COMPRESSION_LZW;
        else if (compression == TiffCompression::Deflate)
            scheme = COMPRESSION_ADOBE_DEFLATE;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
        TIFFSetField(t, TIFFTAG_COMPRESSION, scheme);
        // The predictor tag belongs to the LZW and Deflate codecs, so libtiff knows it only after
        // COMPRESSION is set. It stores differences between neighbours: samples 100, 101, 102 of
        // one channel become 100, 1, 1, which pack better.
        if (scheme != COMPRESSION_NONE)
            TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        // The default strip height is worked out from the bytes in a scanline, so width, bit depth
        // and samples per pixel must be set before this.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(dpiX > 0 ? dpiX : kDefaultDpi));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(dpiY > 0 ? dpiY : kDefaultDpi));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // The directory is written only once all rows have gone in.
        ok = WriteRows(t, image, grey) && TIFFWriteDirectory(t);
    } // TIFFClose flushes what is left
    if (!ok)
        out.clear();
    return ok;
}

} // namespace

} // namespace core

// The caller's limits and log hold here too: this module has its own copy of them.
static void TakeCallersSettings(const TervioTiffCaller *caller)
{
    // Must come before any codec work: Open reads the memory limit and LogMessage writes to the
    // log.
    core::SetDecodeLimits(caller->limits);
    core::SetCodecLog(caller->log);
}

// Having extern "C" directly on the declaration gives this const external linkage, which a
// namespace-scope const otherwise lacks; without it the lookup by name would find nothing.
extern "C" __attribute__((visibility("default"))) const int TervioTiffAbi = TERVIO_TIFF_ABI;

// Found by name and called through TervioTiffDecodeFn, so the compiler cannot check that the two
// signatures agree; change them together. The caller and out pointers are dereferenced and must
// not be null, while null data just returns false.
extern "C" __attribute__((visibility("default"))) bool TervioTiffDecode(
    const TervioTiffCaller *caller, const uint8_t *data, size_t size, core::PixelBuffer *out)
{
    TakeCallersSettings(caller);
    return core::DecodeWithLibtiff(data, size, *out);
}

// Must match TervioTiffEncodeFn in the same way. Here caller, image and out must all be non-null;
// an image that is itself empty returns false with out cleared.
extern "C" __attribute__((visibility("default"))) bool TervioTiffEncode(const TervioTiffCaller *caller,
    const core::PixelView *image, int dpiX, int dpiY, std::vector<uint8_t> *out, int compression)
{
    TakeCallersSettings(caller);
    return core::EncodeWithLibtiff(*image, dpiX, dpiY, *out, static_cast<core::TiffCompression>(compression));
}
