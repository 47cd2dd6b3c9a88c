#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The recognition languages the engine accepts: the program hands one of these keys
// to SetCurrentLOCRanguage, and the engine recognises with the Tesseract languages
// next to it. Order as the program's language list.
struct OcrLanguage
{
    std::string_view key; // as handed in by the program
    std::string_view tesseract; // Tesseract language codes joined by '+'
};

inline constexpr std::array<OcrLanguage, 12> kOcrLanguages {{
    {"ChinesePRC+English", "chi_sim+eng"},
    {"ChineseTaiwan+English", "chi_tra+eng"},
    {"English", "eng"},
    {"German", "deu"},
    {"Russian", "rus"},
    {"Spanish", "spa"},
    {"French", "fra"},
    {"Japanese+English", "jpn+eng"},
    {"Korean", "kor"},
    {"Greek", "ell"},
    {"Arabic", "ara"},
    {"Finnish", "fin"},
}};

// What a new engine recognises with.
inline constexpr std::string_view kDefaultOcrLanguageKey = "ChinesePRC+English";

// The table row of a key (exact, case-sensitive), or nothing for an unknown key.
std::optional<OcrLanguage> FindOcrLanguage(std::string_view key);

// The folder holding the *.traineddata files, with a trailing '/': TESSDATA_PREFIX
// when it names an existing folder (Tesseract's own rule), otherwise the first
// existing one of the usual system folders. Empty when there is none.
std::string TessdataFolder();

// The codes of a '+'-joined list whose data file is present in the folder, in order.
std::vector<std::string> InstalledTesseractLanguages(const std::string &folder, std::string_view codes);

// True when the file can be read and begins like Tesseract's trained data: a count of
// parts, then a table of that many offsets, each unused (-1) or inside the file, at
// least one used. Reads only the table.
bool LooksLikeTrainedData(const std::string &path);

// Joins codes with '+'.
std::string JoinTesseractLanguages(const std::vector<std::string> &codes);
