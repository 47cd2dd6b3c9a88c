/*
 * Finds the Tesseract data on this machine and turns a language choice into the codes that can
 * really be used. A key gives a '+'-joined code list, which is filtered by the data files present
 * in the folder and joined again for the recogniser. Nothing is cached, so each call sees the disk
 * as it is at that moment. Failures show as empty results or false.
 */
#include "OcrLanguages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const std::string &path)
{
    struct stat st
    {
    };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string &path)
{
    struct stat st
    {
    };
    // An empty file counts as missing, so a zero-byte leftover is not offered to Tesseract as a
    // language.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::optional<OcrLanguage> FindOcrLanguage(std::string_view key)
{
    for (const OcrLanguage &language : kOcrLanguages) {
        if (language.key == key)
            return language;
    }
    return std::nullopt;
}

std::string TessdataFolder()
{
    // A variable that is unset or names no existing folder falls through to the system folders.
    if (const char *prefix = std::getenv("TESSDATA_PREFIX"); prefix && IsFolder(prefix))
        return WithSlash(prefix);
    // Debian's libtesseract 5 looks in the first; the others are where other
    // builds and older releases keep their data.
    static constexpr const char *kSystemFolders[] = {
        "/usr/share/tesseract-ocr/5/tessdata",
        "/usr/share/tesseract-ocr/4.00/tessdata",
        "/usr/local/share/tessdata",
        "/usr/share/tessdata",
    };
    for (const char *folder : kSystemFolders) {
        if (IsFolder(folder))
            return WithSlash(folder);
    }
    return {};
}

std::vector<std::string> InstalledTesseractLanguages(const std::string &folder, std::string_view codes)
{
    std::vector<std::string> installed;
    if (folder.empty())
        return installed;
    while (!codes.empty()) {
        const size_t plus = codes.find('+');
        // With the last code, plus is npos and substr takes all that is left. "chi_sim+eng" gives
        // "chi_sim", then "eng"; empty pieces are skipped.
        const std::string code(codes.substr(0, plus));
        codes = plus == std::string_view::npos ? std::string_view {} : codes.substr(plus + 1);
        if (!code.empty() && IsFile(WithSlash(folder) + code + ".traineddata"))
            installed.push_back(code);
    }
    return installed;
}

bool LooksLikeTrainedData(const std::string &path)
{
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the S_ISREG check below
    // then rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool looks = false;
    // Trained data of Tesseract 3 to 5 has at most a few dozen parts.
    constexpr int32_t kMostParts = 64;
    unsigned char table[4 + 8 * kMostParts];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const ssize_t got = ::pread(fd, table, sizeof table, 0);
        int32_t parts = 0;
        // A failed or very short read leaves parts at 0, which the range check refuses.
        if (got >= 4)
            std::memcpy(&parts, table, 4); // little-endian, as Tesseract writes it on every machine we run on
        // The range check comes first and keeps the loop inside the buffer. For 17 parts, at least
        // 4 + 8 * 17 = 140 bytes must have been read.
        if (parts > 0 && parts <= kMostParts && got >= 4 + 8 * parts) {
            bool anyUsed = false;
            looks = true;
            for (int32_t i = 0; i < parts && looks; ++i) {
                int64_t offset = 0;
                std::memcpy(&offset, table + 4 + 8 * i, 8);
                if (offset == -1)
                    continue;
                anyUsed = true;
                // A part cannot start inside the table or at or past the file's end: with 17
                // parts, offset 139 fails and 140 passes if the file is longer. The first bad
                // offset ends the loop.
                looks = offset >= 4 + 8 * parts && offset < st.st_size;
            }
            looks = looks && anyUsed;
        }
    }
    ::close(fd);
    return looks;
}

// An empty list gives an empty string, which OcrRecognizer::Start refuses.
std::string JoinTesseractLanguages(const std::vector<std::string> &codes)
{
    std::string joined;
    for (const std::string &code : codes) {
        if (!joined.empty())
            joined += '+';
        joined += code;
    }
    return joined;
}
