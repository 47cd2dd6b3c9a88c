/* The camera engine's C interface: devices, live preview, photographs, recording,
 * camera properties and resolutions, and text recognition. The program loads
 * libZadidIrur.so from its own folder and looks each operation up by name; every
 * operation is optional to the program.
 *
 * Threads: every operation is called from the program's UI thread, except the shot
 * operations (TakeShot and the others below it), which any thread may call. The engine
 * works on threads of its own and reports through the TvWindow callbacks.
 * Failures: no operation lets an exception out or ends the program; an operation that
 * fails inside (out of memory, a processing error) gives its failure value: no
 * picture (NULL), 0, or nothing. The capture thread skips a frame it cannot handle.
 * Text is UTF-8 and NUL-terminated. Sizes, counts and flags are int.
 */
#ifndef ZADIDIRUR_H
#define ZADIDIRUR_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define TV_EXPORT __attribute__((visibility("default")))
#else
#define TV_EXPORT
#endif

/* Host-owned; outlives every device or OCR engine made with it. */
typedef struct TvWindow {
    void *host;
    /* any thread; text may be NULL; the host copies text before returning */
    void (*post)(void *host, int message, intptr_t wparam, const char *text);
    /* engine thread; RGB888, top row first; the host copies the pixels before returning */
    void (*present)(void *host, const uint8_t *rgb, int width, int height, int stride);
} TvWindow;

/* Engine-owned; valid until the next capture call on that device. */
typedef struct TvImage {
    int width, height, stride, channels; /* channels 1 (grey) or 3 (RGB), top row first */
    int dpi_x, dpi_y, quality;
    const uint8_t *pixels;
} TvImage;

/* One entry of a recognition queue. Paths are cut to fit, NUL-terminated.
 * source: the picture path as queued; result_base: the base of the four result files.
 * Both hold UTF-8 and are cut at a character boundary, so a cut field is still valid
 * text (paths longer than 4095 bytes cannot be opened on Linux anyway).
 * finished: 0 while queued or being recognised, 1 once the four result files are in
 * place. The engine's worker thread writes it once, with release order (an atomic
 * store, memory_order_release), before it posts TV_MSG_OCR_FINISHED; the host reads it
 * with acquire order after that message, for example
 * std::atomic_ref<const uint8_t>(item->finished).load(std::memory_order_acquire), so
 * that the result files are complete when it sees 1. */
typedef struct TvOcrItem {
    char source[4096];
    char result_base[4096];
    uint8_t finished;
} TvOcrItem;

typedef intptr_t TvDevice;    /* 0 = none */
typedef intptr_t TvOcrEngine; /* 0 = none */
typedef intptr_t TvOcrReader; /* 0 = none */
typedef intptr_t TvShot;      /* 0 = none */

/* A word found by OcrReadPicture: its box in the picture's pixels (right and bottom
 * exclusive) and its text (UTF-8). */
typedef struct TvOcrWord {
    int left, top, right, bottom;
    const char *text;
} TvOcrWord;

/* Messages the engine posts through TvWindow.post. */
#define TV_MSG_AUTO_CAPTURE 1326 /* automatic capture fired */
#define TV_MSG_OCR_FINISHED 1330 /* wparam 5, text = the picture path */

/* Colour modes of GetImageFromCam. */
#define TV_COLOUR_BLACK_WHITE 0
#define TV_COLOUR_GREY 1
#define TV_COLOUR_COLOUR 2

/* PreviewMouse events. */
#define TV_MOUSE_PRESS 1
#define TV_MOUSE_MOVE 2
#define TV_MOUSE_RELEASE 3

/* The camera half: how this engine behaves where the interface leaves it open.
 *
 * Devices
 *  - InitStack forgets the camera list and the last scan. AddPidVidList appends a USB
 *    (product, vendor) id; the flag is kept with the entry and changes nothing: only
 *    the order of the list counts. ScanVideoDevice finds the V4L2 video capture devices
 *    (a camera's metadata node is left out): listed ids first, in list order, then
 *    every other capture device in node order, so an ordinary webcam works too.
 *  - CreateVideoDevice: when TERVIO_CAMERA_SOURCE is set, camera 0 is the file source
 *    and camera n >= 1 is the n-th camera found; otherwise camera n is the (n+1)-th
 *    found. It scans first if nothing was scanned since InitStack. An index without a
 *    device (or a source that cannot be read) still gives a handle: its operations do
 *    nothing and it gives no picture. The reserved argument is ignored; window may be
 *    NULL (nothing is presented or posted). Handles are numbers, never pointers: a
 *    closed or made-up handle makes every call a no-op giving 0 or NULL.
 *  - UnInitStack closes every device still open (threads stopped, recordings finished).
 *    Unloading the library does the same.
 *
 * Formats, sizes and properties
 *  - A V4L2 camera starts in YUYV (the MJPEG box of the program starts unchecked) at its
 *    largest YUYV size, or in MJPEG when it has no YUYV. SetMjpegFormat switches the
 *    format, keeping the size when the other format has it, else taking its largest.
 *    The resolution list is the distinct sizes of the current format, ascending.
 *    SetResolution takes only a listed size; anything else is ignored. Changing the
 *    size or format restarts the stream for a moment; a recording goes on.
 *  - Properties: 1 brightness, 2 contrast, 3 hue, 4 saturation, 5 sharpness, 6 gamma,
 *    7 white balance temperature with automatic white balance, 8 absolute exposure time
 *    with automatic exposure (on = aperture priority, the UVC cameras' automatic mode,
 *    or full automatic; off = manual). Values are the camera's own units, clamped to
 *    the control's range and step; in an automatic mode the value is left to the
 *    camera. A control the camera lacks, an unknown property or query: 0 (so minimum =
 *    maximum). The file source has no properties: every query gives 0.
 *  - The file source (TERVIO_CAMERA_SOURCE): a picture (JPEG, PNG, TIFF, BMP), a folder
 *    of them (each shown 4 s, in name order, looping; unreadable files skipped; the
 *    first readable picture sets the size and the others are fitted into it on black),
 *    or a video (plain files in ordinary containers only, never playlists or URLs),
 *    looped at its own frame rate. Its sizes are native (long side at most 4096), half
 *    and quarter, rounded up. Stills are presented 15 times a second.
 *
 * Preview (on the engine's capture thread, started by StartPreview)
 *  - Every frame presented has the size of the area given by SetVideoPos (640 x 480
 *    until then; x and y are the host's business); an empty area presents nothing. The
 *    picture is fitted whole into the area, centred on black, so PreviewMouse
 *    coordinates are area coordinates.
 *  - ZoomIn / ZoomOut: digital zoom on the centre in steps of 1.25, from 1 to 8 times.
 *    VideoFit goes back to the whole picture. RotateLeft / RotateRight: quarter turns of
 *    the preview, the photographs and the recording.
 *  - SetSelect: the first call starts the selection mode; the user drags a rectangle
 *    (PreviewMouse press, move, release; points held to the picture; a drag smaller than
 *    4 pixels selects nothing and the mode stays on). The rectangle, drawn in red, is
 *    kept in frame terms and crops every later photograph. The next SetSelect clears it
 *    (or leaves the mode).
 *  - With EnableAutoCrop on, the document a photograph would be cut to is outlined in
 *    green.
 *
 * Photographs
 *  - GetImageFromCam takes the newest frame (waiting up to 3 s for a first one; without
 *    a running preview it reads one itself), at the current resolution; cuts it to the
 *    selection, or else to the zoomed part; turns it; then automatic crop, background
 *    removal and the colour mode (2 colour RGB, 1 grey, 0 black and white by an
 *    adaptive threshold; any other value: colour). NULL when there is no frame (no
 *    camera, camera unplugged, unreadable source). reserved0 is ignored; reserved200 is
 *    the DPI recorded in the picture (200 when outside 1..10000); quality is carried
 *    (75 when 0 or less, at most 100).
 *  - Automatic crop: the largest convex quadrilateral covering at least 5% of the
 *    picture and standing out from the desk (one covering nearly all of it is the whole
 *    view, not a document); its perspective is straightened to an upright rectangle as
 *    large as its longer edges. A page curved up towards a book's spine is laid flat
 *    instead (the surface modelled from its outline and text lines). No document: the
 *    whole picture.
 *  - GetImageFromCamD: the two largest documents, each straightened, the left one (or
 *    the upper one, when they lie one above the other) above the other, each centred on
 *    white, with no gap. Fewer than two: exactly what GetImageFromCam gives.
 *  - Automatic capture: the scene is sampled ten times a second; after it has changed
 *    (a document laid down, turned or taken away) and then stayed still for one second,
 *    TV_MSG_AUTO_CAPTURE is posted once (wparam 0, text NULL). What lies there when it
 *    is switched on counts as taken; a change that returns to the scene last taken does
 *    not fire.
 *  - VideoIsBian: non-zero after an odd number of quarter turns.
 *
 * Recording
 *  - StartRecord gives 1 when recording started, 0 when refused: an extension other
 *    than .wmv (ASF, WMV2) or .avi (AVI, MJPEG), in any case; a size index other than
 *    0 (640 x 480) or 1 (1600 x 1200); a file that cannot be created (a missing folder
 *    is not created); a file of that name that exists already (it is never replaced:
 *    the host takes another name); a recording already running (it goes on). It starts the capture
 *    if the preview has not been started.
 *  - The picture is what the preview shows (turns and zoom, without outlines), fitted
 *    into the recording size on black, at the camera's frame rate (a video source: its
 *    own; pictures: 15), each frame stamped with the time it arrived, so the file lasts
 *    as long as the recording did. The file is written in place.
 *  - StopRecord, CloseVideoDevice and UnInitStack finish the file. A write error (a full
 *    disk) or the file's folder disappearing stops the recording by itself; what was
 *    written stays playable; a later StartRecord works as usual.
 */

/* Devices */
TV_EXPORT void InitStack(void);
TV_EXPORT void ScanVideoDevice(void);
TV_EXPORT void UnInitStack(void);
TV_EXPORT void AddPidVidList(int pid, int vid, int flag);
TV_EXPORT TvDevice CreateVideoDevice(int index, int reserved, TvWindow *window);

/* Preview */
TV_EXPORT void StartPreview(TvDevice dev);
TV_EXPORT void CloseVideoDevice(TvDevice dev);
TV_EXPORT void VideoFit(TvDevice dev);
TV_EXPORT void SetSelect(TvDevice dev);
TV_EXPORT void ZoomIn(TvDevice dev);
TV_EXPORT void ZoomOut(TvDevice dev);
TV_EXPORT void RotateLeft(TvDevice dev);
TV_EXPORT void RotateRight(TvDevice dev);
TV_EXPORT void StopRecord(TvDevice dev);
TV_EXPORT void SetVideoPos(TvDevice dev, int x, int y, int width, int height);
TV_EXPORT void EnableAutoCrop(TvDevice dev, int on);
TV_EXPORT void EnableAutoGrap(TvDevice dev, int on);
TV_EXPORT int VideoIsBian(TvDevice dev);
/* Mouse on the preview area, for the rectangle selection: event TV_MOUSE_*. */
TV_EXPORT void PreviewMouse(TvDevice dev, int event, int x, int y);

/* Photographs: one face, and both faces as one picture. NULL when there is none. */
TV_EXPORT const TvImage *GetImageFromCam(TvDevice dev, int colourMode, int reserved0, int reserved200, int quality,
                                         int removeBackground);
TV_EXPORT const TvImage *GetImageFromCamD(TvDevice dev, int colourMode, int reserved0, int reserved200, int quality,
                                          int removeBackground);
/* Book mode (ours): GetImagePagesFromCam photographs as GetImageFromCam does, but an
 * open book is split at its spine into its left and right page, each laid flat, before
 * background removal and the colour mode. It gives the number of pictures: 2 for a
 * spread, 1 when no spread is found (the picture GetImageFromCam gives), 0 when there is
 * no frame. GetImagePageAt gives picture index (0 the left page), valid until the next
 * capture call on the device; NULL for another index. */
TV_EXPORT int GetImagePagesFromCam(TvDevice dev, int colourMode, int reserved0, int reserved200, int quality,
                                   int removeBackground);
TV_EXPORT const TvImage *GetImagePageAt(TvDevice dev, int index);

/* Photographs off the UI thread (ours), for a capture session that takes photographs
 * on a worker while the preview goes on.
 *
 * TakeShot (any thread): the newest frame with the view at this moment (selection,
 * zoom, quarter turns, automatic crop), as GetImageFromCam would photograph it; waits
 * up to waitMs for a first frame (0: not at all), and without a running preview reads
 * one itself. 0 when there is no frame, the handle is bad, or the device is closed
 * meanwhile (CloseVideoDevice wakes a waiting TakeShot at once). A shot is
 * independent of its device: it stays usable after the device is closed, until
 * ReleaseShot.
 * DevelopShot (any thread, the work on the calling thread): makes the shot's pictures
 * as GetImageFromCam (kind TV_SHOT_ONE_FACE), GetImageFromCamD (TV_SHOT_TWO_FACES) or
 * GetImagePagesFromCam (TV_SHOT_BOOK) would, with the same arguments; the number of
 * pictures (0 when the frame cannot be used). Developing again replaces the pictures.
 * ShotPictureAt: picture index of the last development, valid until the shot is
 * developed again or released; NULL for another index.
 * ShotFrameSize: the frame's size and whether the view was a quarter turn off (the
 * size GetCurtResolutionWidth/Height and VideoIsBian gave at that moment); 0 for a bad
 * handle, 1 otherwise. Any pointer may be NULL.
 * ReleaseShot: frees the shot and its pictures; bad handles are ignored.
 * One shot is used by one thread at a time; different shots work in parallel. */
#define TV_SHOT_ONE_FACE 0
#define TV_SHOT_TWO_FACES 1
#define TV_SHOT_BOOK 2
TV_EXPORT TvShot TakeShot(TvDevice dev, int waitMs);
TV_EXPORT int DevelopShot(TvShot shot, int kind, int colourMode, int reserved200, int quality, int removeBackground);
TV_EXPORT const TvImage *ShotPictureAt(TvShot shot, int index);
TV_EXPORT int ShotFrameSize(TvShot shot, int *width, int *height, int *quarterTurned);
TV_EXPORT void ReleaseShot(TvShot shot);

/* Recording */
TV_EXPORT int StartRecord(TvDevice dev, const char *path, int reserved, int sizeIndex);

/* Resolutions and formats */
TV_EXPORT int GetResolutionNum(TvDevice dev);
TV_EXPORT int GetResolutionIndexWidth(TvDevice dev, int index);
TV_EXPORT int GetResolutionIndexHeight(TvDevice dev, int index);
TV_EXPORT int GetCurtResolutionWidth(TvDevice dev);
TV_EXPORT int GetCurtResolutionHeight(TvDevice dev);
TV_EXPORT void SetResolution(TvDevice dev, int width, int height);
TV_EXPORT int IsMjpegSupport(TvDevice dev);
TV_EXPORT void SetMjpegFormat(TvDevice dev, int on);

/* Camera properties */
TV_EXPORT int GetVideoPro(TvDevice dev, int property, int query);
TV_EXPORT void SetVideoPro(TvDevice dev, int property, int value, int automatic);

/* Text recognition (Tesseract).
 *
 * OCRisSupport: non-zero when the data of at least one of the languages below is
 * installed: a readable file shaped like Tesseract's trained data (its table of parts).
 * No model is loaded, so the answer is quick. The data folder is TESSDATA_PREFIX when
 * set, else the system's.
 *
 * CreateOcrEngine: an engine with its own worker thread; window may be NULL (then
 * nothing is posted). Returns 0 when the engine cannot be made.
 * DestoryOcrEngine: stops the worker, cancelling a recognition in progress, joins it
 * and frees the engine and its list; it returns promptly. Unknown or already destroyed
 * handles are ignored by every operation (0, NULL or nothing).
 *
 * SetCurrentLOCRanguage: the language for the entries queued from now on, one of
 * "ChinesePRC+English" (the default of a new engine), "ChineseTaiwan+English",
 * "English", "German", "Russian", "Spanish", "French", "Japanese+English", "Korean",
 * "Greek", "Arabic", "Finnish". Any other key, or NULL, leaves the language as it is.
 * When only part of a choice's language data is installed the rest is used; when none
 * is, each result is one line saying which language data is missing.
 *
 * AddOCRList: queues a picture; NULL paths are ignored. The worker recognises entries
 * in queue order and writes resultBasePath + ".txt" (UTF-8 text, Tesseract's lines,
 * an empty line between paragraphs), ".rtf" (all non-ASCII as RTF Unicode escapes), ".xls"
 * (an Excel 97-2003 workbook, one line per row in column A) and ".html" (UTF-8 page),
 * each written under a temporary name and renamed. Then it sets the entry's finished
 * byte and posts TV_MSG_OCR_FINISHED with wparam 5 and the picture path as given.
 * A missing file, a file that is not a picture, or one the picture codecs cannot read gives
 * an empty result, still finished and posted. Very large pictures are scaled down
 * before recognition. Tesseract is started once per language choice and reused.
 *
 * GetOcrListLen / GetOcrListAt: the entries in queue order; NULL for an index out of
 * range. Entries are never moved or removed while the engine lives, so a returned
 * pointer stays valid until DestoryOcrEngine; the program only reads through it. */
TV_EXPORT int OCRisSupport(void);
TV_EXPORT TvOcrEngine CreateOcrEngine(TvWindow *window);
TV_EXPORT void DestoryOcrEngine(TvOcrEngine engine);
TV_EXPORT void SetCurrentLOCRanguage(TvOcrEngine engine, const char *key);
TV_EXPORT void AddOCRList(TvOcrEngine engine, const char *picturePath, const char *resultBasePath);
TV_EXPORT int GetOcrListLen(TvOcrEngine engine);
TV_EXPORT const TvOcrItem *GetOcrListAt(TvOcrEngine engine, int index);

/* Text recognition for batch work (the command-line tools): a reader recognises one
 * picture at a time, synchronously, on the calling thread; readers used on different
 * threads work in parallel. Languages are Tesseract's codes joined with '+'
 * ("chi_sim+eng").
 *
 * OcrDataFolder: the language data folder in use, with a trailing '/'; "" when none.
 * OcrMissingLanguage: 1 when a code of the list has no data installed (the first such
 * code is copied into code, at most size bytes with its NUL), 0 when all are there, -1
 * for an empty list or a code that is not a plain name.
 * CreateOcrReader: 0 when Tesseract cannot start with the languages.
 * OcrReadPicture: 1 when the picture was read and recognised (it may hold no text), 0
 * when the file is not a picture the codecs can read. The reader then holds the page
 * until the next call: OcrReaderWordCount / OcrReaderWord give its words in reading
 * order, and OcrReaderResult the page in one of the result formats the engine writes
 * ("txt", "html" with the title given, "rtf", "xls"), its size in *size; NULL for an
 * unknown format. Bad handles give 0, NULL or nothing. */
TV_EXPORT const char *OcrDataFolder(void);
TV_EXPORT int OcrMissingLanguage(const char *languages, char *code, int size);
TV_EXPORT TvOcrReader CreateOcrReader(const char *languages);
TV_EXPORT void DestroyOcrReader(TvOcrReader reader);
TV_EXPORT int OcrReadPicture(TvOcrReader reader, const char *picturePath);
TV_EXPORT int OcrReaderWordCount(TvOcrReader reader);
TV_EXPORT const TvOcrWord *OcrReaderWord(TvOcrReader reader, int index);
TV_EXPORT const char *OcrReaderResult(TvOcrReader reader, const char *format, const char *title, size_t *size);

/* Photographed pages laid flat (the command-line tools): a page photographed on a desk,
 * curved up towards a book's spine, turned and lit unevenly, is found, its curve and
 * perspective taken out, and it is cut out as a flat page at its own resolution; with
 * book non-zero an open book is split at its spine into its left and right page.
 *
 * FindPagesInPicture: reads the picture file (the decode limits of every picture apply)
 * and looks for its page(s); 0 only when out of memory. Each handle is used by one
 * thread at a time; handles on different threads work in parallel.
 * PagesCount: the pages found, in reading order; 0 when none (PagesReason says why, in
 * one English line; "" when pages were found).
 * PagesJpeg: a page encoded as JPEG with the picture's resolution, its size in *size;
 * valid until the next call on the handle; NULL for a bad index or when it cannot be
 * encoded.
 * ReleasePages: frees the handle; bad handles are ignored. */
typedef intptr_t TvPages; /* 0 = none */
TV_EXPORT TvPages FindPagesInPicture(const char *picturePath, int book);
TV_EXPORT int PagesCount(TvPages pages);
TV_EXPORT const char *PagesReason(TvPages pages);
TV_EXPORT const uint8_t *PagesJpeg(TvPages pages, int index, int quality, size_t *size);
TV_EXPORT void ReleasePages(TvPages pages);

#ifdef __cplusplus
}
#endif

#endif /* ZADIDIRUR_H */
