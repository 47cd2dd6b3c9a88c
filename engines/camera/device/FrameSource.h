#pragma once

#include "Frame.h"

#include <vector>

// Where a device's frames come from: a V4L2 camera or the file source.
//
// Threads: Start, Stop, Read, SetSize and SetMjpeg are called by one thread at a time
// (the device's capture thread while it runs, otherwise the UI thread); the device
// changes the size or format only while the source is stopped. The queries and the
// properties may be used from the UI thread while the capture thread reads.
class FrameSource
{
public:
    virtual ~FrameSource() = default;

    // The distinct frame sizes of the current pixel format, ascending.
    virtual std::vector<FrameSize> Sizes() const = 0;
    virtual FrameSize CurrentSize() const = 0;
    // Only a size of Sizes() is taken.
    virtual bool SetSize(FrameSize size) = 0;
    virtual bool IsMjpegSupported() const = 0;
    virtual bool SetMjpeg(bool on) = 0;
    // Frames per second at the current size.
    virtual double FrameRate() const = 0;

    virtual bool Start() = 0;
    virtual void Stop() = 0;

    struct ReadResult {
        FramePtr frame;      // null when no frame came in time
        bool failed = false; // the source is gone (camera unplugged, file unreadable)
    };
    // Waits at most timeoutMs for the next frame.
    virtual ReadResult Read(int timeoutMs) = 0;

    // Properties 1 to 8 (brightness, contrast, hue, saturation, sharpness, gamma, white
    // balance temperature, exposure); queries 0 maximum, 1 minimum, 2 current,
    // 3 default, 4 automatic. Anything unknown gives 0.
    virtual int GetProperty(int property, int query) = 0;
    virtual void SetProperty(int property, int value, bool automatic) = 0;
};
