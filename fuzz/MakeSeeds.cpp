// Writes the fuzzers' seed corpus: a few tiny files of each format, in the variants the
// decoders handle (depths, headers, compressions, progressive, CMYK, tiles, alpha).
//   fuzz_make_seeds <corpus folder>   ->  <folder>/{bmp,jpeg,png,tiff}/*
#include "imagekit/Picture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace {

// With 13 columns, rows at 1, 4, 8 or 24 bits per pixel do not end on a four-byte boundary, so BMP
// row padding comes into play; at 1 bit a row also ends inside a byte.
constexpr int kWidth = 13;
constexpr int kHeight = 9;

QString g_root;

void Write(const QString &format, const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(g_root + QLatin1Char('/') + format);
    QFile file(g_root + QLatin1Char('/') + format + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

// Pixel (x, y) of the seed picture, channel c of 4; smooth with one sharp edge.
uint8_t Sample(int x, int y, int c)
{
    // Within the picture the values stay in a byte: x * 19 reaches 228, y * 28 reaches 224 and 64
    // + x * 10 reaches 184. Channel 2 jumps from 30 to 220 between x = 5 and x = 6, which is the
    // sharp edge. c must be 0 to 3.
    const int values[4] = {x * 19, y * 28, x < kWidth / 2 ? 30 : 220, 64 + x * 10};
    return uint8_t(values[c] & 0xff);
}

imagekit::Picture MakePicture(int bpp)
{
    imagekit::Picture picture(kWidth, kHeight, bpp);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t *p = picture.ScanLine(y);
            // 8 bits take channel 0 alone, 24 bits take three channels, and any other depth is
            // filled as 32-bit QRgb with channel 3 as alpha.
            if (bpp == 8)
                p[x] = Sample(x, y, 0);
            else if (bpp == 24)
                for (int c = 0; c < 3; ++c)
                    p[3 * x + c] = Sample(x, y, c);
            else
                reinterpret_cast<QRgb *>(p)[x]
                    = qRgba(Sample(x, y, 0), Sample(x, y, 1), Sample(x, y, 2), Sample(x, y, 3));
        }
    picture.SetDpi(300, 200);
    return picture;
}

imagekit::Picture MakeIndexed()
{
    QImage image(kWidth, kHeight, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Entry 3 alone is transparent. Pixels use (x + y) % 16, so (3, 0) is transparent and the
    // index wraps to 0 at x + y = 16.
    for (int i = 0; i < 16; ++i)
        table.append(qRgba(i * 16, 255 - i * 16, (i * 64) & 0xff, i == 3 ? 0 : 255));
    image.setColorTable(table);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, uint((x + y) % 16));
    return imagekit::Picture(image, 72, 72);
}

QByteArray Saved(const imagekit::Picture &picture, core::ImageType type)
{
    std::vector<uint8_t> out;
    if (!picture.SaveMemory(out, type)) {
        std::fprintf(stderr, "cannot encode type %d\n", type);
        std::exit(1);
    }
    return QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size()));
}

// ---- BMP: ours, plus hand-made headers for what our writer does not produce.

void Put(QByteArray &b, int at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Builds a BMP from a 14-byte file header, an info header of headerSize bytes, masks, palette and
// ready-made pixel data. A size of 12 means the core header, which has 2-byte dimensions, 3-byte
// palette entries and no place for compression, masks or a negative height, so those arguments are
// ignored then.
QByteArray Bmp(int headerSize, int bpp, uint32_t compression, bool topDown, const std::vector<uint32_t> &masks,
    int paletteEntries, const QByteArray &pixels)
{
    const bool core = headerSize == 12;
    // Only the 40-byte header is followed by separate masks; larger headers hold them inside. For
    // rgb565.bmp the pixels start at 14 + 40 + 12 = 66, for core8.bmp at 14 + 12 + 256 * 3 = 794.
    const int masksAfter = headerSize == 40 ? int(masks.size()) * 4 : 0;
    const int paletteOffset = 14 + headerSize + masksAfter;
    const int offset = paletteOffset + paletteEntries * (core ? 3 : 4);
    QByteArray b(offset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, uint32_t(offset + pixels.size()), 4);
    Put(b, 10, uint32_t(offset), 4);
    Put(b, 14, uint32_t(headerSize), 4);
    if (core) {
        Put(b, 18, kWidth, 2);
        Put(b, 20, kHeight, 2);
        Put(b, 22, 1, 2);
        Put(b, 24, uint32_t(bpp), 2);
    } else {
        Put(b, 18, kWidth, 4);
        // A negative height marks rows stored from the top down; -9 goes out as its two's
        // complement, F7 FF FF FF.
        Put(b, 22, uint32_t(topDown ? -kHeight : kHeight), 4);
        Put(b, 26, 1, 2);
        Put(b, 28, uint32_t(bpp), 2);
        Put(b, 30, compression, 4);
        Put(b, 34, uint32_t(pixels.size()), 4);
        Put(b, 38, 3780, 4);
        Put(b, 42, 3780, 4);
        Put(b, 46, uint32_t(paletteEntries), 4);
        // Offset 54 is right in both cases: it comes directly after a 40-byte header, and it is
        // where the mask fields lie inside a 124-byte one.
        for (size_t i = 0; i < masks.size(); ++i)
            Put(b, 54 + int(i) * 4, masks[i], 4);
    }
    for (int i = 0; i < paletteEntries; ++i) {
        const int at = paletteOffset + i * (core ? 3 : 4);
        b[at] = char(i * 17);
        b[at + 1] = char(255 - i * 17);
        b[at + 2] = char(i * 5);
    }
    return b + pixels;
}

QByteArray Rows(int bpp, const std::function<uint32_t(int, int)> &value)
{
    // Rounds the row up to a multiple of 4 bytes: 13 pixels at 16 bits are 26 bytes, and (208 +
    // 31) / 32 * 4 gives 28.
    const int rowBytes = ((kWidth * bpp + 31) / 32) * 4;
    QByteArray pixels;
    for (int y = 0; y < kHeight; ++y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t v = value(x, y);
            // Below 8 bits the leftmost pixel takes the high bits. At 4 bits, x = 0 shifts by 4
            // and x = 1 by 0, sharing byte 0. The value must fit the depth or it would spill into
            // its neighbour, which is why the callers mask with 1 or 15.
            if (bpp < 8)
                row[x * bpp / 8] = char(uchar(row[x * bpp / 8]) | (v << (8 - bpp - (x * bpp) % 8)));
            else
                Put(row, x * bpp / 8, v, bpp / 8);
        }
        pixels += row;
    }
    return pixels;
}

void MakeBmpSeeds()
{
    Write("bmp", "rgb24.bmp", Saved(MakePicture(24), core::ImageType::Bmp));
    Write("bmp", "grey8.bmp", Saved(MakePicture(8), core::ImageType::Bmp));
    Write("bmp", "palette8.bmp", Saved(MakeIndexed(), core::ImageType::Bmp));
    Write("bmp", "bits1.bmp", Bmp(40, 1, 0, false, {}, 2, Rows(1, [](int x, int y) { return (x + y) & 1; })));
    Write("bmp", "bits4-topdown.bmp", Bmp(40, 4, 0, true, {}, 16, Rows(4, [](int x, int y) { return (x * y) & 15; })));
    Write("bmp", "core8.bmp", Bmp(12, 8, 0, false, {}, 256, Rows(8, [](int x, int y) { return x * 9 + y; })));
    Write("bmp", "rgb555.bmp", Bmp(40, 16, 0, false, {}, 0, Rows(16, [](int x, int y) { return x * 997 + y * 31; })));
    Write("bmp", "rgb565.bmp",
        Bmp(40, 16, 3, false, {0xf800, 0x07e0, 0x001f}, 0, Rows(16, [](int x, int y) { return x * 2111 + y; })));
    Write("bmp", "argb-v5.bmp",
        Bmp(124, 32, 3, true, {0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000}, 0,
            Rows(32, [](int x, int y) { return uint32_t(x * 0x10203 + y * 0x3000000); })));
    Write("bmp", "bgrx32.bmp",
        Bmp(108, 32, 0, false, {}, 0, Rows(32, [](int x, int y) { return uint32_t(x * 0x10101 + y); })));
    // RLE8: per row a run, an absolute stretch and an end of line; a delta; the end.
    QByteArray rle8;
    for (int y = 0; y < kHeight; ++y) {
        // 0503 is five pixels of index 3, 0004 copies the next four indices, 0407 is four of index
        // 7: 5 + 4 + 4 = 13, a full row. Four literal bytes are an even count, so they need no
        // padding.
        rle8 += QByteArray::fromHex("0503") + QByteArray::fromHex("000401020304") + QByteArray::fromHex("0407");
        rle8 += QByteArray::fromHex("0000");
        // The delta moves the position two columns right and one row on.
        if (y == 4)
            rle8 += QByteArray::fromHex("00020201");
    }
    rle8 += QByteArray::fromHex("0001");
    Write("bmp", "rle8.bmp", Bmp(40, 8, 1, false, {}, 8, rle8));
    QByteArray rle4;
    // 0612 is six pixels alternating 1 and 2. 0005 copies five pixels from the nibbles 1 2 3 4 5,
    // with a spare nibble to fill the third byte and then a 00 byte to make the count even. That
    // is 11 of 13 pixels, so the line end comes before the row is full.
    for (int y = 0; y < kHeight; ++y)
        rle4 += QByteArray::fromHex("0612") + QByteArray::fromHex("0005123450") + QByteArray::fromHex("00")
            + QByteArray::fromHex("0000");
    rle4 += QByteArray::fromHex("0001");
    Write("bmp", "rle4.bmp", Bmp(40, 4, 2, false, {}, 16, rle4));
}

// ---- JPEG: ours, plus libjpeg-written variants.

struct JpegVariant
{
    const char *name;
    // Colour space of the input samples. JCS_CMYK input is stored as YCCK.
    J_COLOR_SPACE space;
    bool progressive;
    bool arithmetic;
    int restartRows;
    int densityUnit;
    bool adobe;
};

// Compresses the seed picture in memory with libjpeg. Errors go to the standard handler, which
// prints a message and ends the program, so no call here checks for failure.
QByteArray LibjpegFile(const JpegVariant &v)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = v.space == JCS_GRAYSCALE ? 1 : (v.space == JCS_CMYK ? 4 : 3);
    cinfo.in_color_space = v.space;
    // Needs in_color_space set beforehand and resets the parameters, so the variant's own choices
    // come after it.
    jpeg_set_defaults(&cinfo);
    if (v.space == JCS_CMYK) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
        // jpeg_set_colorspace sets this flag itself, so it has to be assigned afterwards.
        cinfo.write_Adobe_marker = v.adobe;
    }
    jpeg_set_quality(&cinfo, 80, TRUE);
    // The scan script depends on the number of components and the colour space, so it is made
    // after jpeg_set_colorspace.
    if (v.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = v.arithmetic;
    cinfo.restart_in_rows = v.restartRows;
    cinfo.density_unit = UINT8(v.densityUnit);
    cinfo.X_density = 118;
    cinfo.Y_density = 59;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(kWidth) * size_t(cinfo.input_components));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < cinfo.input_components; ++c)
                row[size_t(x * cinfo.input_components + c)] = Sample(x, int(cinfo.next_scanline), c);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer with malloc, and its address and size are final only
    // after jpeg_finish_compress. The bytes are copied before the buffer is freed.
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

void MakeJpegSeeds()
{
    Write("jpeg", "rgb.jpg", Saved(MakePicture(24), core::ImageType::Jpeg));
    Write("jpeg", "grey.jpg", Saved(MakePicture(8), core::ImageType::Jpeg));
    const JpegVariant variants[] = {
        {"progressive.jpg", JCS_RGB, true, false, 0, 1, false},
        {"progressive-grey.jpg", JCS_GRAYSCALE, true, false, 0, 0, false},
        {"arithmetic.jpg", JCS_RGB, false, true, 0, 2, false},
        {"restarts.jpg", JCS_RGB, false, false, 1, 1, false},
        {"ycck-adobe.jpg", JCS_CMYK, false, false, 0, 1, true},
        {"cmyk-progressive.jpg", JCS_CMYK, true, false, 0, 1, true},
    };
    for (const JpegVariant &v : variants)
        Write("jpeg", v.name, LibjpegFile(v));
}

// ---- PNG: ours, plus libpng-written depths and interlacing.

QByteArray LibpngFile(int colourType, int bitDepth, bool interlaced, bool transparency)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, bitDepth, colourType,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[16];
    png_byte alpha[16];
    for (int i = 0; i < 16; ++i) {
        palette[i] = png_color {png_byte(i * 16), png_byte(200 - i * 8), png_byte(i * 3)};
        alpha[i] = png_byte(i * 17);
    }
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // A 2-bit palette gets 4 entries and a 4-bit one 16. The limit of 4 bits keeps the count
        // within the arrays.
        png_set_PLTE(png, info, palette, 1 << std::min(bitDepth, 4));
        if (transparency)
            png_set_tRNS(png, info, alpha, 1 << std::min(bitDepth, 4), nullptr);
    } else if (transparency) {
        // The fields are index, red, green, blue, grey. In a grey picture the last one counts: in
        // grey4-trns.png column x = 3 is transparent, as 3 * 19 = 57 and 57 >> 4 is 3.
        png_color_16 colour {0, 19, 28, 30, 3};
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_set_pHYs(png, info, 3937, 3937, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    const int channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_byte> row(rowBytes);
    // Returns 7 for Adam7 and 1 otherwise. Every pass is given all the rows, and libpng picks the
    // pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < kHeight; ++y) {
            std::fill(row.begin(), row.end(), 0);
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < channels; ++c) {
                    // Keeps the high bits: 228 becomes 14 at 4 bits and 3 at 2 bits, so palette
                    // indices stay within the 16 or 4 entries set above.
                    const int value = Sample(x, y, c) >> (bitDepth < 8 ? 8 - bitDepth : 0);
                    const int sample = x * channels + c;
                    if (bitDepth == 16) {
                        row[size_t(sample) * 2] = png_byte(value);
                        row[size_t(sample) * 2 + 1] = png_byte(value * 7);
                    } else if (bitDepth == 8) {
                        row[size_t(sample)] = png_byte(value);
                    } else {
                        const int bit = sample * bitDepth;
                        row[size_t(bit / 8)] |= png_byte(value << (8 - bitDepth - bit % 8));
                    }
                }
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void MakePngSeeds()
{
    Write("png", "rgb.png", Saved(MakePicture(24), core::ImageType::Png));
    Write("png", "grey.png", Saved(MakePicture(8), core::ImageType::Png));
    Write("png", "rgba.png", Saved(MakePicture(32), core::ImageType::Png));
    Write("png", "palette.png", Saved(MakeIndexed(), core::ImageType::Png));
    Write("png", "grey1.png", LibpngFile(PNG_COLOR_TYPE_GRAY, 1, false, false));
    Write("png", "grey4-trns.png", LibpngFile(PNG_COLOR_TYPE_GRAY, 4, false, true));
    Write("png", "grey16-interlaced.png", LibpngFile(PNG_COLOR_TYPE_GRAY, 16, true, false));
    Write("png", "greyalpha.png", LibpngFile(PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false));
    Write("png", "rgb16-trns.png", LibpngFile(PNG_COLOR_TYPE_RGB, 16, false, true));
    Write("png", "rgba16-interlaced.png", LibpngFile(PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false));
    Write("png", "palette2-trns.png", LibpngFile(PNG_COLOR_TYPE_PALETTE, 2, false, true));
    Write("png", "palette4-interlaced.png", LibpngFile(PNG_COLOR_TYPE_PALETTE, 4, true, false));
}

// ---- TIFF: ours, plus libtiff-written variants.

struct TiffVariant
{
    const char *name;
    uint16_t bits;
    uint16_t samples;
    uint16_t photometric;
    uint16_t compression;
    bool tiled;
    bool alpha;
    // Mode for TIFFOpen: w writes, l asks for little-endian byte order, and b for big-endian, not
    // for binary.
    const char *mode;
};

// Writes the variant to a scratch file and returns its bytes. The file lies directly in the corpus
// folder, which must exist by then; the Write calls made earlier for other seeds create it. The
// check in main looks only into the format folders.
QByteArray LibtiffFile(const TiffVariant &v)
{
    const QString path = g_root + QStringLiteral("/.scratch.tif");
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), v.mode);
    if (!tif)
        std::exit(1);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, v.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, v.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, v.photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, v.compression);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 118.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 59.0f);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    // The quality tag belongs to the JPEG codec and is known only once the compression is set.
    if (v.compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 75);
    }
    if (v.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    std::vector<uint16_t> map(3 * 256);
    if (v.photometric == PHOTOMETRIC_PALETTE) {
        for (int i = 0; i < 256; ++i) {
            map[size_t(i)] = uint16_t(i * 257);
            map[size_t(256 + i)] = uint16_t((255 - i) * 257);
            map[size_t(512 + i)] = uint16_t((i * 7 % 256) * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    const size_t rowBytes = (size_t(kWidth) * v.bits * v.samples + 7) / 8;
    auto fillRow = [&](std::vector<uint8_t> &row, int y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < v.samples; ++c) {
                const int sample = x * v.samples + c;
                const uint8_t value = Sample(x, y, c);
                if (v.bits == 16) {
                    // Both bytes are equal, so the sample reads the same in either byte order: 57
                    // gives 0x3939.
                    row[size_t(sample) * 2] = value;
                    row[size_t(sample) * 2 + 1] = value;
                } else if (v.bits == 8) {
                    row[size_t(sample)] = value;
                } else {
                    const int bit = sample * v.bits;
                    // Keeps the top bits and puts the leftmost sample in the high bits. In the
                    // 1-bit picture columns 7 to 12 become 1, as 7 * 19 = 133 is the first value
                    // from 128 up.
                    row[size_t(bit / 8)] |= uint8_t((value >> (8 - v.bits)) << (8 - v.bits - bit % 8));
                }
            }
    };
    // One 16 by 16 tile covers the 13 by 9 picture. For RGB the tile is 768 bytes with rows of 48;
    // each 39-byte picture row is copied to the start of its tile row and the rest stays zero.
    if (v.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16u);
        std::vector<uint8_t> tile(size_t(TIFFTileSize(tif)), 0);
        const size_t tileRow = tile.size() / 16;
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < kHeight; ++y) {
            fillRow(row, y);
            std::copy(row.begin(), row.end(), tile.begin() + std::ptrdiff_t(size_t(y) * tileRow));
        }
        TIFFWriteTile(tif, tile.data(), 0, 0, 0, 0);
    } else {
        // JPEG strips hold whole 8-row blocks; the others get several strips.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(v.compression == COMPRESSION_JPEG ? 16 : 4));
        std::vector<uint8_t> row(rowBytes);
        for (int y = 0; y < kHeight; ++y) {
            fillRow(row, y);
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
    }
    // Closing writes the directory, so the file can be read back only after it.
    TIFFClose(tif);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    file.remove();
    return bytes;
}

void MakeTiffSeeds()
{
    Write("tiff", "rgb-lzw.tif", Saved(MakePicture(24), core::ImageType::Tiff));
    Write("tiff", "grey-lzw.tif", Saved(MakePicture(8), core::ImageType::Tiff));
    const TiffVariant variants[] = {
        {"rgb-none-be.tif", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, false, false, "wb"},
        {"rgb-deflate-tiled.tif", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, true, false, "wl"},
        {"rgba-packbits.tif", 8, 4, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, false, true, "wl"},
        {"grey16.tif", 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, false, false, "wl"},
        {"bilevel-g4.tif", 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, false, false, "wl"},
        {"grey4.tif", 4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, false, false, "wl"},
        {"palette8.tif", 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, false, false, "wl"},
        {"cmyk.tif", 8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_NONE, false, false, "wl"},
        {"rgb-jpeg.tif", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_JPEG, false, false, "wl"},
    };
    for (const TiffVariant &v : variants)
        Write("tiff", v.name, LibtiffFile(v));
}

} // namespace

// Makes the seeds, then loads each one again. The exit code is 2 for wrong usage, 1 when a seed
// cannot be made or does not load, else 0.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    g_root = QFile::decodeName(argv[1]);
    MakeBmpSeeds();
    MakeJpegSeeds();
    MakePngSeeds();
    MakeTiffSeeds();
    // Every seed must load, or it seeds nothing.
    int failures = 0;
    for (const char *format : {"bmp", "jpeg", "png", "tiff"}) {
        const QDir dir(g_root + QLatin1Char('/') + QLatin1String(format));
        // Goes by what is in the folder, so files left there by earlier runs are checked too.
        // Failures are counted rather than ending the loop, so one run names them all.
        for (const QString &name : dir.entryList(QDir::Files)) {
            imagekit::Picture picture;
            if (!picture.Load(dir.filePath(name))) {
                std::fprintf(stderr, "seed does not load: %s/%s\n", format, qPrintable(name));
                ++failures;
            }
        }
    }
    return failures ? 1 : 0;
}
