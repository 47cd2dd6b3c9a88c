/*
 * Runs one camera from two sides: a capture thread pulls frames from the source, offers them to a
 * running recording and draws the preview, while callers change the view and take photographs.
 * View changes go through ChangeView, which raises a generation number; the capture thread copies
 * the view for each frame and redraws when that number or the frame's content differs from what
 * the canvas holds. The newest frame is kept behind a mutex, and a photograph pairs it with the
 * current view before the slower developing starts. Separate mutexes cover the thread's life, its
 * stop flag, the view, the newest frame and the recorder. Changing size or format therefore means
 * stopping the thread, setting the source, dropping the kept frame and starting again.
 */
#include "CameraDevice.h"

#include "ImageFilters.h"
#include "PageFlattener.h"
#include "Recorder.h"
#include "ViewTransform.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Handed to each Read as its wait, so that with no frame coming the callers get back to their stop
// or deadline checks.
constexpr auto kReadTimeout = std::chrono::milliseconds(100);
// Waited through WaitStop, so a stop request cuts the pause short.
constexpr auto kRetryAfterFailure = std::chrono::milliseconds(1000);
constexpr auto kDetectorInterval = std::chrono::milliseconds(100);
// Limits the outline search on moving content to about five a second; a changed view is searched
// at once.
constexpr auto kOutlineInterval = std::chrono::milliseconds(200);
constexpr auto kFirstFrameWait = std::chrono::milliseconds(3000);
// At this limit a canvas takes 16384 x 16384 x 3 = 805,306,368 bytes, and its pixel count still
// fits in an int.
constexpr int kMaxArea = 16384;
const cv::Scalar kSelectionColour(255, 64, 64);
const cv::Scalar kOutlineColour(0, 220, 0);

// Two documents as one picture: the left one (or the upper one, when they lie one above
// the other) on top of the other, each centred, on white.
cv::Mat ComposeTwoFaces(const cv::Mat &picture, std::vector<DocumentQuad> documents)
{
    // Needs at least two documents. With centres at (100, 300) and (500, 320) the horizontal
    // distance 400 outweighs the vertical 20, so they count as side by side and the smaller x goes
    // first. The vector is a copy, so the swap does not reach the caller.
    const cv::Point2f a = documents[0].Centre(), b = documents[1].Centre();
    const bool sideBySide = std::abs(a.x - b.x) >= std::abs(a.y - b.y);
    if (sideBySide ? b.x < a.x : b.y < a.y)
        std::swap(documents[0], documents[1]);
    const cv::Mat first = DocumentFinder::Straighten(picture, documents[0]);
    const cv::Mat second = DocumentFinder::Straighten(picture, documents[1]);
    const int width = std::max(first.cols, second.cols);
    // As wide as the wider document, white wherever neither one reaches. With widths 600 and 400
    // the narrower one starts at x = (600 - 400) / 2 = 100.
    cv::Mat out(first.rows + second.rows, width, picture.type(), cv::Scalar::all(255));
    first.copyTo(out(cv::Rect((width - first.cols) / 2, 0, first.cols, first.rows)));
    second.copyTo(out(cv::Rect((width - second.cols) / 2, first.rows, second.cols, second.rows)));
    return out;
}

// Rounds outwards so that partly covered pixels are kept: x 10.4 with width 5.2 runs from 10 to
// 16. Both edges are clamped to the bounds, so a rectangle wholly outside collapses to zero area,
// which callers test before cutting.
cv::Rect ToPixels(const cv::Rect2d &rect, const cv::Size &bounds)
{
    const int x0 = std::clamp(int(std::floor(rect.x)), 0, bounds.width);
    const int y0 = std::clamp(int(std::floor(rect.y)), 0, bounds.height);
    const int x1 = std::clamp(int(std::ceil(rect.x + rect.width)), 0, bounds.width);
    const int y1 = std::clamp(int(std::ceil(rect.y + rect.height)), 0, bounds.height);
    return cv::Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

// The window structure is copied, so the caller's own need not outlive this call, but the host
// pointer inside it is used for as long as frames are presented. No thread starts here.
CameraDevice::CameraDevice(std::unique_ptr<FrameSource> source, const TvWindow *window)
    : m_source(std::move(source))
{
    if (window) {
        m_window = *window;
        m_hasWindow = true;
    }
}

// The thread must be joined before the members it uses go away, and destroying a joinable
// std::thread ends the program. After an earlier Shutdown this finds nothing left to stop.
CameraDevice::~CameraDevice()
{
    Shutdown();
}

// ---- capture thread -------------------------------------------------------------

bool CameraDevice::StartCapture()
{
    std::lock_guard life(m_lifeMutex);
    return StartCaptureLocked();
}

// Being joinable is the test for running, so a second start does nothing and still reports true.
// The stop flag has to be cleared before the thread is made, or Run would see the old request and
// leave at once.
bool CameraDevice::StartCaptureLocked()
{
    if (!m_source || m_shutDown)
        return false;
    if (m_thread.joinable())
        return true;
    {
        std::lock_guard lock(m_stopMutex);
        m_stop = false;
    }
    m_thread = std::thread([this] { Run(); });
    m_capturing = true;
    return true;
}

bool CameraDevice::StopCapture()
{
    std::lock_guard life(m_lifeMutex);
    return StopCaptureLocked();
}

// Must not be reached from the capture thread, which cannot join itself. The result tells
// SetResolution and SetMjpeg whether to start capture again.
bool CameraDevice::StopCaptureLocked()
{
    if (!m_thread.joinable())
        return false;
    {
        // Set under the mutex WaitStop waits with, so the request cannot fall between its check
        // and its sleep and be missed.
        std::lock_guard lock(m_stopMutex);
        m_stop = true;
    }
    m_stopWake.notify_all();
    m_thread.join();
    m_capturing = false;
    return true;
}

void CameraDevice::Shutdown()
{
    // Raised before anything is stopped: from here StartCaptureLocked refuses, and a LatestFrame
    // reading the source itself leaves its loop and lets go of m_lifeMutex, which StopCapture
    // needs.
    m_shutDown = true;
    {
        // Taken and let go, so a TakeShot between its check and its wait sees the flag.
        std::lock_guard lock(m_frameMutex);
    }
    m_frameArrived.notify_all();
    StopRecord();
    StopCapture();
}

// True once a stop has been asked for, false when the time runs out first. A duration of zero
// makes it a plain check of the flag.
bool CameraDevice::WaitStop(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_stopMutex);
    return m_stopWake.wait_for(lock, duration, [this] { return m_stop; });
}

void CameraDevice::Run()
{
    // The times fed to the detector count from here. The two generations are set to a value the
    // view's counter does not start near, so the first frame is drawn, and searched if automatic
    // crop is on.
    m_started = Clock::now();
    m_canvasGeneration = UINT64_MAX;
    m_outlineGeneration = UINT64_MAX;
    bool streaming = false;
    // Each round makes sure the source is started, reads once, publishes the frame, offers it to
    // the recorder and presents it. A failure sets streaming to false, so the next round goes
    // through Start again.
    while (!WaitStop(std::chrono::milliseconds(0))) {
        if (!streaming) {
            try {
                streaming = m_source->Start();
            } catch (...) {
                streaming = false;
            }
            if (!streaming) {
                // Lets LatestFrame return at once instead of waiting for a frame that a failed
                // source will not deliver.
                m_sourceFailed = true;
                PresentBlankGuarded();
                WaitStop(kRetryAfterFailure);
                continue;
            }
        }
        FrameSource::ReadResult read;
        try {
            read = m_source->Read(int(kReadTimeout.count()));
        } catch (...) {
            // An exception is treated like a reported failure, so both take the same path of
            // stopping, blanking and retrying.
            read = FrameSource::ReadResult{nullptr, true};
        }
        if (read.failed) {
            // Unplugged, or the file went away: no stale picture is handed out; try
            // again now and then.
            StopSourceGuarded();
            streaming = false;
            m_sourceFailed = true;
            {
                std::lock_guard lock(m_frameMutex);
                m_newest.reset();
            }
            PresentBlankGuarded();
            WaitStop(kRetryAfterFailure);
            continue;
        }
        // Neither a frame nor a failure: the loop simply goes round to its stop check, and the
        // failure flag keeps its value until a real frame arrives.
        if (!read.frame)
            continue;
        m_sourceFailed = false;
        {
            // Only the pointer is swapped under the lock; drawing happens after it is released, so
            // a waiting TakeShot is not held up by it.
            std::lock_guard lock(m_frameMutex);
            m_newest = read.frame;
        }
        m_frameArrived.notify_all();
        try {
            {
                // Holding this lock during Offer keeps StopRecord from taking the recorder away
                // halfway. The view mutex is taken inside it; code that needs both must keep that
                // order. The recording follows turns and zoom, but not the selection.
                std::lock_guard lock(m_recordMutex);
                if (m_recorder) {
                    std::lock_guard viewLock(m_viewMutex);
                    const ViewTransform view(read.frame->Size(), m_view.turns, m_view.zoom, m_view.area);
                    m_recorder->Offer(read.frame, m_view.turns, view.Region());
                }
            }
            Present(read.frame);
        } catch (...) {
            // A frame that cannot be drawn (out of memory, a processing error) is skipped;
            // the next one is drawn afresh.
            m_canvasGeneration = UINT64_MAX;
        }
    }
    // Leaves the source stopped, so that LatestFrame or a new capture thread can start it afresh.
    if (streaming)
        StopSourceGuarded();
}

// An exception leaving the thread function would end the program, so a failing Stop is swallowed
// here.
void CameraDevice::StopSourceGuarded()
{
    try {
        m_source->Stop();
    } catch (...) {
    }
}

void CameraDevice::PresentBlankGuarded()
{
    try {
        PresentBlank();
    } catch (...) {
    }
}

// The copy is made before the flag is cleared, so one snapshot carries the detector reset and the
// following ones do not.
CameraDevice::ViewState CameraDevice::SnapshotView()
{
    std::lock_guard lock(m_viewMutex);
    ViewState copy = m_view;
    m_view.resetDetector = false;
    return copy;
}

// The change runs with m_viewMutex held, and that mutex is not recursive: a callback must not call
// Zoom, Selection or another ChangeView. The generation goes up even if the callback altered
// nothing, which costs one redraw.
void CameraDevice::ChangeView(const std::function<void(ViewState &)> &change)
{
    std::lock_guard lock(m_viewMutex);
    change(m_view);
    ++m_view.generation;
}

// The selection must be set. Because it is stored as shares of the frame, it holds across a change
// of resolution: a left edge of 0.25 is pixel 400 in a frame 1600 wide and 160 in one 640 wide.
cv::Rect2d CameraDevice::SelectionInFrame(const ViewState &view, FrameSize frame)
{
    const cv::Rect2d &s = *view.selection;
    return cv::Rect2d(s.x * frame.width, s.y * frame.height, s.width * frame.width, s.height * frame.height);
}

bool CameraDevice::LazyDecode::AtLeast(double scale)
{
    // The parameter hides the member, hence this->. After a decode at 0.4 a request for 0.05
    // reuses the pixels; the other way round decodes a second time. Requests above 1.0 are capped,
    // as enlarging is left to the resize in DrawFrame.
    if (pixels.empty() || this->scale < scale)
        pixels = frame->DecodeAtLeast(std::min(1.0, scale), this->scale);
    return !pixels.empty();
}

void CameraDevice::Present(const FramePtr &frame)
{
    const ViewState view = SnapshotView();
    const auto now = Clock::now();
    // Decoded once, as large as the first user needs, and again only for a larger one.
    LazyDecode decoded(frame);

    // Comes before the early return below, so automatic capture goes on even while the preview
    // area has no size.
    SampleForAutoCapture(view, *frame, now, decoded);

    const ViewTransform transform(frame->Size(), view.turns, view.zoom, view.area);
    if (!m_hasWindow || !m_window.present || transform.Displayed().area() <= 0)
        return;
    const bool contentChanged = frame->ContentId() != m_canvasContent;
    // A view change makes the search due at once, new content only after the interval. Between
    // searches the last outline is drawn again on the fresh frame.
    const bool outlineDue = view.autoCrop && (view.generation != m_outlineGeneration ||
                                              (contentChanged && now - m_lastOutline >= kOutlineInterval));
    // With the same content, view and canvas size, the drawing is skipped and the canvas is
    // presented as it stands.
    const bool redraw = contentChanged || view.generation != m_canvasGeneration || outlineDue ||
                        m_canvas.size() != cv::Size(view.area.width, view.area.height);
    if (redraw) {
        // The order matters: DrawFrame wipes the old marks, the outline is searched on the clean
        // picture, and only then are marks drawn. Searching later would let the drawn lines pass
        // for document edges.
        if (!DrawFrame(view, transform, decoded))
            return;
        std::optional<cv::Rect> selectionOnScreen;
        if (view.selection)
            selectionOnScreen = ToPixels(transform.FrameRectToArea(SelectionInFrame(view, frame->Size())),
                                         m_canvas.size());
        if (!view.autoCrop) {
            m_outline.clear();
        } else if (outlineDue) {
            // Look for the document where a photograph would: in the selection, or in
            // what the preview shows.
            const cv::Rect displayed = transform.Displayed();
            FindOutline(selectionOnScreen ? (*selectionOnScreen & displayed) : displayed);
            m_outlineGeneration = view.generation;
            m_lastOutline = now;
        }
        DrawMarks(view, selectionOnScreen);
        // Recorded only after drawing has succeeded, so a frame that did not decode leaves the
        // canvas marked as out of date.
        m_canvasContent = frame->ContentId();
        m_canvasGeneration = view.generation;
    }
    // The host gets a pointer into the canvas itself, with the row length in bytes; the next
    // redraw overwrites those pixels.
    m_window.present(m_window.host, m_canvas.data, m_canvas.cols, m_canvas.rows, int(m_canvas.step));
}

void CameraDevice::PresentBlank()
{
    // Content 0 marks a canvas that is blank or was not drawn yet, so the repeated retries of a
    // failed source present black just once.
    if (m_canvasContent == 0 || !m_hasWindow || !m_window.present)
        return;
    const ViewState view = SnapshotView();
    if (view.area.width <= 0 || view.area.height <= 0)
        return;
    m_canvas.create(view.area.height, view.area.width, CV_8UC3);
    m_canvas.setTo(cv::Scalar::all(0));
    m_outline.clear();
    // The next frame, whatever it shows, is drawn afresh.
    m_canvasContent = 0;
    m_canvasGeneration = UINT64_MAX;
    m_window.present(m_window.host, m_canvas.data, m_canvas.cols, m_canvas.rows, int(m_canvas.step));
}

void CameraDevice::SampleForAutoCapture(const ViewState &view, const Frame &frame, Clock::time_point now,
                                        LazyDecode &decoded)
{
    // Automatic capture follows the whole frame, whatever the view shows.
    if (view.resetDetector)
        m_detector.Reset();
    // A reset asked for above is carried out even when this returns, since the snapshot has
    // already used up the request.
    if (!view.autoCapture || !m_hasWindow || !m_window.post || now - m_lastSample < kDetectorInterval)
        return;
    m_lastSample = now;
    // A thumbnail is made only for new content, but the old one is still fed below: the detector
    // needs samples with later times to see that the scene has stayed still.
    if (m_thumbnail.empty() || frame.ContentId() != m_thumbnailContent) {
        // One twentieth is enough for the small thumbnail: a 1600 x 1200 frame needs just 80 x 60
        // pixels for 64 x 48.
        if (decoded.AtLeast(0.05)) {
            m_thumbnail = AutoCaptureDetector::Thumbnail(decoded.pixels);
            m_thumbnailContent = frame.ContentId();
        }
    }
    if (!m_thumbnail.empty() && m_detector.Feed(m_thumbnail, std::chrono::duration<double>(now - m_started).count()))
        m_window.post(m_window.host, TV_MSG_AUTO_CAPTURE, 0, nullptr);
}

bool CameraDevice::DrawFrame(const ViewState &view, const ViewTransform &transform, LazyDecode &decoded)
{
    const cv::Rect2d region = transform.Region();
    const cv::Size scaledSize = transform.ScaledRegionSize();
    // Asks for just the detail the screen can show: a region 1600 wide drawn 640 wide needs scale
    // 0.4. The lower bound of 1 avoids dividing by zero.
    if (!decoded.AtLeast(scaledSize.width / std::max(1.0, region.width)))
        return false;
    m_canvas.create(view.area.height, view.area.width, CV_8UC3);
    m_canvas.setTo(cv::Scalar::all(0));
    // The region is in frame pixels and must be brought to the decoded size: at scale 0.4 a left
    // edge of 400 becomes 160. The scale actually decoded is used, which may be larger than the
    // one asked for.
    const double scale = decoded.scale;
    const cv::Rect cut = ToPixels(
        cv::Rect2d(region.x * scale, region.y * scale, region.width * scale, region.height * scale),
        decoded.pixels.size());
    if (cut.area() > 0) {
        cv::Mat scaled;
        // Area averaging avoids the jagged patterns of skipped pixels when shrinking; linear
        // interpolation gives smoother results when enlarging.
        const bool shrinking = scaledSize.width < cut.width;
        cv::resize(decoded.pixels(cut), scaled, scaledSize, 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_LINEAR);
        // Turned after scaling, so scaledSize is the size before the turn while Displayed is the
        // size after it. If the two disagree, nothing is copied and the area stays black.
        scaled = imagefilters::Turn(scaled, view.turns);
        const cv::Rect displayed = transform.Displayed();
        if (scaled.size() == displayed.size())
            scaled.copyTo(m_canvas(displayed));
    }
    return true;
}

// The finder sees only the cut-out part, so its corners are moved back into canvas coordinates: x
// 12.6 in a part starting at 80 becomes 13 + 80 = 93. An empty part, or no document, leaves no
// outline.
void CameraDevice::FindOutline(const cv::Rect &searched)
{
    m_outline.clear();
    if (searched.area() <= 0)
        return;
    const auto documents = DocumentFinder::Find(m_canvas(searched), 1);
    if (!documents.empty())
        for (const cv::Point2f &corner : documents[0].corners)
            m_outline.emplace_back(int(std::lround(corner.x)) + searched.x, int(std::lround(corner.y)) + searched.y);
}

// Marks are painted into the canvas pixels, so removing or moving one takes a full redraw, which
// the generation raised by ChangeView brings about.
void CameraDevice::DrawMarks(const ViewState &view, const std::optional<cv::Rect> &selectionOnScreen)
{
    if (!m_outline.empty())
        cv::polylines(m_canvas, m_outline, true, kOutlineColour, 2, cv::LINE_AA);
    if (selectionOnScreen && selectionOnScreen->area() > 0)
        cv::rectangle(m_canvas, *selectionOnScreen, kSelectionColour, 2);
    if (view.dragging) {
        const cv::Rect dragged(cv::Point(int(view.dragStart.x), int(view.dragStart.y)),
                               cv::Point(int(view.dragEnd.x), int(view.dragEnd.y)));
        cv::rectangle(m_canvas, dragged, kSelectionColour, 1);
    }
}

// ---- preview ------------------------------------------------------------------------

void CameraDevice::StartPreview()
{
    StartCapture();
}

// The position is ignored. Negative sizes become 0, and an area without width or height is not
// painted by PresentBlank.
void CameraDevice::SetVideoPos(int, int, int width, int height)
{
    // Where the area lies is the program's business; the frames presented have its size.
    ChangeView([&](ViewState &v) { v.area = {std::clamp(width, 0, kMaxArea), std::clamp(height, 0, kMaxArea)}; });
}

void CameraDevice::VideoFit()
{
    ChangeView([](ViewState &v) { v.zoom = 1.0; });
}

void CameraDevice::ZoomIn()
{
    // From 1.0 nine steps reach about 7.45; the tenth would give 9.31 and is held at 8.
    ChangeView([](ViewState &v) { v.zoom = std::min(kMaxZoom, v.zoom * kZoomStep); });
}

void CameraDevice::ZoomOut()
{
    ChangeView([](ViewState &v) {
        v.zoom = v.zoom / kZoomStep;
        // The small margin absorbs rounding, so zooming back out ends on exactly 1.0 and not a
        // hair above it.
        if (v.zoom < 1.0 + 1e-6)
            v.zoom = 1.0;
    });
}

void CameraDevice::RotateLeft()
{
    // Three turns clockwise equal one to the left, and adding 3 keeps the value from going
    // negative: 0 becomes 3.
    ChangeView([](ViewState &v) { v.turns = (v.turns + 3) % 4; });
}

void CameraDevice::RotateRight()
{
    ChangeView([](ViewState &v) { v.turns = (v.turns + 1) % 4; });
}

void CameraDevice::SetSelect()
{
    ChangeView([](ViewState &v) {
        // A call with a selection set, or while one is being made, only clears it; it takes
        // another call to begin selecting again.
        if (v.selection || v.selecting) {
            v.selection.reset();
            v.selecting = false;
            v.dragging = false;
        } else {
            v.selecting = true;
        }
    });
}

void CameraDevice::PreviewMouse(int event, int x, int y)
{
    if (!m_source)
        return;
    const FrameSize frame = m_source->CurrentSize();
    ChangeView([&](ViewState &v) {
        // Mouse events count only in selection mode and while the frame size is known, since the
        // result is divided by that size.
        if (!v.selecting || frame.width <= 0 || frame.height <= 0)
            return;
        const ViewTransform transform(frame, v.turns, v.zoom, v.area);
        const cv::Rect shown = transform.Displayed();
        if (shown.area() <= 0)
            return;
        // Points are held to the displayed picture, so a drag that runs into the black border ends
        // at the picture's edge.
        const cv::Point2d point(std::clamp(double(x), double(shown.x), double(shown.x + shown.width)),
                                std::clamp(double(y), double(shown.y), double(shown.y + shown.height)));
        if (event == TV_MOUSE_PRESS) {
            v.dragging = true;
            v.dragStart = v.dragEnd = point;
        } else if (event == TV_MOUSE_MOVE && v.dragging) {
            v.dragEnd = point;
        } else if (event == TV_MOUSE_RELEASE && v.dragging) {
            v.dragEnd = point;
            v.dragging = false;
            // Corners are sorted, so a drag up or to the left gives the same rectangle as one down
            // to the right.
            const cv::Rect2d dragged(cv::Point2d(std::min(v.dragStart.x, point.x), std::min(v.dragStart.y, point.y)),
                                     cv::Point2d(std::max(v.dragStart.x, point.x), std::max(v.dragStart.y, point.y)));
            // A click without a drag selects nothing; the selection mode stays on.
            if (dragged.width >= 4 && dragged.height >= 4) {
                // Goes back through turns and zoom to frame pixels, then to shares of the frame:
                // pixel 400 of 1600 is stored as 0.25. The selection thus stays on the same part
                // of the scene when the view is turned or zoomed.
                const cv::Rect2d inFrame = transform.AreaRectToFrame(dragged);
                v.selection = cv::Rect2d(inFrame.x / frame.width, inFrame.y / frame.height,
                                         inFrame.width / frame.width, inFrame.height / frame.height);
                v.selecting = false;
            }
        }
    });
}

void CameraDevice::EnableAutoCrop(bool on)
{
    ChangeView([&](ViewState &v) { v.autoCrop = on; });
}

void CameraDevice::EnableAutoCapture(bool on)
{
    // Only the step from off to on asks for a reset; switching on again while already on leaves
    // the detector's progress alone.
    ChangeView([&](ViewState &v) {
        // Whatever lies under the camera when it is switched on counts as taken.
        if (on && !v.autoCapture)
            v.resetDetector = true;
        v.autoCapture = on;
    });
}

bool CameraDevice::IsQuarterTurned() const
{
    std::lock_guard lock(m_viewMutex);
    return m_view.turns % 2 != 0;
}

double CameraDevice::Zoom() const
{
    std::lock_guard lock(m_viewMutex);
    return m_view.zoom;
}

std::optional<cv::Rect2d> CameraDevice::Selection() const
{
    if (!m_source)
        return std::nullopt;
    std::lock_guard lock(m_viewMutex);
    if (!m_view.selection)
        return std::nullopt;
    return SelectionInFrame(m_view, m_source->CurrentSize());
}

// ---- photographs --------------------------------------------------------------------

FramePtr CameraDevice::LatestFrame(std::chrono::milliseconds wait)
{
    if (m_shutDown)
        return nullptr;
    // With capture running, the frame comes from the thread. It waits only while there is none
    // yet, so two quick calls can return the same frame.
    if (m_capturing) {
        if (m_sourceFailed)
            return nullptr;
        std::unique_lock lock(m_frameMutex);
        m_frameArrived.wait_for(lock, wait, [this] { return m_newest != nullptr || m_shutDown; });
        return m_shutDown ? nullptr : m_newest;
    }
    // No preview running: read a frame here, the source's only reader meanwhile.
    std::unique_lock life(m_lifeMutex);
    // Capture may have started while this waited for the mutex. The lock is released before the
    // call repeats, because the repeat may take it again and the mutex is not recursive.
    if (m_capturing) {
        life.unlock();
        return LatestFrame(wait);
    }
    if (!m_source->Start())
        return nullptr;
    FramePtr frame;
    // Set after Start, so a slow start does not use up the wait. The loop reads at least once,
    // even with a wait of zero.
    const auto deadline = Clock::now() + wait;
    do {
        FrameSource::ReadResult read = m_source->Read(int(kReadTimeout.count()));
        if (read.failed)
            break;
        frame = read.frame;
    } while (!frame && !m_shutDown && Clock::now() < deadline);
    m_source->Stop();
    return frame;
}

std::optional<CameraDevice::ShotFrame> CameraDevice::TakeShot(std::chrono::milliseconds wait)
{
    if (!m_source)
        return std::nullopt;
    FramePtr frame = LatestFrame(wait);
    if (!frame)
        return std::nullopt;
    ViewState view;
    {
        // Copied directly and not through SnapshotView, which would clear a detector reset meant
        // for the capture thread. It is read after the frame has arrived, so a view changed during
        // the wait counts.
        std::lock_guard lock(m_viewMutex);
        view = m_view;
    }
    ShotFrame shot;
    shot.frame = std::move(frame);
    // What the preview shows: the selection, or else the zoomed part of the frame.
    shot.region = view.selection
                      ? SelectionInFrame(view, shot.frame->Size())
                      : ViewTransform(shot.frame->Size(), view.turns, view.zoom, view.area).Region();
    shot.turns = view.turns;
    shot.autoCrop = view.autoCrop;
    return shot;
}

// Each stage runs only if the ones before gave no result: two faces or book pages, then automatic
// crop, then the plain cut. A decodable frame therefore gives at least one picture, and two only
// for a book spread.
std::vector<cv::Mat> CameraDevice::DevelopShot(const ShotFrame &shot, Shot kind, int colourMode, bool removeBackground)
{
    if (!shot.frame)
        return {};
    const cv::Mat full = shot.frame->Decode();
    if (full.empty())
        return {};
    // A region that misses the frame, or has no area, falls back to the whole frame instead of
    // failing.
    cv::Rect cut = ToPixels(shot.region, full.size());
    if (cut.area() <= 0)
        cut = cv::Rect(0, 0, full.cols, full.rows);
    const cv::Mat picture = imagefilters::Turn(full(cut), shot.turns);

    std::vector<cv::Mat> results;
    if (kind == Shot::TwoFaces) {
        auto documents = DocumentFinder::Find(picture, 2);
        if (documents.size() == 2)
            results.push_back(ComposeTwoFaces(picture, documents));
    }
    if (kind == Shot::Book) {
        // An open book: its two pages, each laid flat. Anything else is photographed as
        // usual.
        PageResult pages = PageFlattener::Flatten(picture, PageFlattener::Spread::Split);
        if (pages.outcome == PageOutcome::Pages && pages.spread && pages.pages.size() == 2)
            for (FlatPage &page : pages.pages)
                results.push_back(std::move(page.pixels));
    }
    if (results.empty() && shot.autoCrop) {
        // A curved page is laid flat; a flat one is cut out as before (the flattener
        // does that itself when it finds the sheet flat).
        PageResult page = PageFlattener::Flatten(picture, PageFlattener::Spread::Single);
        // A result neither curved nor cropped is not used; the document finder then gets its try
        // on the same picture.
        if (page.outcome == PageOutcome::Pages && (page.curved || page.cropped) && page.pages.size() == 1) {
            results.push_back(std::move(page.pages[0].pixels));
        } else {
            const auto documents = DocumentFinder::Find(picture, 1);
            if (!documents.empty())
                results.push_back(DocumentFinder::Straighten(picture, documents[0]));
        }
    }
    if (results.empty())
        results.push_back(picture);
    std::vector<cv::Mat> photos;
    for (cv::Mat &result : results) {
        // Background removal comes first, so it works on the picture before the colour mode
        // changes it.
        if (removeBackground)
            result = imagefilters::RemoveBackground(result);
        result = imagefilters::ApplyColourMode(result, colourMode);
        // Pixels of their own, in one block: the frame may be shared with the preview.
        cv::Mat photo = result.isContinuous() && result.data != full.data ? result : result.clone();
        if (!photo.isContinuous())
            photo = photo.clone();
        photos.push_back(photo);
    }
    return photos;
}

// Only describes the picture: the pixel pointer belongs to the matrix passed in, which must
// outlive the view.
TvImage CameraDevice::ViewOf(const cv::Mat &photo, int dpi, int quality)
{
    TvImage view{};
    view.width = photo.cols;
    view.height = photo.rows;
    view.stride = int(photo.step);
    view.channels = photo.channels();
    view.dpi_x = view.dpi_y = (dpi > 0 && dpi <= 10000) ? dpi : 200;
    view.quality = quality <= 0 ? 75 : std::min(quality, 100);
    view.pixels = photo.data;
    return view;
}

const TvImage *CameraDevice::Photograph(int colourMode, int dpi, int quality, bool removeBackground, bool twoFaces)
{
    return TakePictures(colourMode, dpi, quality, removeBackground, twoFaces ? Shot::TwoFaces : Shot::OneFace) > 0
               ? &m_photoViews[0]
               : nullptr;
}

int CameraDevice::PhotographBook(int colourMode, int dpi, int quality, bool removeBackground)
{
    return TakePictures(colourMode, dpi, quality, removeBackground, Shot::Book);
}

const TvImage *CameraDevice::PhotographAt(int index) const
{
    // Checked against the pictures of the last photograph, not the fixed array, which can still
    // hold views from an earlier one.
    return index >= 0 && size_t(index) < m_photos.size() ? &m_photoViews[size_t(index)] : nullptr;
}

int CameraDevice::TakePictures(int colourMode, int dpi, int quality, bool removeBackground, Shot shot)
{
    // Cleared before the shot is tried, so pictures handed out earlier become invalid even when no
    // new frame comes.
    m_photos.clear();
    const std::optional<ShotFrame> taken = TakeShot(kFirstFrameWait);
    if (!taken)
        return 0;
    std::vector<cv::Mat> photos = DevelopShot(*taken, shot, colourMode, removeBackground);
    for (size_t i = 0; i < photos.size() && i < m_photoViews.size(); ++i) {
        // Keeping the matrix here keeps its pixels alive for the view made next; both share the
        // same data, so nothing is copied.
        m_photos.push_back(photos[i]);
        m_photoViews[i] = ViewOf(photos[i], dpi, quality);
    }
    return int(m_photos.size());
}

// ---- recording ----------------------------------------------------------------------

bool CameraDevice::StartRecord(const std::string &path, int sizeIndex)
{
    if (!m_source || path.empty() || (sizeIndex != 0 && sizeIndex != 1))
        return false;
    {
        // A recorder that has failed does not block a new recording; it is finished by the
        // StopRecord below before being replaced.
        std::lock_guard lock(m_recordMutex);
        if (m_recorder && !m_recorder->Failed())
            return false; // one recording at a time; the running one goes on
    }
    StopRecord();
    const FrameSize size = sizeIndex == 0 ? FrameSize{640, 480} : FrameSize{1600, 1200};
    // Opened outside the lock, so the capture thread is not held up meanwhile, and published only
    // once it has started.
    auto recorder = Recorder::Start(path, size, m_source->FrameRate());
    if (!recorder)
        return false;
    {
        std::lock_guard lock(m_recordMutex);
        m_recorder = std::move(recorder);
    }
    // A recording needs frames even when nobody asked for the preview.
    StartCapture();
    return true;
}

void CameraDevice::StopRecord()
{
    // Moving the recorder out waits for an Offer in progress and leaves null behind, so later
    // frames skip recording and a second call does nothing.
    std::unique_ptr<Recorder> recorder;
    {
        std::lock_guard lock(m_recordMutex);
        recorder = std::move(m_recorder);
    }
    // Finished outside the lock, so the capture thread never waits for the file.
    if (recorder)
        recorder->Stop();
}

bool CameraDevice::IsRecording() const
{
    std::lock_guard lock(m_recordMutex);
    return m_recorder && !m_recorder->Failed();
}

// ---- sizes, formats, properties -----------------------------------------------------

int CameraDevice::ResolutionCount() const
{
    return m_source ? int(m_source->Sizes().size()) : 0;
}

// An index outside the list, or a device without a source, gives a default FrameSize.
FrameSize CameraDevice::ResolutionAt(int index) const
{
    if (!m_source)
        return {};
    const auto sizes = m_source->Sizes();
    return index >= 0 && index < int(sizes.size()) ? sizes[size_t(index)] : FrameSize{};
}

FrameSize CameraDevice::CurrentResolution() const
{
    return m_source ? m_source->CurrentSize() : FrameSize{};
}

void CameraDevice::SetResolution(FrameSize size)
{
    if (!m_source || size == m_source->CurrentSize())
        return;
    // A size the source does not list is ignored without stopping the capture.
    const auto sizes = m_source->Sizes();
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end())
        return;
    // Held from the stop to the restart, so no frame can be read by LatestFrame while the size is
    // changing.
    std::lock_guard life(m_lifeMutex);
    const bool wasRunning = StopCaptureLocked();
    m_source->SetSize(size);
    {
        // A frame of the old size must not be handed out; with capture running again, the next
        // TakeShot waits for one of the new size.
        std::lock_guard lock(m_frameMutex);
        m_newest.reset();
    }
    if (wasRunning)
        StartCaptureLocked();
}

bool CameraDevice::IsMjpegSupported() const
{
    return m_source && m_source->IsMjpegSupported();
}

// Follows the same steps as SetResolution, but without comparing first: a running capture is
// restarted even when the format is already the one asked for.
void CameraDevice::SetMjpeg(bool on)
{
    if (!m_source || !m_source->IsMjpegSupported())
        return;
    std::lock_guard life(m_lifeMutex);
    const bool wasRunning = StopCaptureLocked();
    m_source->SetMjpeg(on);
    {
        std::lock_guard lock(m_frameMutex);
        m_newest.reset();
    }
    if (wasRunning)
        StartCaptureLocked();
}

int CameraDevice::GetProperty(int property, int query)
{
    return m_source ? m_source->GetProperty(property, query) : 0;
}

void CameraDevice::SetProperty(int property, int value, bool automatic)
{
    if (m_source)
        m_source->SetProperty(property, value, automatic);
}
