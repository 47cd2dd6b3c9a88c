// The camera operations of libZadidIrur.so: thin C entry points over CameraStack and
// CameraDevice. Every entry tolerates a null, closed or made-up handle.
#include "ZadidIrur.h"

#include "CameraDevice.h"
#include "CameraStack.h"

namespace {

template <class F> void WithDevice(TvDevice handle, F &&f)
{
    if (auto device = CameraStack::Instance().Find(handle))
        f(*device);
}

template <class R, class F> R FromDevice(TvDevice handle, R fallback, F &&f)
{
    if (auto device = CameraStack::Instance().Find(handle))
        return f(*device);
    return fallback;
}

} // namespace

extern "C" {

void InitStack(void)
{
    CameraStack::Instance().Init();
}

void ScanVideoDevice(void)
{
    CameraStack::Instance().Scan();
}

void UnInitStack(void)
{
    CameraStack::Instance().UnInit();
}

void AddPidVidList(int pid, int vid, int flag)
{
    CameraStack::Instance().AddCamera({pid, vid, flag});
}

TvDevice CreateVideoDevice(int index, int, TvWindow *window)
{
    return CameraStack::Instance().Create(index, window);
}

void StartPreview(TvDevice dev)
{
    WithDevice(dev, [](CameraDevice &d) { d.StartPreview(); });
}

void CloseVideoDevice(TvDevice dev)
{
    CameraStack::Instance().Close(dev);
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

int GetVideoPro(TvDevice dev, int property, int query)
{
    return FromDevice(dev, 0, [&](CameraDevice &d) { return d.GetProperty(property, query); });
}

void SetVideoPro(TvDevice dev, int property, int value, int automatic)
{
    WithDevice(dev, [&](CameraDevice &d) { d.SetProperty(property, value, automatic != 0); });
}

} // extern "C"
