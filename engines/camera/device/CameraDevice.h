#pragma once

#include "AutoCaptureDetector.h"
#include "DocumentFinder.h"
#include "FrameSource.h"
#include "ZadidIrur.h"

#include <opencv2/core.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class Recorder;
class ViewTransform;

// One open camera: the handle the program holds. Owns its frame source, the capture
// thread that reads it and presents every frame through the host's callback, the view
// (digital zoom, quarter turns, the rectangle selection, the preview area), automatic
// crop and capture, photographs, and a recording.
//
// Every public operation is called from the program's UI thread, except TakeShot and
// DevelopShot, which any thread may call (a capture session takes its photographs on
// a worker). The capture thread is started by StartPreview (or a recording) and
// stopped and joined by the device, around a change of size or format, by Shutdown
// and when the device is destroyed. The host's present callback is called on the
// capture thread, post on either thread. An exception on the capture thread costs the
// frame it happened on, never the program.
//
// A device without a source (a camera index with no camera) does nothing and gives no
// picture.
class CameraDevice
{
public:
    enum class Shot { OneFace, TwoFaces, Book };

    // A photograph as the click saw it: the newest frame, the part of it the preview
    // showed (the selection, or else the zoomed part) and the view's turns and
    // automatic crop. Its pictures are made from it later, on any thread.
    struct ShotFrame {
        FramePtr frame;
        cv::Rect2d region; // in frame pixels
        int turns = 0;
        bool autoCrop = false;
    };

    CameraDevice(std::unique_ptr<FrameSource> source, const TvWindow *window);
    ~CameraDevice();
    CameraDevice(const CameraDevice &) = delete;
    CameraDevice &operator=(const CameraDevice &) = delete;

    bool HasSource() const { return m_source != nullptr; }

    // Preview
    void StartPreview();
    void SetVideoPos(int x, int y, int width, int height);
    void VideoFit();
    void ZoomIn();
    void ZoomOut();
    void RotateLeft();
    void RotateRight();
    void SetSelect();
    void PreviewMouse(int event, int x, int y);
    void EnableAutoCrop(bool on);
    void EnableAutoCapture(bool on);
    bool IsQuarterTurned() const;
    double Zoom() const;
    // The selection in frame pixels, if one is set.
    std::optional<cv::Rect2d> Selection() const;

    // Any thread: the newest frame with the view as it is now, waiting up to wait for a
    // first one (without a running preview the frame is read here, and StartPreview
    // waits for that read). Nothing when there is no frame, or once Shutdown has run.
    std::optional<ShotFrame> TakeShot(std::chrono::milliseconds wait);
    // Any thread, no state of the device: the pictures of a shot (cut to the document,
    // laid flat, split into a book's pages, both faces composed, background removed,
    // colour mode applied). Empty when the frame does not decode.
    static std::vector<cv::Mat> DevelopShot(const ShotFrame &shot, Shot kind, int colourMode, bool removeBackground);
    // The C view of a picture made by DevelopShot: DPI 200 when outside 1..10000,
    // quality 75 when 0 or less and at most 100.
    static TvImage ViewOf(const cv::Mat &picture, int dpi, int quality);

    // Stops the recording and the capture thread and wakes every TakeShot still
    // waiting, so nothing of the device runs once it is closed, even while a worker
    // still holds it. UI thread.
    void Shutdown();

    // Photographs: the picture stays valid until the next photograph on this device.
    const TvImage *Photograph(int colourMode, int dpi, int quality, bool removeBackground, bool twoFaces);
    // A photograph of an open book: its left and right page, each laid flat, when a
    // spread is found; else the one picture Photograph gives. The number of pictures
    // (0 when there is no frame); PhotographAt gives them, valid as Photograph's.
    int PhotographBook(int colourMode, int dpi, int quality, bool removeBackground);
    const TvImage *PhotographAt(int index) const;

    // Recording: size index 0 is 640 x 480, 1 is 1600 x 1200.
    bool StartRecord(const std::string &path, int sizeIndex);
    void StopRecord();
    bool IsRecording() const;

    // Sizes and formats
    int ResolutionCount() const;
    FrameSize ResolutionAt(int index) const;
    FrameSize CurrentResolution() const;
    void SetResolution(FrameSize size);
    bool IsMjpegSupported() const;
    void SetMjpeg(bool on);

    int GetProperty(int property, int query);
    void SetProperty(int property, int value, bool automatic);

    static constexpr double kZoomStep = 1.25;
    static constexpr double kMaxZoom = 8.0;
    // Used until the program gives the preview area.
    static constexpr FrameSize kDefaultArea{640, 480};

private:
    using Clock = std::chrono::steady_clock;

    // What the UI thread sets and the capture thread follows; copied per frame.
    struct ViewState {
        int turns = 0; // quarter turns clockwise
        double zoom = 1.0;
        FrameSize area = kDefaultArea;
        std::optional<cv::Rect2d> selection; // normalised to the frame (0..1)
        bool selecting = false;
        bool dragging = false;
        cv::Point2d dragStart;
        cv::Point2d dragEnd;
        bool autoCrop = false;
        bool autoCapture = false;
        bool resetDetector = false;
        uint64_t generation = 0; // changes whenever the preview must be drawn again
    };

    bool StartCapture();
    // Stops and joins the capture thread; true when it was running.
    bool StopCapture();
    // The same with m_lifeMutex held by the caller.
    bool StartCaptureLocked();
    bool StopCaptureLocked();
    void Run();
    bool WaitStop(std::chrono::milliseconds duration);
    // One frame on the capture thread: samples it for automatic capture, and draws and
    // presents the preview (the frame as the view shows it, the document outline of
    // the automatic crop, the selection) when something changed.
    void Present(const FramePtr &frame);
    // Shows black in the preview area once the camera has failed, so a picture of a
    // camera that is gone does not stay as if it were live.
    void PresentBlank();
    void PresentBlankGuarded();
    void StopSourceGuarded();
    // The frame's pixels, decoded on first use at the smallest scale asked for so far.
    struct LazyDecode {
        explicit LazyDecode(const FramePtr &decodedFrame) : frame(decodedFrame) {}
        const FramePtr &frame;
        cv::Mat pixels;
        double scale = 1.0; // of pixels to the frame's size
        bool AtLeast(double scale);
    };
    void SampleForAutoCapture(const ViewState &view, const Frame &frame, Clock::time_point now, LazyDecode &decoded);
    // The part of the frame the view shows, scaled and turned onto a black canvas of the
    // preview area's size; false when the frame does not decode.
    bool DrawFrame(const ViewState &view, const ViewTransform &transform, LazyDecode &decoded);
    // The document outline found in this part of the canvas (empty when none).
    void FindOutline(const cv::Rect &searched);
    // The outline, the selection and the rectangle being dragged, over the canvas.
    void DrawMarks(const ViewState &view, const std::optional<cv::Rect> &selectionOnScreen);
    FramePtr LatestFrame(std::chrono::milliseconds wait);
    ViewState SnapshotView();
    void ChangeView(const std::function<void(ViewState &)> &change);
    static cv::Rect2d SelectionInFrame(const ViewState &view, FrameSize frame);

    std::unique_ptr<FrameSource> m_source;
    TvWindow m_window{};
    bool m_hasWindow = false;

    // Capture thread. m_lifeMutex guards starting and stopping it, and a frame read
    // without it (TakeShot on another thread), so the source has one reader at a time.
    std::mutex m_lifeMutex;
    std::thread m_thread;
    std::atomic<bool> m_capturing{false};
    std::atomic<bool> m_shutDown{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopWake;
    bool m_stop = false;

    mutable std::mutex m_viewMutex;
    ViewState m_view;

    std::mutex m_frameMutex;
    std::condition_variable m_frameArrived;
    FramePtr m_newest;
    std::atomic<bool> m_sourceFailed{false};

    mutable std::mutex m_recordMutex;
    std::unique_ptr<Recorder> m_recorder;

    // Capture thread only: the preview being drawn and the automatic features.
    cv::Mat m_canvas;
    uint64_t m_canvasContent = 0;
    uint64_t m_canvasGeneration = UINT64_MAX;
    std::vector<cv::Point> m_outline; // the document the automatic crop would cut
    uint64_t m_outlineGeneration = UINT64_MAX;
    Clock::time_point m_lastOutline;
    AutoCaptureDetector m_detector;
    cv::Mat m_thumbnail;
    uint64_t m_thumbnailContent = 0;
    Clock::time_point m_lastSample;
    Clock::time_point m_started;

    int TakePictures(int colourMode, int dpi, int quality, bool removeBackground, Shot shot);

    // UI thread only: the last photograph (two pictures for a book's spread).
    std::vector<cv::Mat> m_photos;
    std::array<TvImage, 2> m_photoViews{};
};
