#pragma once

/* libXBarcodeKit.so: reads the barcodes in an 8-bit grey picture.
 *
 * The library keeps the codes of the last decode in its own state, addressed by
 * index; the texts it returns (UTF-8, NUL-terminated) stay valid until the next call
 * of LaLibBarcode_Decode. Calls may come from any thread, but a decode and the getter
 * calls that read its codes belong together: callers serialise them as one unit.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Decodes the picture: one byte per pixel, top row first, each row padded to a
 * multiple of 4 bytes. Returns the number of codes found (0 when none or on bad
 * arguments). */
int LaLibBarcode_Decode(const uint8_t *pixels, int width, int height);

/* Content and type name of code index (0 .. count - 1) of the last decode; NULL for
 * an index out of range. Type names are ZXing-cpp's format names ("QRCode",
 * "Code128", "EAN-13", ...). */
const char *LaLibGetBarCodeString(int index);
const char *LaLibGetBarCodeTypeString(int index);

/* The whole content of code index of the last decode, which may hold NUL bytes: its
 * length in bytes goes to *length (when length is not NULL) and the bytes, followed by
 * one NUL byte that is not counted, are returned. A code holding text gives the text
 * in UTF-8 (the text LaLibGetBarCodeString returns, which a NUL byte of the content
 * cuts short for callers that read it up to its end); a code holding binary data gives
 * its bytes as they are. NULL and a length of 0 for an index out of range. Valid until
 * the next call of LaLibBarcode_Decode. */
const char *LaLibGetBarCodeBytes(int index, int *length);

/* Top-left corner of the code's bounding box in the picture, in pixels; 0 for an
 * index out of range. */
int GetBarCodeTypeXpos(int index);
int GetBarCodeTypeYpos(int index);

/* Decodes the picture as LaLibBarcode_Decode does, but hands each code, in the same
 * order, to found(context, text, type, x, y) before it returns instead of keeping it:
 * the texts are valid during the call only. The codes of the last LaLibBarcode_Decode
 * are left alone, and any number of these decodes may run at once, from any threads:
 * each reads on its calling thread alone, the caller keeping the cores busy by reading
 * several pictures at once. Returns the number of codes found. */
typedef void (*LaLibBarcodeFound)(void *context, const char *text, const char *type, int x, int y);
int LaLibBarcode_DecodeEach(const uint8_t *pixels, int width, int height, LaLibBarcodeFound found, void *context);

/* LaLibBarcode_DecodeEach with each code's whole content, as LaLibGetBarCodeBytes
 * gives it: found(context, bytes, length, type, x, y), the bytes valid during the call
 * only and followed by a NUL byte that length does not count. */
typedef void (*LaLibBarcodeFoundBytes)(void *context, const char *bytes, int length, const char *type, int x, int y);
int LaLibBarcode_DecodeEachBytes(const uint8_t *pixels, int width, int height, LaLibBarcodeFoundBytes found,
                                 void *context);

#ifdef __cplusplus
}
#endif
