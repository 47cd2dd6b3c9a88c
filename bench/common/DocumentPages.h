#pragma once

#include "imagekit/Picture.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// A 300-DPI A4 page that compresses like a scanned document: paper grain and lines of
// "text". The seed varies the text.
inline imagekit::Picture DocumentPage(int seed)
{
    constexpr int kWidth = 2480, kHeight = 3508;
    imagekit::Picture page(kWidth, kHeight, 24);
    std::mt19937 random{uint32_t(seed)};
    for (int y = 0; y < kHeight; ++y) {
        uint8_t *row = page.ScanLine(y);
        const bool textLine = y > 300 && y < 3200 && (y / 60) % 2 == 0 && (y % 60) > 15;
        for (int x = 0; x < kWidth; ++x) {
            int value = 236 + int(random() % 12);
            if (textLine && x > 250 && x < 2230 && ((x / 23 + y / 60 + seed) % 7) < 4 && (x % 23) < 14)
                value = 30 + int(random() % 40);
            row[3 * x] = uint8_t(value);
            row[3 * x + 1] = uint8_t(value);
            row[3 * x + 2] = uint8_t(std::min(255, value + 4));
        }
    }
    page.SetDpi(300, 300);
    page.SetJpegQuality(85);
    return page;
}

// Writes pages page00.jpg, page01.jpg, ... into the folder; their paths, or none when
// one cannot be written.
inline std::vector<std::string> WriteDocumentPages(const QDir &folder, int count)
{
    std::vector<std::string> pictures;
    for (int i = 0; i < count; ++i) {
        const QString path = folder.filePath(QStringLiteral("page%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (!DocumentPage(i).Save(path, core::ImageType::Jpeg)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return {};
        }
        pictures.push_back(path.toStdString());
    }
    return pictures;
}
