/*
 * Reads, decodes and encodes JPEG pictures in memory through libjpeg, turning the library's fatal
 * errors into a false result. Each call has its own codec state on the stack and shares nothing
 * with other calls. The public methods check the arguments and install the error handlers, then
 * the work runs under a setjmp that OnError jumps back to. Warnings are swallowed, so a damaged
 * frame that libjpeg can patch up still counts as decoded.
 */
#include "JpegCodec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// `base` must stay the first member: libjpeg hands back a pointer to it, which OnError casts to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg requires that error_exit never returns. The jump is valid only while the function that
// called setjmp is still running, so each function using the library arms its own.
void OnError(j_common_ptr info)
{
    longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Warnings (a truncated frame, a missing marker) are not worth a log line per frame.
void OnMessage(j_common_ptr, int) {}

void Quiet(j_common_ptr) {}

// The decoder state lives outside the setjmp function so that no C++ object with a
// destructor is skipped by longjmp.
struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager error;
};

// Must run before jpeg_create_decompress, which already reports its errors through `info.err`.
bool Setup(Decoder &d)
{
    d.info.err = jpeg_std_error(&d.error.base);
    d.error.base.error_exit = OnError;
    d.error.base.emit_message = OnMessage;
    d.error.base.output_message = Quiet;
    return true;
}

} // namespace

bool JpegCodec::ReadSize(const uint8_t *data, size_t size, int &width, int &height)
{
    width = height = 0;
    if (!data || size < 4)
        return false;
    Decoder d;
    Setup(d);
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    // Set only after the header has been read, so every failure before this leaves both at 0.
    width = int(d.info.image_width);
    height = int(d.info.image_height);
    jpeg_destroy_decompress(&d.info);
    return width > 0 && height > 0;
}

static bool DecodeInto(Decoder &d, const uint8_t *data, size_t size, int denom, cv::Mat &rgb)
{
    if (setjmp(d.error.jump)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    // Checked before any pixel memory is allocated, and in 64 bits so the product cannot wrap. The
    // stored size counts, not the scaled one: 10000 x 8000 is refused even at denominator 8.
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK ||
        int64_t(d.info.image_width) * d.info.image_height > JpegCodec::kMaxPixels) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    // The output settings must come after the header, which resets them to defaults, and before
    // the start, which fixes the output size from them.
    d.info.out_color_space = JCS_RGB;
    d.info.scale_num = 1;
    d.info.scale_denom = unsigned(denom);
    d.info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&d.info);
    // The rows below are written as three bytes per pixel, so any other layout would not fit the
    // matrix.
    if (d.info.output_components != 3) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    rgb.create(int(d.info.output_height), int(d.info.output_width), CV_8UC3);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = rgb.ptr<uint8_t>(int(d.info.output_scanline));
        // Advances output_scanline, which both picks the next row and ends the loop.
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    jpeg_destroy_decompress(&d.info);
    return true;
}

bool JpegCodec::Decode(const uint8_t *data, size_t size, int denom, cv::Mat &rgb)
{
    if (!data || size < 4 || (denom != 1 && denom != 2 && denom != 4 && denom != 8))
        return false;
    Decoder d;
    Setup(d);
    cv::Mat out;
    if (!DecodeInto(d, data, size, denom, out))
        return false;
    // Reached only on success, so a failed decode leaves the caller's matrix alone.
    rgb = out;
    return true;
}

namespace {
// The null buffer makes jpeg_mem_dest allocate one itself.
struct Encoder {
    jpeg_compress_struct info;
    ErrorManager error;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
};

bool EncodeInto(Encoder &e, const cv::Mat &pixels, int quality)
{
    if (setjmp(e.error.jump)) {
        jpeg_destroy_compress(&e.info);
        return false;
    }
    jpeg_create_compress(&e.info);
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = JDIMENSION(pixels.cols);
    e.info.image_height = JDIMENSION(pixels.rows);
    e.info.input_components = pixels.channels();
    e.info.in_color_space = pixels.channels() == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Chooses the file's colour space and sampling from in_color_space, so that must be set first;
    // it also resets the quality, so the quality comes after.
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        // libjpeg's row type is not const, but compression only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(pixels.ptr<uint8_t>(int(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    // Writes out the last bytes and stores the final buffer and size, which the caller needs for
    // its copy.
    jpeg_finish_compress(&e.info);
    jpeg_destroy_compress(&e.info);
    return true;
}
} // namespace

bool JpegCodec::Encode(const cv::Mat &pixels, int quality, std::vector<uint8_t> &out)
{
    if (pixels.empty() || pixels.depth() != CV_8U || (pixels.channels() != 3 && pixels.channels() != 1))
        return false;
    Encoder e;
    e.info.err = jpeg_std_error(&e.error.base);
    e.error.base.error_exit = OnError;
    e.error.base.emit_message = OnMessage;
    e.error.base.output_message = Quiet;
    // Quality is clamped to 1 to 100: 0 becomes 1 and 150 becomes 100.
    const bool ok = EncodeInto(e, pixels, quality < 1 ? 1 : (quality > 100 ? 100 : quality));
    if (ok)
        out.assign(e.buffer, e.buffer + e.size);
    free(e.buffer);
    return ok;
}
