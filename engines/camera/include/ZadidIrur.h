/* The camera engine's C interface: devices, live preview, photographs, recording,
 * camera properties and resolutions, and text recognition. The program loads
 * libZadidIrur.so from its own folder and looks each operation up by name; every
 * operation is optional to the program.
 *
 * Threads: every operation is called from the program's UI thread. The engine works
 * on threads of its own and reports through the TvWindow callbacks.
 * Text is UTF-8 and NUL-terminated. Sizes, counts and flags are int.
 */
#ifndef ZADIDIRUR_H
#define ZADIDIRUR_H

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
 * place; the engine writes it once, just before it posts TV_MSG_OCR_FINISHED. */
typedef struct TvOcrItem {
    char source[4096];
    char result_base[4096];
    uint8_t finished;
} TvOcrItem;

typedef intptr_t TvDevice;    /* 0 = none */
typedef intptr_t TvOcrEngine; /* 0 = none */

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
 * OCRisSupport: non-zero when Tesseract starts with the data of at least one of the
 * languages below. The data folder is TESSDATA_PREFIX when set, else the system's.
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
 * A missing file, a file that is not a picture, or one the image kit cannot read gives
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

#ifdef __cplusplus
}
#endif

#endif /* ZADIDIRUR_H */
