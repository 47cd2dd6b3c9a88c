#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class PixelBuffer;
}
namespace tesseract {
class TessBaseAPI;
}

// A recognised word and its box in the picture's pixels (right and bottom exclusive).
struct OcrWord
{
    int left = 0, top = 0, right = 0, bottom = 0;
    std::string text; // UTF-8
};

// Recognises pictures with one Tesseract instance, started for a list of languages
// and reused for every picture until another list is asked for. Recognition is
// Tesseract's page layout analysis and text recognition with the settings of the
// tesseract command (automatic page segmentation, the default engine mode), so the
// text equals what the command gives for the same picture and languages.
// Owned and used by one thread at a time (the engine's worker).
class OcrRecognizer
{
public:
    OcrRecognizer();
    ~OcrRecognizer();
    OcrRecognizer(const OcrRecognizer &) = delete;
    OcrRecognizer &operator=(const OcrRecognizer &) = delete;

    // Makes Tesseract ready for these languages ('+'-joined codes) from the data
    // folder; a no-op when it already is. False when Tesseract cannot start with them.
    bool Start(const std::string &folder, const std::string &languages);
    const std::string &Languages() const { return m_languages; }

    // The text of a picture, or nothing when cancel became true meanwhile (checked
    // by Tesseract after each word). Call Start first. A picture too large for
    // recognition is scaled down first (area averaging), its DPI with it.
    // With words given, they receive the recognised words in reading order, their boxes
    // in the picture's own pixels (a word takes the height of its line).
    std::optional<std::string> Recognize(const core::PixelBuffer &picture, const std::atomic<bool> &cancel,
                                         std::vector<OcrWord> *words = nullptr);
    // How sure Tesseract was of the words of the last Recognize: their mean confidence,
    // 0 to 100 (print read upright gives about 80, print upside down below 40); 0 when
    // it found none.
    int LastConfidence() const { return m_lastConfidence; }

    // True when the data of at least one language of the table is installed: a
    // readable file with the shape of Tesseract's trained data. Cheap enough for start-up
    // (no model is loaded); data that is damaged inside shows when recognising.
    static bool AnyLanguageInstalled();

private:
    void CollectWords(double factor, std::vector<OcrWord> &words);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::string m_folder;
    std::string m_languages; // what m_api runs with; empty when not started
    int m_lastConfidence = 0;
};
