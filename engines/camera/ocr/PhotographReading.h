#pragma once

#include "OcrRecognizer.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace core {
class PixelBuffer;
}

// Reads the text of a picture the way the program and its command line read every
// picture: a page photographed on a desk (curved towards a book's spine, turned, lit
// unevenly) is found and laid flat first, and an open book is read left page, then
// right page; a scan or an already cropped page is read as it is. A page lying sideways
// or upside down in the picture (PageOrientation) is read turned upright. Words come back
// with their boxes in the picture as given, over the ink they were read from.
// Same threading as OcrRecognizer::Recognize.
std::optional<std::string> RecognizePicture(OcrRecognizer &recognizer, const core::PixelBuffer &picture,
    const std::atomic<bool> &cancel, std::vector<OcrWord> *words = nullptr);
