#pragma once

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

// The reference of the picture benchmarks: libjpeg-turbo alone decoding a JPEG file to
// RGB rows in one buffer. Its size comes back in width and height.
inline bool PlainJpegDecode(const QByteArray &path, int &width, int &height)
{
    FILE *file = std::fopen(path.constData(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = int(cinfo.output_width);
    height = int(cinfo.output_height);
    const size_t stride = size_t(width) * 3;
    auto *pixels = static_cast<uint8_t *>(std::malloc(stride * size_t(height)));
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = pixels + stride * size_t(y);
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows.data() + cinfo.output_scanline, cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    volatile uint8_t keep = pixels[stride * size_t(height / 2)];
    (void)keep;
    std::free(pixels);
    return true;
}
