// A stand-in camera engine for tests and benchmarks of the program's side: it hands
// out a synthetic frame (as a photograph or as a shot developed on any thread), reports configurable resolutions and picture properties, and
// keeps a log of the calls that drive the camera. TestEngine_* exports steer it.
#include "ZadidIrur.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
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
    // The frame as shots keep it: made from pixels once per picture, as a camera's
    // frames are shared, not copied, by the photographs taken of them.
    std::shared_ptr<const std::vector<uint8_t>> shared;
    std::vector<uint8_t> doubled;
    TvImage image{};
    int spread = 0; // book mode finds an open book: the frame's halves as its two pages
    std::vector<uint8_t> halves[2];
    TvImage pages[2]{};
    int pageCount = 0;
    int lastArgs[7] = {};
    int imageCalls = 0;
    int cameras = 1;
    int mjpeg = 0;
    // Per property 1..8: maximum, minimum, current, default, automatic.
    int properties[9][5] = {};
    TvWindow *window = nullptr;
    std::string log;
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
    s.shared.reset();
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

void Log(const char *name, std::initializer_list<long long> args = {})
{
    std::string line = name;
    for (long long a : args)
        line += ' ' + std::to_string(a);
    S().log += line + '\n';
}

} // namespace

extern "C" {

// Camera 0 is device 1; camera 1 (device 2) exists when two cameras are configured.
TV_EXPORT TvDevice CreateVideoDevice(int index, int, TvWindow *window)
{
    const TvDevice dev = index == 0 ? 1 : (index == 1 && S().cameras > 1 ? 2 : 0);
    if (dev)
        S().window = window;
    Log("CreateVideoDevice", {index, dev});
    return dev;
}

// The photograph-only variant (libTervioPartialTestEngine.so) leaves these out, to stand
// for an engine that lacks operations.
#ifndef TEST_ENGINE_PHOTOGRAPHS_ONLY
TV_EXPORT void InitStack(void)
{
    Log("InitStack");
}

TV_EXPORT void ScanVideoDevice(void)
{
    Log("ScanVideoDevice");
}

TV_EXPORT void UnInitStack(void)
{
    Log("UnInitStack");
}

TV_EXPORT void AddPidVidList(int pid, int vid, int flag)
{
    Log("AddPidVidList", {pid, vid, flag});
}

#define TEST_ENGINE_DEVICE_OP(name)                                                                                    \
    TV_EXPORT void name(TvDevice dev) { Log(#name, {dev}); }
TEST_ENGINE_DEVICE_OP(StartPreview)
TEST_ENGINE_DEVICE_OP(VideoFit)
TEST_ENGINE_DEVICE_OP(SetSelect)
TEST_ENGINE_DEVICE_OP(ZoomIn)
TEST_ENGINE_DEVICE_OP(ZoomOut)
TEST_ENGINE_DEVICE_OP(RotateLeft)
TEST_ENGINE_DEVICE_OP(RotateRight)
TEST_ENGINE_DEVICE_OP(StopRecord)
#undef TEST_ENGINE_DEVICE_OP

TV_EXPORT void SetVideoPos(TvDevice dev, int x, int y, int w, int h)
{
    Log("SetVideoPos", {dev, x, y, w, h});
}

TV_EXPORT void EnableAutoCrop(TvDevice dev, int on)
{
    Log("EnableAutoCrop", {dev, on});
}

TV_EXPORT void EnableAutoGrap(TvDevice dev, int on)
{
    Log("EnableAutoGrap", {dev, on});
}

TV_EXPORT void PreviewMouse(TvDevice dev, int event, int x, int y)
{
    Log("PreviewMouse", {dev, event, x, y});
}

// Logged with the file name only (the folder is the test's temporary one).
TV_EXPORT int StartRecord(TvDevice dev, const char *path, int reserved, int sizeIndex)
{
    const char *slash = path ? std::strrchr(path, '/') : nullptr;
    S().log += "StartRecord " + std::to_string(dev) + ' ' + (slash ? slash + 1 : path ? path : "") + ' '
               + std::to_string(reserved) + ' ' + std::to_string(sizeIndex) + '\n';
    return dev != 0;
}

TV_EXPORT void SetResolution(TvDevice dev, int width, int height)
{
    Log("SetResolution", {dev, width, height});
    S().currentWidth = width;
    S().currentHeight = height;
}

TV_EXPORT int IsMjpegSupport(TvDevice)
{
    return S().mjpeg;
}

TV_EXPORT void SetMjpegFormat(TvDevice dev, int on)
{
    Log("SetMjpegFormat", {dev, on});
}

TV_EXPORT int GetVideoPro(TvDevice dev, int property, int query)
{
    if (dev == 0 || property < 1 || property > 8 || query < 0 || query > 4)
        return 0;
    return S().properties[property][query];
}

TV_EXPORT void SetVideoPro(TvDevice dev, int property, int value, int automatic)
{
    Log("SetVideoPro", {dev, property, value, automatic});
    if (dev != 0 && property >= 1 && property <= 8) {
        S().properties[property][2] = value;
        S().properties[property][4] = automatic;
    }
}
#endif

TV_EXPORT const TvImage *GetImageFromCam(TvDevice dev, int colourMode, int r0, int r200, int quality, int rb)
{
    return Capture(dev, colourMode, r0, r200, quality, rb, false);
}

TV_EXPORT const TvImage *GetImageFromCamD(TvDevice dev, int colourMode, int r0, int r200, int quality, int rb)
{
    return Capture(dev, colourMode, r0, r200, quality, rb, true);
}

TV_EXPORT int GetImagePagesFromCam(TvDevice dev, int colourMode, int r0, int r200, int quality, int rb)
{
    State &s = S();
    s.pageCount = 0;
    const TvImage *whole = Capture(dev, colourMode, r0, r200, quality, rb, false);
    s.lastArgs[6] = 3;
    if (!whole)
        return 0;
    if (!s.spread) {
        s.pages[0] = *whole;
        return s.pageCount = 1;
    }
    const int half = s.width / 2;
    for (int p = 0; p < 2; ++p) {
        s.halves[p].clear();
        for (int y = 0; y < s.height; ++y) {
            const uint8_t *row = s.pixels.data() + size_t(y) * size_t(s.width * s.channels);
            s.halves[p].insert(s.halves[p].end(), row + p * half * s.channels, row + (p + 1) * half * s.channels);
        }
        s.pages[p] = TvImage{half, s.height, half * s.channels, s.channels, 300, 300, quality, s.halves[p].data()};
    }
    return s.pageCount = 2;
}

TV_EXPORT const TvImage *GetImagePageAt(TvDevice, int index)
{
    State &s = S();
    return index >= 0 && index < s.pageCount ? &s.pages[index] : nullptr;
}

#ifndef TEST_ENGINE_PHOTOGRAPHS_ONLY
// Shots: the frame of the moment, kept by the shot; its pictures are made when it is
// developed (on the caller's thread), as the real engine does.
namespace {

struct Shot
{
    TvDevice device = 0;
    std::shared_ptr<const std::vector<uint8_t>> frame;
    int width = 0, height = 0, channels = 3, currentWidth = 0, currentHeight = 0, bian = 0, spread = 0;
    std::vector<uint8_t> made[2];
    TvImage views[2]{};
    int count = 0;
};

std::mutex g_shotsMutex;
std::map<TvShot, std::shared_ptr<Shot>> g_shots;
TvShot g_nextShot = 1;

std::shared_ptr<Shot> FindShot(TvShot handle)
{
    std::lock_guard lock(g_shotsMutex);
    auto it = g_shots.find(handle);
    return it == g_shots.end() ? nullptr : it->second;
}

} // namespace

TV_EXPORT TvShot TakeShot(TvDevice dev, int)
{
    State &s = S();
    if (s.noPicture || dev == 0)
        return 0;
    if (s.pixels.empty())
        Fill();
    auto shot = std::make_shared<Shot>();
    shot->device = dev;
    if (!s.shared)
        s.shared = std::make_shared<const std::vector<uint8_t>>(s.pixels);
    shot->frame = s.shared;
    shot->width = s.width;
    shot->height = s.height;
    shot->channels = s.channels;
    shot->currentWidth = s.currentWidth;
    shot->currentHeight = s.currentHeight;
    shot->bian = s.bian;
    shot->spread = s.spread;
    std::lock_guard lock(g_shotsMutex);
    g_shots[g_nextShot] = std::move(shot);
    return g_nextShot++;
}

TV_EXPORT int DevelopShot(TvShot handle, int kind, int colourMode, int r200, int quality, int removeBackground)
{
    auto shot = FindShot(handle);
    if (!shot || kind < 0 || kind > 2)
        return 0;
    State &s = S();
    const int args[7] = {int(shot->device), colourMode, 0, r200, quality, removeBackground, kind + 1};
    std::memcpy(s.lastArgs, args, sizeof args);
    ++s.imageCalls;
    const int stride = shot->width * shot->channels;
    shot->count = 0;
    if (kind == TV_SHOT_BOOK && shot->spread) {
        const int half = shot->width / 2;
        for (int p = 0; p < 2; ++p) {
            shot->made[p].clear();
            for (int y = 0; y < shot->height; ++y) {
                const uint8_t *row = shot->frame->data() + size_t(y) * size_t(stride);
                shot->made[p].insert(shot->made[p].end(), row + p * half * shot->channels,
                                     row + (p + 1) * half * shot->channels);
            }
            shot->views[p] = TvImage{half, shot->height, half * shot->channels, shot->channels, 300, 300, quality,
                                     shot->made[p].data()};
        }
        return shot->count = 2;
    }
    if (kind == TV_SHOT_TWO_FACES) {
        // Both faces: the frame twice, one above the other.
        shot->made[0] = *shot->frame;
        shot->made[0].insert(shot->made[0].end(), shot->frame->begin(), shot->frame->end());
        shot->views[0] = TvImage{shot->width, shot->height * 2, stride, shot->channels, 300, 300, quality,
                                 shot->made[0].data()};
        return shot->count = 1;
    }
    shot->views[0] = TvImage{shot->width, shot->height, stride, shot->channels, 300, 300, quality, shot->frame->data()};
    return shot->count = 1;
}

TV_EXPORT const TvImage *ShotPictureAt(TvShot handle, int index)
{
    auto shot = FindShot(handle);
    return shot && index >= 0 && index < shot->count ? &shot->views[index] : nullptr;
}

TV_EXPORT int ShotFrameSize(TvShot handle, int *width, int *height, int *turned)
{
    auto shot = FindShot(handle);
    if (!shot)
        return 0;
    if (width)
        *width = shot->currentWidth;
    if (height)
        *height = shot->currentHeight;
    if (turned)
        *turned = shot->bian;
    return 1;
}

TV_EXPORT void ReleaseShot(TvShot handle)
{
    std::lock_guard lock(g_shotsMutex);
    g_shots.erase(handle);
}
#endif

TV_EXPORT void TestEngine_SetSpread(int on)
{
    S().spread = on;
}

// Like a real engine, closing the device releases the buffer of its last picture.
TV_EXPORT void CloseVideoDevice(TvDevice dev)
{
    Log("CloseVideoDevice", {dev});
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

// Forgets the calls so far and configures cameras, MJPEG support and the property table.
TV_EXPORT void TestEngine_Reset(int cameras, int mjpeg)
{
    State &s = S();
    s.cameras = cameras;
    s.mjpeg = mjpeg;
    std::memset(s.properties, 0, sizeof s.properties);
    s.log.clear();
    s.window = nullptr;
}

TV_EXPORT void TestEngine_SetProperty(int property, int maximum, int minimum, int current, int defaultValue,
                                      int automatic)
{
    if (property >= 1 && property <= 8) {
        int *p = S().properties[property];
        p[0] = maximum, p[1] = minimum, p[2] = current, p[3] = defaultValue, p[4] = automatic;
    }
}

// Copies the log of calls (one line each, "Name arg arg ...") and empties it; returns
// its full length. Without a buffer only the length is given and the log is kept.
TV_EXPORT int TestEngine_TakeLog(char *buffer, int size)
{
    std::string &log = S().log;
    const int length = int(log.size());
    if (buffer && size > 0) {
        const int n = std::min(length, size - 1);
        std::memcpy(buffer, log.data(), size_t(n));
        buffer[n] = 0;
        log.clear();
    }
    return length;
}

// Presents a frame of one grey level to the window of the last device made, as the
// engine's preview thread does.
TV_EXPORT void TestEngine_Present(int width, int height, int level)
{
    TvWindow *w = S().window;
    if (!w || !w->present || width <= 0 || height <= 0)
        return;
    std::vector<uint8_t> rgb(size_t(width) * 3 * height, uint8_t(level));
    w->present(w->host, rgb.data(), width, height, width * 3);
}

// Posts a message through the window of the last device made (1326: automatic capture).
TV_EXPORT void TestEngine_Post(int message, int wparam)
{
    TvWindow *w = S().window;
    if (w && w->post)
        w->post(w->host, message, wparam, nullptr);
}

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
    s.spread = 0;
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
