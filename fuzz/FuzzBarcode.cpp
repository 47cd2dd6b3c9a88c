// libFuzzer entry for the barcode library's readers: each input is a picture file
// (any of the four formats), decoded, turned grey and read by every reader as the
// library reads it, then cut black and white at half-grey, as a later decoding pass
// hands it over, and read again. Built with TERVIO_FUZZ_REPLAY it is a plain program
// that reads the picture files named on its command line (a folder: every file in
// it), so that a sanitizer build replays a corpus without libFuzzer.
#include "AztecReader.h"
#include "CheckedLinearReader.h"
#include "LinearCodeReader.h"
#include "MatrixCodeReader.h"

#include "core/CodecSupport.h"
#include "core/PictureCodec.h"
#include "core/PixelConversion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#ifdef TERVIO_FUZZ_REPLAY
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#endif

namespace {

void ReadEveryWay(const GreyView &view)
{
    const std::vector<FoundCode> zbar = LinearCodeReader::Read(view);
    CheckedLinearReader::Read(view, zbar);
    MatrixCodeReader::Read(view);
    AztecReader::Read(view);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Smaller than the program's limits so that each input stays cheap.
    core::DecodeLimits limits;
    limits.maxPixels = 4'000'000;
    limits.maxMemory = 256 << 20;
    core::SetDecodeLimits(limits);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    core::PixelBuffer picture;
    if (!core::DecodePicture(data, size, core::ImageType::None, picture))
        return 0;
    core::PixelBuffer grey = core::ConvertToGrey(picture.View());
    if (grey.IsNull())
        return 0;
    const GreyView view {grey.Row(0), grey.Width(), grey.Height(), int(grey.Stride())};
    ReadEveryWay(view);
    for (int y = 0; y < grey.Height(); ++y) {
        uint8_t *row = grey.Row(y);
        for (int x = 0; x < grey.Width(); ++x)
            row[x] = row[x] > 127 ? 255 : 0;
    }
    ReadEveryWay(view);
    return 0;
}

#ifdef TERVIO_FUZZ_REPLAY
int main(int argc, char **argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(path, error)) {
            for (const auto &entry : std::filesystem::directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(path, error)) {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> data {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::printf("%s\n", file.c_str());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    std::printf("%zu files read\n", files.size());
    return 0;
}
#endif
