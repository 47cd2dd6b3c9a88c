// A stand-in camera engine that exports only some operations, for tests and benchmarks
// of the program's side: it hands out a synthetic frame and reports configurable
// resolutions. TestEngine_* exports steer it.
#include "ZadidIrur.h"

#include <cstring>
#include <vector>

namespace {

struct State
{
    int width = 800, height = 600, channels = 3;
    int currentWidth = 800, currentHeight = 600;
    int bian = 0;
    int noPicture = 0;
    int pattern = 0;
    std::vector<int> sizes{640, 480, 800, 600, 1600, 1200};
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> doubled;
    TvImage image{};
    int lastArgs[7] = {};
    int imageCalls = 0;
};

State &S()
{
    static State state;
    return state;
}

void Fill()
{
    State &s = S();
    const int stride = s.width * s.channels;
    s.pixels.resize(size_t(stride) * s.height); // the same buffer while the size stays
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < s.channels; ++c)
                s.pixels[size_t(y) * stride + x * s.channels + c] = uint8_t((x * 7 + y * 3 + c * 85 + s.pattern) & 0xFF);
}

const TvImage *Capture(TvDevice dev, int colourMode, int r0, int r200, int quality, int removeBackground, bool both)
{
    State &s = S();
    const int args[7] = {int(dev), colourMode, r0, r200, quality, removeBackground, both ? 2 : 1};
    std::memcpy(s.lastArgs, args, sizeof args);
    ++s.imageCalls;
    if (s.noPicture || dev == 0)
        return nullptr;
    if (s.pixels.empty())
        Fill();
    const int stride = s.width * s.channels;
    s.image = TvImage{s.width, s.height, stride, s.channels, 300, 300, quality, s.pixels.data()};
    if (both) {
        // Both faces: the frame twice, one above the other.
        s.doubled = s.pixels;
        s.doubled.insert(s.doubled.end(), s.pixels.begin(), s.pixels.end());
        s.image.height = s.height * 2;
        s.image.pixels = s.doubled.data();
    }
    return &s.image;
}

} // namespace

extern "C" {

TV_EXPORT TvDevice CreateVideoDevice(int index, int, TvWindow *)
{
    return index == 0 ? 1 : 0;
}

TV_EXPORT const TvImage *GetImageFromCam(TvDevice dev, int colourMode, int r0, int r200, int quality, int rb)
{
    return Capture(dev, colourMode, r0, r200, quality, rb, false);
}

TV_EXPORT const TvImage *GetImageFromCamD(TvDevice dev, int colourMode, int r0, int r200, int quality, int rb)
{
    return Capture(dev, colourMode, r0, r200, quality, rb, true);
}

// Like a real engine, closing the device releases the buffer of its last picture.
TV_EXPORT void CloseVideoDevice(TvDevice)
{
    State &s = S();
    std::vector<uint8_t>().swap(s.pixels);
    std::vector<uint8_t>().swap(s.doubled);
}

TV_EXPORT int GetResolutionNum(TvDevice)
{
    return int(S().sizes.size() / 2);
}

TV_EXPORT int GetResolutionIndexWidth(TvDevice, int index)
{
    return index >= 0 && index < GetResolutionNum(0) ? S().sizes[size_t(index) * 2] : 0;
}

TV_EXPORT int GetResolutionIndexHeight(TvDevice, int index)
{
    return index >= 0 && index < GetResolutionNum(0) ? S().sizes[size_t(index) * 2 + 1] : 0;
}

TV_EXPORT int GetCurtResolutionWidth(TvDevice)
{
    return S().currentWidth;
}

TV_EXPORT int GetCurtResolutionHeight(TvDevice)
{
    return S().currentHeight;
}

TV_EXPORT int VideoIsBian(TvDevice)
{
    return S().bian;
}

// --- steering, not part of the engine interface ---

TV_EXPORT void TestEngine_Configure(int width, int height, int channels, int currentWidth, int currentHeight,
                                    int bian, int noPicture)
{
    State &s = S();
    s.width = width;
    s.height = height;
    s.channels = channels;
    s.currentWidth = currentWidth;
    s.currentHeight = currentHeight;
    s.bian = bian;
    s.noPicture = noPicture;
    s.pattern = 0;
    s.imageCalls = 0;
    s.pixels.clear();
    Fill();
}

// The next frames carry another pattern, written over the same buffer as a camera
// engine reuses its frame buffer.
TV_EXPORT void TestEngine_SetPattern(int pattern)
{
    S().pattern = pattern;
    Fill();
}

TV_EXPORT void TestEngine_SetResolutions(const int *sizes, int count)
{
    S().sizes.assign(sizes, sizes + count * 2);
}

// The arguments of the last capture: device, colour, 0, 200, quality, remove background, faces.
TV_EXPORT int TestEngine_LastCall(int *args)
{
    std::memcpy(args, S().lastArgs, sizeof S().lastArgs);
    return S().imageCalls;
}

} // extern "C"
