#include "core/PictureHeader.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <vector>

namespace {

QByteArray Be16(int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); }
QByteArray Le16(int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); }
QByteArray Le32(uint32_t v) { return Le16(int(v & 0xFFFF)) + Le16(int(v >> 16)); }
QByteArray Be32(uint32_t v) { return Be16(int(v >> 16)) + Be16(int(v & 0xFFFF)); }

QByteArray Segment(int marker, const QByteArray &body)
{
    return QByteArray("\xFF") + char(marker) + Be16(int(body.size()) + 2) + body;
}

QByteArray Jpeg(int sof, int precision, int height, int width, int components, bool adobe = false, bool fill = false)
{
    QByteArray frame = QByteArray(1, char(precision)) + Be16(height) + Be16(width) + char(components);
    for (int c = 0; c < components; ++c)
        frame += QByteArray("\x01\x11\x00", 3);
    QByteArray data("\xFF\xD8");
    data += Segment(0xE0, QByteArray("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14));
    if (adobe)
        data += Segment(0xEE, QByteArray("Adobe\0\x64\0\0\0\0\x02", 12));
    if (fill)
        data += "\xFF\xFF";
    data += Segment(sof, frame);
    data += Segment(0xDA, QByteArray(8, '\0'));
    return data;
}

QByteArray Png(uint32_t width, uint32_t height)
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(width) + Be32(height) + QByteArray("\x08\x02\0\0\0", 5)
           + Be32(0);
}

QByteArray Bmp(int32_t width, int32_t height)
{
    return QByteArray("BM") + Le32(0) + Le32(0) + Le32(54) + Le32(40) + Le32(uint32_t(width)) + Le32(uint32_t(height))
           + Le16(1) + Le16(24);
}

QByteArray TiffLe(int width, int height)
{
    QByteArray data = QByteArray("II*\0", 4) + Le32(8) + Le16(2);
    data += Le16(256) + Le16(3) + Le32(1) + Le16(width) + Le16(0);
    data += Le16(257) + Le16(4) + Le32(1) + Le32(uint32_t(height));
    return data + Le32(0);
}

QByteArray TiffBe(int width, int height)
{
    QByteArray data = QByteArray("MM\0*", 4) + Be32(8) + Be16(2);
    data += Be16(257) + Be16(3) + Be32(1) + Be16(height) + Be16(0);
    data += Be16(256) + Be16(4) + Be32(1) + Be32(uint32_t(width));
    return data + Be32(0);
}

TEST(PictureHeader, ParsesTheHeadersItCanAndRefusesTheRest)
{
    struct Row
    {
        const char *name;
        QByteArray data;
        int hint;
        std::optional<std::vector<int>> expected;   // type, width, height, components
    };
    const std::vector<Row> rows = {
        {"baseline JPEG", Jpeg(0xC0, 8, 3508, 2480, 3), 3, std::vector<int>{3, 2480, 3508, 3}},
        {"progressive grey JPEG", Jpeg(0xC2, 8, 48, 64, 1), 3, std::vector<int>{3, 64, 48, 1}},
        {"CMYK JPEG with fill bytes", Jpeg(0xC1, 8, 10, 20, 4, true, true), 3, std::vector<int>{3, 20, 10, 4}},
        {"12-bit JPEG", Jpeg(0xC1, 12, 10, 20, 3), 3, std::nullopt},
        {"lossless JPEG", Jpeg(0xC3, 8, 10, 20, 3), 3, std::nullopt},
        {"JPEG of height 0", Jpeg(0xC0, 8, 0, 20, 3), 3, std::nullopt},
        {"JPEG with 2 components", Jpeg(0xC0, 8, 10, 20, 2), 3, std::nullopt},
        {"JPEG cut before its frame", Jpeg(0xC0, 8, 10, 20, 3).left(25), 3, std::nullopt},
        {"PNG", Png(640, 480), 4, std::vector<int>{4, 640, 480, 0}},
        {"PNG named .jpg", Png(30, 20), 3, std::vector<int>{4, 30, 20, 0}},
        {"PNG too wide", Png(0x80000000u, 20), 4, std::nullopt},
        {"PNG cut short", Png(30, 20).left(20), 4, std::nullopt},
        {"BMP", Bmp(33, 17), 1, std::vector<int>{1, 33, 17, 0}},
        {"BMP top-down", Bmp(33, -17), 1, std::vector<int>{1, 33, 17, 0}},
        {"BMP of width 0", Bmp(0, 17), 1, std::nullopt},
        {"TIFF little-endian", TiffLe(300, 200), 6, std::vector<int>{6, 300, 200, 0}},
        {"TIFF big-endian", TiffBe(70000, 5), 6, std::vector<int>{6, 70000, 5, 0}},
        {"TIFF without a height", TiffLe(300, 200).left(30) + Le32(0), 6, std::nullopt},
        {"text", QByteArray("hello, world"), 3, std::nullopt},
        {"nothing", QByteArray(), 0, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto header = core::PictureHeader::Parse(reinterpret_cast<const unsigned char *>(row.data.constData()),
                                                 size_t(row.data.size()), static_cast<core::ImageType>(row.hint));
        ASSERT_EQ(header.has_value(), row.expected.has_value());
        if (header) {
            EXPECT_EQ((std::vector<int>{static_cast<int>(header->type), header->width, header->height, header->components}), *row.expected);
        }
    }
    const QByteArray adobe = Jpeg(0xC0, 8, 10, 20, 4, true);
    EXPECT_TRUE(core::PictureHeader::Parse(reinterpret_cast<const unsigned char *>(adobe.constData()), size_t(adobe.size()), core::ImageType::Jpeg)->adobeMarker);
}

} // namespace
