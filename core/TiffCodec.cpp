#include "core/TiffCodec.h"

#include "core/TiffModuleAbi.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <string>

// The codec itself is in libTervioTiff.so beside the program (or beside the run-time
// library this code is linked into), loaded by the first TIFF and kept for the rest of
// the run: libtiff with its compression libraries is then not mapped while the program
// starts. A module that is missing or of another build fails every TIFF with a reason
// in the codec log.
namespace core {

namespace {

// The folder of the program or library holding this code, with a closing slash.
std::string OwnFolder()
{
    Dl_info info{};
    link_map *map = nullptr;
    if (!dladdr1(reinterpret_cast<const void *>(&DecodeTiff), &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP)
        || !map)
        return {};
    std::string path;
    if (map->l_name && map->l_name[0]) {
        path = map->l_name;
    } else { // the program itself
        char exe[PATH_MAX];
        const ssize_t length = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (length <= 0)
            return {};
        path.assign(exe, static_cast<size_t>(length));
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

TiffModule LoadTiffModule(const std::string &folder)
{
    TiffModule module;
    const std::string path = folder + TERVIO_TIFF_MODULE;
    void *handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *reason = ::dlerror();
        module.error = reason ? reason : path + ": cannot be loaded";
        return module;
    }
    const auto *abi = static_cast<const int *>(::dlsym(handle, TERVIO_TIFF_ABI_SYMBOL));
    if (!abi || *abi != TERVIO_TIFF_ABI) {
        module.error = path + " is of another build";
        return module; // left loaded: nothing of it is called
    }
    module.decode = reinterpret_cast<TervioTiffDecodeFn>(::dlsym(handle, TERVIO_TIFF_DECODE));
    module.encode = reinterpret_cast<TervioTiffEncodeFn>(::dlsym(handle, TERVIO_TIFF_ENCODE));
    if (!module.decode || !module.encode) {
        module.decode = nullptr;
        module.encode = nullptr;
        module.error = path + " lacks the TIFF codec";
    }
    return module;
}

namespace {

const TiffModule &Module()
{
    static const TiffModule module = LoadTiffModule(OwnFolder());
    if (!module.error.empty())
        CodecLog("TIFF: %s", module.error.c_str());
    return module;
}

TervioTiffCaller Caller()
{
    return TervioTiffCaller{CurrentDecodeLimits(), CurrentCodecLog()};
}

} // namespace

bool DecodeTiff(const uint8_t *data, size_t size, PixelBuffer &out)
{
    out = PixelBuffer();
    const TiffModule &module = Module();
    if (!module.decode)
        return false;
    const TervioTiffCaller caller = Caller();
    return module.decode(&caller, data, size, &out);
}

bool EncodeTiff(const PixelView &image, int dpiX, int dpiY, std::vector<uint8_t> &out, TiffCompression compression)
{
    out.clear();
    const TiffModule &module = Module();
    if (!module.encode)
        return false;
    const TervioTiffCaller caller = Caller();
    return module.encode(&caller, &image, dpiX, dpiY, &out, static_cast<int>(compression));
}

} // namespace core
