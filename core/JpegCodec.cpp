#include "core/JpegCodec.h"

#include "core/CodecSupport.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

// Functions that call setjmp keep no object with a destructor of their own: everything
// that must be cleaned up lives in a state struct owned by the caller, so a longjmp out
// of libjpeg skips nothing.

namespace core {

namespace {

// Scans a progressive file may have before we call it hostile: each scan costs a pass
// over the whole coefficient buffer.
constexpr int kMaxScans = 1000;

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool prematureEnd = false; // the data is used up (the reader may only be looking ahead)
    bool dataRanOut = false; // ... and the decoder needed more of it
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    CodecLog("JPEG: %s", message);
    std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->prematureEnd = true;
    // Past the end of the data the decoder finds the end marker the source put there;
    // it warns when it still wanted picture data.
    if (cinfo->err->msg_code == JWRN_HIT_MARKER && err->prematureEnd)
        err->dataRanOut = true;
    if (cinfo->err->num_warnings++ == 0) {
        char message[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, message);
        CodecLog("JPEG warning: %s", message);
    }
}

void OutputMessage(j_common_ptr) { }

void InstallErrorManager(ErrorManager &err, j_common_ptr cinfo)
{
    cinfo->err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
}

void ProgressMonitor(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto *dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        auto *err = reinterpret_cast<ErrorManager *>(cinfo->err);
        CodecLog("JPEG: more than %d scans, refused", kMaxScans);
        std::longjmp(err->jump, 1);
    }
}

struct DecodeState
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    PixelBuffer image;
    std::vector<uint8_t> cmykRow;
    bool greyWanted = false; // colour files straight to grey, see DecodeJpegGrey
    std::vector<uint8_t> rgbRows; // a band of decoded colour rows on the way to grey
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;
};

int DpiFromDensity(int unit, int density)
{
    if (density <= 0)
        return kDefaultDpi;
    if (unit == 1)
        return SaneDpi(density);
    if (unit == 2)
        return SaneDpi(density * 2.54);
    return kDefaultDpi;
}

uint8_t Multiply(unsigned a, unsigned b)
{
    return static_cast<uint8_t>((a * b + 127) / 255);
}

// Rows from `first` down in the grey of a block that holds no data: 128 in every
// channel, as libjpeg decodes it.
void FillRowsGrey(PixelBuffer &image, int first)
{
    const size_t bytes = static_cast<size_t>(image.Width()) * BytesPerPixel(image.Format());
    for (int y = std::max(first, 0); y < image.Height(); ++y)
        std::memset(image.Row(y), 128, bytes);
}

// Starts a decompressor on the bytes under the decode limits and the scan-count check,
// and reads the header; false when the header is not a JPEG's. libjpeg's errors jump to
// the caller's setjmp.
bool StartDecompress(jpeg_decompress_struct &cinfo, jpeg_progress_mgr &progress, const uint8_t *data, size_t size)
{
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(CurrentDecodeLimits().maxMemory);
    progress.progress_monitor = ProgressMonitor;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    return jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
}

bool RunDecode(DecodeState &s, const uint8_t *data, size_t size)
{
    if (setjmp(s.err.jump))
        return false;
    if (!StartDecompress(s.cinfo, s.progress, data, size))
        return false;
    if (!DimensionsAllowed(s.cinfo.image_width, s.cinfo.image_height))
        return false;
    if (s.cinfo.saw_JFIF_marker) {
        s.dpiX = DpiFromDensity(s.cinfo.density_unit, s.cinfo.X_density);
        s.dpiY = DpiFromDensity(s.cinfo.density_unit, s.cinfo.Y_density);
    }

    bool cmyk = false;
    PixelFormat format = PixelFormat::Rgb888;
    switch (s.cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
        s.cinfo.out_color_space = JCS_GRAYSCALE;
        format = PixelFormat::Grey8;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        s.cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        s.cinfo.out_color_space = JCS_EXT_RGB;
        break;
    }
    const bool toGrey = s.greyWanted && !cmyk && format == PixelFormat::Rgb888;
    // A multi-scan (progressive) file is read whole here; when it ends early, the scans
    // that never came leave their coefficients at zero: what arrived shows, blurred or
    // grey where nothing arrived.
    jpeg_start_decompress(&s.cinfo);
    const bool multiScan = jpeg_has_multiple_scans(&s.cinfo);
    const int expectedComponents = cmyk ? 4 : (format == PixelFormat::Grey8 ? 1 : 3);
    if (s.cinfo.output_components != expectedComponents)
        return false;
    s.image = PixelBuffer::Allocate(s.cinfo.output_width, s.cinfo.output_height, toGrey ? PixelFormat::Grey8 : format);
    if (s.image.IsNull())
        return false;
    if (cmyk)
        s.cmykRow.resize(static_cast<size_t>(s.cinfo.output_width) * 4);
    constexpr int kBand = 16;
    const size_t rgbStride = static_cast<size_t>(s.cinfo.output_width) * 3;
    if (toGrey)
        s.rgbRows.resize(rgbStride * kBand);

    // Photoshop writes Adobe-marked CMYK inverted (stored value = 255 - ink).
    const bool inverted = s.cinfo.saw_Adobe_marker;
    const int width = static_cast<int>(s.cinfo.output_width);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        const int y = static_cast<int>(s.cinfo.output_scanline);
        if (!cmyk) {
            // A band of rows, straight into the picture; or, on the way to grey, into a
            // band of colour rows that stays in cache and is turned grey at once: the
            // same grey as converting the whole picture afterwards, without ever
            // holding three bytes a pixel.
            JSAMPROW rows[kBand];
            const int count = std::min<int>(kBand, static_cast<int>(s.cinfo.output_height) - y);
            for (int i = 0; i < count; ++i)
                rows[i] = toGrey ? s.rgbRows.data() + rgbStride * static_cast<size_t>(i) : s.image.Row(y + i);
            const int read = static_cast<int>(jpeg_read_scanlines(&s.cinfo, rows, static_cast<JDIMENSION>(count)));
            if (toGrey)
                for (int i = 0; i < read; ++i)
                    GreyRowFromRgb(rows[i], s.image.Row(y + i), width);
        } else {
            JSAMPROW row = s.cmykRow.data();
            if (jpeg_read_scanlines(&s.cinfo, &row, 1) == 1) {
                uint8_t *dst = s.image.Row(y);
                const uint8_t *src = s.cmykRow.data();
                for (int x = 0; x < width; ++x, src += 4, dst += 3) {
                    const unsigned k = inverted ? src[3] : 255u - src[3];
                    for (int c = 0; c < 3; ++c)
                        dst[c] = Multiply(inverted ? src[c] : 255u - src[c], k);
                }
            }
        }
        // A sequential file that ends early has given all it holds: libjpeg would go on
        // decoding empty blocks into mid grey row by row, which costs as much as the
        // real rows. The rest is filled with that grey at once instead.
        if (s.err.dataRanOut && !multiScan) {
            FillRowsGrey(s.image, static_cast<int>(s.cinfo.output_scanline));
            return true; // no end marker to read; destroying the decoder ends it
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

// Destination manager that hands the encoded bytes to a sink in chunks that stay in
// cache, as libjpeg produces them.
struct SinkDestination
{
    jpeg_destination_mgr pub;
    const ByteSink *sink = nullptr;
    uint8_t chunk[65536];
};

void InitDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<SinkDestination *>(cinfo->dest);
    dest->pub.next_output_byte = dest->chunk;
    dest->pub.free_in_buffer = sizeof dest->chunk;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    // Called when the whole chunk is full.
    auto *dest = reinterpret_cast<SinkDestination *>(cinfo->dest);
    if (!(*dest->sink)(dest->chunk, sizeof dest->chunk))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->pub.next_output_byte = dest->chunk;
    dest->pub.free_in_buffer = sizeof dest->chunk;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto *dest = reinterpret_cast<SinkDestination *>(cinfo->dest);
    if (!(*dest->sink)(dest->chunk, sizeof dest->chunk - dest->pub.free_in_buffer))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

enum class RowSource { Direct, GreyPalette, ColourPalette };

struct EncodeState
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    SinkDestination dest;
    std::vector<JSAMPROW> rows;
    std::vector<uint8_t> rowBuffer;
    std::vector<uint32_t> palette;
};

bool RunEncode(EncodeState &s, const PixelView &image, int dpiX, int dpiY, int quality, RowSource source)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_create_compress(&s.cinfo);
    s.cinfo.dest = &s.dest.pub;
    s.cinfo.image_width = static_cast<JDIMENSION>(image.width);
    s.cinfo.image_height = static_cast<JDIMENSION>(image.height);
    switch (image.format) {
    case PixelFormat::Grey8:
        s.cinfo.in_color_space = JCS_GRAYSCALE;
        s.cinfo.input_components = 1;
        break;
    case PixelFormat::Argb32:
        // 0xAARRGGBB words in memory: B G R A on little-endian machines, A R G B on
        // big-endian ones.
        s.cinfo.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
        s.cinfo.input_components = 4;
        break;
    case PixelFormat::Indexed8:
        s.cinfo.in_color_space = source == RowSource::GreyPalette ? JCS_GRAYSCALE : JCS_EXT_RGB;
        s.cinfo.input_components = source == RowSource::GreyPalette ? 1 : 3;
        break;
    default: // Rgb888
        s.cinfo.in_color_space = JCS_EXT_RGB;
        s.cinfo.input_components = 3;
        break;
    }
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, quality, TRUE);
    s.cinfo.write_JFIF_header = TRUE;
    s.cinfo.density_unit = 1; // dots per inch
    s.cinfo.X_density = static_cast<UINT16>(std::clamp(dpiX, 1, 65535));
    s.cinfo.Y_density = static_cast<UINT16>(std::clamp(dpiY, 1, 65535));
    jpeg_start_compress(&s.cinfo, TRUE);

    const JDIMENSION height = s.cinfo.image_height;
    if (source == RowSource::Direct) {
        // libjpeg never writes through its input rows, so the const view is safe.
        for (int y = 0; y < image.height; ++y)
            s.rows[static_cast<size_t>(y)] = const_cast<JSAMPROW>(image.Row(y));
        while (s.cinfo.next_scanline < height)
            jpeg_write_scanlines(&s.cinfo, s.rows.data() + s.cinfo.next_scanline, height - s.cinfo.next_scanline);
    } else {
        const int width = image.width;
        while (s.cinfo.next_scanline < height) {
            const uint8_t *src = image.Row(static_cast<int>(s.cinfo.next_scanline));
            uint8_t *dst = s.rowBuffer.data();
            for (int x = 0; x < width; ++x) {
                const uint32_t c = src[x] < s.palette.size() ? s.palette[src[x]] : Argb(0, 0, 0);
                if (source == RowSource::GreyPalette) {
                    dst[x] = static_cast<uint8_t>(RedOf(c));
                } else {
                    dst[3 * x] = static_cast<uint8_t>(RedOf(c));
                    dst[3 * x + 1] = static_cast<uint8_t>(GreenOf(c));
                    dst[3 * x + 2] = static_cast<uint8_t>(BlueOf(c));
                }
            }
            JSAMPROW row = s.rowBuffer.data();
            jpeg_write_scanlines(&s.cinfo, &row, 1);
        }
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

struct FrameState
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
};

bool RunReadSize(FrameState &s, const uint8_t *data, size_t size, int &width, int &height)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    width = static_cast<int>(s.cinfo.image_width);
    height = static_cast<int>(s.cinfo.image_height);
    return width > 0 && height > 0;
}

bool RunFrameDecode(
    FrameState &s, const uint8_t *data, size_t size, int denom, int64_t maxPixels, const RowTarget &target)
{
    if (setjmp(s.err.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&s.cinfo, TRUE) != JPEG_HEADER_OK
        || static_cast<int64_t>(s.cinfo.image_width) * s.cinfo.image_height > maxPixels)
        return false;
    s.cinfo.out_color_space = JCS_RGB;
    s.cinfo.scale_num = 1;
    s.cinfo.scale_denom = static_cast<unsigned>(denom);
    s.cinfo.dct_method = JDCT_ISLOW;
    // Frames without Huffman tables need nothing here: libjpeg-turbo falls back to the
    // standard tables, which is what such cameras encode with.
    jpeg_start_decompress(&s.cinfo);
    if (s.cinfo.output_components != 3)
        return false;
    size_t stride = 0;
    uint8_t *first = target(static_cast<int>(s.cinfo.output_width), static_cast<int>(s.cinfo.output_height), stride);
    if (!first)
        return false;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        JSAMPROW row = first + static_cast<size_t>(s.cinfo.output_scanline) * stride;
        jpeg_read_scanlines(&s.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

// A large picture is decoded by two decoders at once, each into its own rows of one
// picture. The lower decoder skips the rows above its share, which costs it only the
// reading of their coded data (no transform, no colour conversion), so the upper one
// takes the larger share: both finish at about the same time. Each decoder gives the
// rows a decoder of the whole picture gives. Only sound single-scan files are shared,
// and only when neither decoder meets anything to warn about; any other file, and a
// shared decode that meets something, is decoded again on one thread as before, so
// damaged files read exactly as they always did.
constexpr int64_t kSharedDecodePixels = 1'000'000;
constexpr int kUpperShareInTenths = 6;

// What the header says, enough to decide on sharing and to lay out the picture.
struct Layout
{
    int width = 0;
    int height = 0;
    bool grey = false; // a one-component file
    bool shareable = false; // single-scan, grey or colour (not CMYK)
    int dpiX = kDefaultDpi;
    int dpiY = kDefaultDpi;
};

// Reads the header as RunReadSize does; what follows only looks at what it read, so no
// libjpeg error can jump from here.
bool RunReadLayout(FrameState &s, const uint8_t *data, size_t size, Layout &layout)
{
    if (!RunReadSize(s, data, size, layout.width, layout.height))
        return false;
    layout.grey = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    const bool colour = s.cinfo.jpeg_color_space == JCS_YCbCr || s.cinfo.jpeg_color_space == JCS_RGB;
    layout.shareable = (layout.grey || colour) && !jpeg_has_multiple_scans(&s.cinfo);
    if (s.cinfo.saw_JFIF_marker) {
        layout.dpiX = DpiFromDensity(s.cinfo.density_unit, s.cinfo.X_density);
        layout.dpiY = DpiFromDensity(s.cinfo.density_unit, s.cinfo.Y_density);
    }
    return s.cinfo.num_components == (layout.grey ? 1 : 3);
}

struct ShareState
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    std::vector<uint8_t> rgbRows; // a band of decoded colour rows on the way to grey
    bool ok = false;
};

// Rows first .. last - 1 of the picture, into its rows of `image`; the rows above are
// skipped. True only if nothing went wrong and nothing was warned about.
bool RunDecodeShare(ShareState &s, const uint8_t *data, size_t size, PixelBuffer &image, int first, int last)
{
    if (setjmp(s.err.jump))
        return false;
    if (!StartDecompress(s.cinfo, s.progress, data, size))
        return false;
    const bool greyFile = s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
    s.cinfo.out_color_space = greyFile ? JCS_GRAYSCALE : JCS_EXT_RGB;
    jpeg_start_decompress(&s.cinfo);
    const bool toGrey = !greyFile && image.Format() == PixelFormat::Grey8;
    if (static_cast<int>(s.cinfo.output_width) != image.Width()
        || static_cast<int>(s.cinfo.output_height) != image.Height()
        || s.cinfo.output_components != (greyFile ? 1 : 3) || (greyFile && image.Format() != PixelFormat::Grey8))
        return false;
    if (first > 0 && jpeg_skip_scanlines(&s.cinfo, static_cast<JDIMENSION>(first)) != static_cast<JDIMENSION>(first))
        return false;
    constexpr int kBand = 16;
    const int width = image.Width();
    const size_t rgbStride = static_cast<size_t>(width) * 3;
    if (toGrey)
        s.rgbRows.resize(rgbStride * kBand);
    while (static_cast<int>(s.cinfo.output_scanline) < last) {
        const int y = static_cast<int>(s.cinfo.output_scanline);
        JSAMPROW rows[kBand];
        const int count = std::min(kBand, last - y);
        for (int i = 0; i < count; ++i)
            rows[i] = toGrey ? s.rgbRows.data() + rgbStride * static_cast<size_t>(i) : image.Row(y + i);
        const int read = static_cast<int>(jpeg_read_scanlines(&s.cinfo, rows, static_cast<JDIMENSION>(count)));
        if (read <= 0)
            return false;
        if (toGrey)
            for (int i = 0; i < read; ++i)
                GreyRowFromRgb(rows[i], image.Row(y + i), width);
    }
    // The lower share reads on to the end marker, as a decode of the whole picture does:
    // whatever that meets, it meets too.
    if (last == image.Height())
        jpeg_finish_decompress(&s.cinfo);
    return s.cinfo.err->num_warnings == 0 && !s.err.prematureEnd;
}

void DecodeShare(ShareState &s, const uint8_t *data, size_t size, PixelBuffer &image, int first, int last)
{
    InstallErrorManager(s.err, reinterpret_cast<j_common_ptr>(&s.cinfo));
    try {
        s.ok = RunDecodeShare(s, data, size, image, first, last);
    } catch (const std::bad_alloc &) {
        s.ok = false;
    }
    jpeg_destroy_decompress(&s.cinfo);
}

// The shared decode; false when the file is not for sharing or the decoders met
// anything, the caller then decoding it on one thread.
bool DecodeShared(const uint8_t *data, size_t size, PixelBuffer &out, bool grey)
{
    Layout layout;
    FrameState header {};
    InstallErrorManager(header.err, reinterpret_cast<j_common_ptr>(&header.cinfo));
    const bool read = RunReadLayout(header, data, size, layout);
    jpeg_destroy_decompress(&header.cinfo);
    if (!read || !layout.shareable || int64_t(layout.width) * layout.height < kSharedDecodePixels
        || !DimensionsAllowed(layout.width, layout.height))
        return false;
    PixelBuffer image = PixelBuffer::Allocate(
        layout.width, layout.height, grey || layout.grey ? PixelFormat::Grey8 : PixelFormat::Rgb888);
    if (image.IsNull())
        return false;
    // The lower share starts on a whole band of 16 rows, which any file's blocks fit.
    const int split = layout.height * kUpperShareInTenths / 10 / 16 * 16;
    ShareState upper {}, lower {};
    try {
        std::thread other([share = &lower, data, size, target = &image, split, height = layout.height] {
            DecodeShare(*share, data, size, *target, split, height);
        });
        DecodeShare(upper, data, size, image, 0, split);
        other.join();
    } catch (const std::system_error &) {
        return false; // no thread to be had
    }
    if (!upper.ok || !lower.ok)
        return false;
    out = std::move(image);
    out.dpiX = layout.dpiX;
    out.dpiY = layout.dpiY;
    return true;
}

} // namespace

namespace {

bool Decode(const uint8_t *data, size_t size, PixelBuffer &out, bool grey, int threads)
{
    out = PixelBuffer();
    if (!data || size == 0)
        return false;
    if (threads >= 2 && DecodeShared(data, size, out, grey))
        return true;
    DecodeState s {};
    s.greyWanted = grey;
    InstallErrorManager(s.err, reinterpret_cast<j_common_ptr>(&s.cinfo));
    const bool ok = RunDecode(s, data, size);
    jpeg_destroy_decompress(&s.cinfo);
    if (!ok)
        return false;
    out = std::move(s.image);
    out.dpiX = s.dpiX;
    out.dpiY = s.dpiY;
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t *data, size_t size, PixelBuffer &out, int threads)
{
    return Decode(data, size, out, false, threads);
}

bool DecodeJpegGrey(const uint8_t *data, size_t size, PixelBuffer &out, int threads)
{
    return Decode(data, size, out, true, threads);
}

bool ReadJpegSize(const uint8_t *data, size_t size, int &width, int &height)
{
    width = height = 0;
    if (!data || size < 4)
        return false;
    FrameState s {};
    InstallErrorManager(s.err, reinterpret_cast<j_common_ptr>(&s.cinfo));
    const bool ok = RunReadSize(s, data, size, width, height);
    jpeg_destroy_decompress(&s.cinfo);
    return ok;
}

bool DecodeJpegRgbScaled(const uint8_t *data, size_t size, int denom, int64_t maxPixels, const RowTarget &target)
{
    if (!data || size < 4 || (denom != 1 && denom != 2 && denom != 4 && denom != 8))
        return false;
    FrameState s {};
    InstallErrorManager(s.err, reinterpret_cast<j_common_ptr>(&s.cinfo));
    const bool ok = RunFrameDecode(s, data, size, denom, maxPixels, target);
    jpeg_destroy_decompress(&s.cinfo);
    return ok;
}

bool EncodeJpeg(const PixelView &image, int dpiX, int dpiY, int quality, const ByteSink &sink)
{
    if (image.IsNull())
        return false;

    EncodeState s {};
    RowSource rowSource = RowSource::Direct;
    try {
        if (image.format == PixelFormat::Indexed8) {
            s.palette.assign(image.colours, image.colours + image.colourCount);
            rowSource = IsGreyColourTable(image.colours, image.colourCount) ? RowSource::GreyPalette
                                                                            : RowSource::ColourPalette;
            s.rowBuffer.resize(static_cast<size_t>(image.width) * 3);
        } else {
            s.rows.resize(static_cast<size_t>(image.height));
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    s.dest.sink = &sink;
    s.dest.pub.init_destination = InitDestination;
    s.dest.pub.empty_output_buffer = EmptyOutputBuffer;
    s.dest.pub.term_destination = TermDestination;
    InstallErrorManager(s.err, reinterpret_cast<j_common_ptr>(&s.cinfo));
    const bool ok = RunEncode(s, image, dpiX, dpiY, std::clamp(quality, 1, 100), rowSource);
    jpeg_destroy_compress(&s.cinfo);
    return ok;
}

bool EncodeJpeg(const PixelView &image, int dpiX, int dpiY, int quality, std::vector<uint8_t> &out)
{
    out.clear();
    if (image.IsNull())
        return false;
    // Room for a typical file up front, so that the buffer rarely has to move.
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    try {
        out.reserve(
            std::max<size_t>(65536, pixels * (BytesPerPixel(image.format) > 1 ? 3 : 1) / (quality > 90 ? 2 : 4)));
    } catch (const std::bad_alloc &) {
        return false;
    }
    // Never lets an exception reach libjpeg's frames; a failed append fails the encode.
    const ByteSink append = [&out](const uint8_t *data, size_t size) {
        try {
            out.insert(out.end(), data, data + size);
        } catch (const std::bad_alloc &) {
            return false;
        }
        return true;
    };
    const bool ok = EncodeJpeg(image, dpiX, dpiY, quality, append);
    if (!ok)
        out.clear();
    return ok;
}

} // namespace core
