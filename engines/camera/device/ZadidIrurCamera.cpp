// The camera operations of libZadidIrur.so: thin C entry points over CameraStack and
// CameraDevice. Every entry tolerates a null, closed or made-up handle, and lets no
// exception out (EngineBarrier.h).
#include "ZadidIrur.h"

#include "CameraDevice.h"
#include "CameraStack.h"
#include "EngineBarrier.h"

#include <chrono>

using enginebarrier::FromDevice;
using enginebarrier::Guarded;
using enginebarrier::WithDevice;

namespace {

// DevelopShot accepts kinds 0 to 2. The check against this number guards a cast to
// CameraDevice::Shot, so the two have to change together.
constexpr int kShotKinds = 3;

} // namespace

extern "C" {

void InitStack(void)
{
    Guarded([] { CameraStack::Instance().Init(); });
}

void ScanVideoDevice(void)
{
    Guarded([] { CameraStack::Instance().Scan(); });
}

void UnInitStack(void)
{
    Guarded([] { CameraStack::Instance().UnInit(); });
}

void AddPidVidList(int pid, int vid, int flag)
{
    Guarded([&] { CameraStack::Instance().AddCamera({pid, vid, flag}); });
}

// The unnamed second argument is ignored. A handle of 0 means that no device was created, so the
// caller has to test for it.
TvDevice CreateVideoDevice(int index, int, TvWindow *window)
{
    return Guarded(TvDevice(0), [&] { return CameraStack::Instance().Create(index, window); });
}

// Nothing is returned, so the caller is not told when the handle was closed and the call had no
// effect. The same holds for the other void entries that take a device.
void StartPreview(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.StartPreview(); });
}

// Goes to the stack instead of through WithDevice, because the stack issued the handle in Create
// and has to retire it.
void CloseVideoDevice(TvDevice dev)
{
    Guarded([&] { CameraStack::Instance().Close(dev); });
}

void VideoFit(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.VideoFit(); });
}

void SetSelect(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.SetSelect(); });
}

void ZoomIn(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.ZoomIn(); });
}

void ZoomOut(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.ZoomOut(); });
}

void RotateLeft(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.RotateLeft(); });
}

void RotateRight(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.RotateRight(); });
}

void StopRecord(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.StopRecord(); });
}

void SetVideoPos(TvDevice dev, int x, int y, int width, int height)
{
    WithDevice(dev, [&](CameraDevice &d) { d.SetVideoPos(x, y, width, height); });
}

// Flags cross the C interface as int, and any non-zero value switches on, so -1 and 1 act alike.
void EnableAutoCrop(TvDevice dev, int on)
{
    WithDevice(dev, [&](CameraDevice &d) { d.EnableAutoCrop(on != 0); });
}

void EnableAutoGrap(TvDevice dev, int on)
{
    WithDevice(dev, [&](CameraDevice &d) { d.EnableAutoCapture(on != 0); });
}

int VideoIsBian(TvDevice dev)
{
    return FromDevice(dev, 0, [](CameraDevice &d) { return d.IsQuarterTurned() ? 1 : 0; });
}

void PreviewMouse(TvDevice dev, int event, int x, int y)
{
    WithDevice(dev, [&](CameraDevice &d) { d.PreviewMouse(event, x, y); });
}

// Differs from GetImageFromCamD just in the last argument to Photograph, false here and true
// there, so a change to one usually belongs in both. The third parameter is ignored.
const TvImage *GetImageFromCam(TvDevice dev, int colourMode, int, int reserved200, int quality, int removeBackground)
{
    return FromDevice<const TvImage *>(dev, nullptr, [&](CameraDevice &d) {
        return d.Photograph(colourMode, reserved200, quality, removeBackground != 0, false);
    });
}

const TvImage *GetImageFromCamD(TvDevice dev, int colourMode, int, int reserved200, int quality, int removeBackground)
{
    return FromDevice<const TvImage *>(dev, nullptr, [&](CameraDevice &d) {
        return d.Photograph(colourMode, reserved200, quality, removeBackground != 0, true);
    });
}

int GetImagePagesFromCam(TvDevice dev, int colourMode, int, int reserved200, int quality, int removeBackground)
{
    return FromDevice(dev, 0, [&](CameraDevice &d) {
        return d.PhotographBook(colourMode, reserved200, quality, removeBackground != 0);
    });
}

const TvImage *GetImagePageAt(TvDevice dev, int index)
{
    return FromDevice<const TvImage *>(dev, nullptr, [&](CameraDevice &d) { return d.PhotographAt(index); });
}

// A negative wait is treated as zero. The shot is moved into the stack and gets a handle of its
// own, so the later calls on it take no device; ReleaseShot gives it back. 0 means that no shot
// was obtained.
TvShot TakeShot(TvDevice dev, int waitMs)
{
    return FromDevice(dev, TvShot(0), [&](CameraDevice &d) -> TvShot {
        auto shot = d.TakeShot(std::chrono::milliseconds(waitMs > 0 ? waitMs : 0));
        return shot ? CameraStack::Instance().AddShot(std::move(*shot)) : TvShot(0);
    });
}

// Develops a stored shot as one kind of picture and returns how many pictures are ready for
// ShotPictureAt. The same shot can be developed again as another kind, but each run replaces the
// pictures of the one before, so pointers fetched earlier must no longer be used.
int DevelopShot(TvShot shot, int kind, int colourMode, int reserved200, int quality, int removeBackground)
{
    return Guarded(0, [&] {
        auto entry = CameraStack::Instance().FindShot(shot);
        if (!entry || kind < 0 || kind >= kShotKinds)
            return 0;
        // Held to the end, so that ShotPictureAt cannot read the views while they are being
        // replaced.
        std::lock_guard use(entry->use);
        entry->pictures.clear();
        std::vector<cv::Mat> pictures =
            CameraDevice::DevelopShot(entry->frame, CameraDevice::Shot(kind), colourMode, removeBackground != 0);
        // Pictures beyond the slots in views are dropped, and the returned count leaves them out.
        // The view is made before the move, which is sound because moving a cv::Mat hands over its
        // pixel buffer without relocating it; entry->pictures then keeps that buffer alive.
        for (size_t i = 0; i < pictures.size() && i < entry->views.size(); ++i) {
            entry->views[i] = CameraDevice::ViewOf(pictures[i], reserved200, quality);
            entry->pictures.push_back(std::move(pictures[i]));
        }
        return int(entry->pictures.size());
    });
}

const TvImage *ShotPictureAt(TvShot shot, int index)
{
    return Guarded<const TvImage *>(nullptr, [&]() -> const TvImage * {
        auto entry = CameraStack::Instance().FindShot(shot);
        if (!entry)
            return nullptr;
        std::lock_guard use(entry->use);
        // The bound is the number of pictures, not of views, since slots past it may be left from
        // an earlier run: after a run with two pictures, 0 and 1 are valid while 2 and -1 give
        // null. The pointer leads into the stored shot and outlives the lock, so the caller must
        // finish with it before developing the shot again.
        return index >= 0 && size_t(index) < entry->pictures.size() ? &entry->views[size_t(index)] : nullptr;
    });
}

// Width and height are those of the stored frame, not swapped for its turn, which is reported
// separately: 1 for an odd number of quarter turns, else 0. Each output may be null if it is not
// wanted, and on failure none is written.
int ShotFrameSize(TvShot shot, int *width, int *height, int *quarterTurned)
{
    return Guarded(0, [&] {
        auto entry = CameraStack::Instance().FindShot(shot);
        if (!entry || !entry->frame.frame)
            return 0;
        const FrameSize size = entry->frame.frame->Size();
        if (width)
            *width = size.width;
        if (height)
            *height = size.height;
        if (quarterTurned)
            *quarterTurned = entry->frame.turns % 2 != 0 ? 1 : 0;
        return 1;
    });
}

void ReleaseShot(TvShot shot)
{
    Guarded([&] { CameraStack::Instance().ReleaseShot(shot); });
}

// The path is tested before the device is looked up, so a null never reaches StartRecord. The
// unnamed fourth argument is ignored.
int StartRecord(TvDevice dev, const char *path, int, int sizeIndex)
{
    if (!path)
        return 0;
    return FromDevice(dev, 0, [&](CameraDevice &d) { return d.StartRecord(path, sizeIndex) ? 1 : 0; });
}

int GetResolutionNum(TvDevice dev)
{
    return FromDevice(dev, 0, [](CameraDevice &d) { return d.ResolutionCount(); });
}

// The index is handed on as it is, leaving its range to ResolutionAt. A width of 0 is also the
// answer for a handle that cannot be used.
int GetResolutionIndexWidth(TvDevice dev, int index)
{
    return FromDevice(dev, 0, [&](CameraDevice &d) { return d.ResolutionAt(index).width; });
}

int GetResolutionIndexHeight(TvDevice dev, int index)
{
    return FromDevice(dev, 0, [&](CameraDevice &d) { return d.ResolutionAt(index).height; });
}

int GetCurtResolutionWidth(TvDevice dev)
{
    return FromDevice(dev, 0, [](CameraDevice &d) { return d.CurrentResolution().width; });
}

int GetCurtResolutionHeight(TvDevice dev)
{
    return FromDevice(dev, 0, [](CameraDevice &d) { return d.CurrentResolution().height; });
}

void SetResolution(TvDevice dev, int width, int height)
{
    WithDevice(dev, [&](CameraDevice &d) { d.SetResolution({width, height}); });
}

int IsMjpegSupport(TvDevice dev)
{
    return FromDevice(dev, 0, [](CameraDevice &d) { return d.IsMjpegSupported() ? 1 : 0; });
}

void SetMjpegFormat(TvDevice dev, int on)
{
    WithDevice(dev, [&](CameraDevice &d) { d.SetMjpeg(on != 0); });
}

// An unusable handle gives 0, which can also be a genuine property value, so 0 alone does not show
// that the call failed.
int GetVideoPro(TvDevice dev, int property, int query)
{
    return FromDevice(dev, 0, [&](CameraDevice &d) { return d.GetProperty(property, query); });
}

void SetVideoPro(TvDevice dev, int property, int value, int automatic)
{
    WithDevice(dev, [&](CameraDevice &d) { d.SetProperty(property, value, automatic != 0); });
}

} // extern "C"
