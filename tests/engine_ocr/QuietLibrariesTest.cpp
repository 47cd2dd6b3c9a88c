// Recognition leaves the process's standard error to the program: neither the image
// library under Tesseract nor Tesseract itself writes its own messages there.

#include "../barcode/StandardErrorOf.h"
#include "OcrLanguages.h"
#include "OcrRecognizer.h"

#include "core/PixelBuffer.h"

#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

TEST(QuietLibraries, ImageLibraryAndRecognitionMessagesNeverReachStandardError)
{
    OcrRecognizer recognizer;
    ASSERT_TRUE(recognizer.Start(TessdataFolder(), "eng"));
    // A grey page with a dark bar, at a resolution Tesseract calls invalid (it says so
    // when it may).
    core::PixelBuffer page = core::PixelBuffer::Allocate(300, 120, core::PixelFormat::Grey8);
    page.Fill(235);
    for (int y = 50; y < 70; ++y)
        std::memset(page.Row(y) + 40, 20, 200);
    page.dpiX = page.dpiY = 1;
    const std::atomic<bool> never {false};

    const std::string written = StandardErrorOf([&] {
        // What Leptonica says about a call it refuses ("Error in boxClipToRectangle: box
        // not defined"), as it says while Tesseract reads real photographs.
        EXPECT_EQ(boxClipToRectangle(nullptr, 10, 10), nullptr);
        EXPECT_EQ(pixClipRectangle(nullptr, nullptr, nullptr), nullptr);
        EXPECT_TRUE(recognizer.Recognize(page, never).has_value());
        // The program's own lines still go there.
        std::fputs("the program's own line\n", stderr);
    });
    EXPECT_EQ(written, "the program's own line\n");
}

} // namespace
