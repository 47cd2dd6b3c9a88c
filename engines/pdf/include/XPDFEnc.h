#pragma once

/* The PDF library: writes a PDF document of pages that show pictures, over qpdf.
 *
 * Texts and paths are narrow strings in the host's code page (UTF-8 here); a length
 * of 0 means a NUL-terminated text. A handle is used from one thread at a time.
 *
 * Errors. With the parameter "errorpolicy" = "return", PDF_begin_document,
 * PDF_open_image_file and PDF_import_pdf_pages report failure by returning -1. Any other failure raises an
 * exception on the handle: the failing call and every later call on it do nothing
 * (as if unwound) until pdf_catch, which the caller arms with pdf_jbuf before its
 * first document call and tests after its last. PDF_get_errnum, PDF_get_apiname and
 * PDF_get_errmsg describe the last error either way.
 *
 * Output. PDF_begin_document creates a temporary file beside the target (so it fails
 * at once when the target cannot be created); PDF_end_document writes the document
 * into it and renames it over the target only when it is complete. A document that is
 * never ended, or whose writing fails, leaves no file, and an existing file at the
 * target path stays as it was.
 *
 * Pictures. A JPEG file is embedded as it is (DCTDecode: grey, RGB or CMYK), its data
 * checked when it is opened and copied file to file when the document is written; one
 * that was rewritten in between is read and checked again and must still be sound and
 * of the size opened. PNG, BMP and TIFF are decoded and Flate-compressed. Picture data
 * is read from the files when the document is written, not held in memory. One pixel
 * is one PDF unit. A JPEG with an EXIF orientation is placed upright: its bytes stay as
 * they are and the placement turns or mirrors it, so its placed width and height are
 * those of the upright picture.
 */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PDF_s PDF;
typedef struct pdf_jmpbuf_s pdf_jmpbuf;

/* Error numbers of PDF_get_errnum. */
#define PDF_ERR_NONE 0
#define PDF_ERR_MEMORY 1000
#define PDF_ERR_FILE_CREATE 1001
#define PDF_ERR_FILE_WRITE 1002
#define PDF_ERR_IMAGE_OPEN 1003
#define PDF_ERR_IMAGE_HANDLE 1004
#define PDF_ERR_SCOPE 1005
#define PDF_ERR_PARAMETER 1006
#define PDF_ERR_IMAGE_DATA 1007
#define PDF_ERR_CANCELLED 1008
#define PDF_ERR_INTERNAL 1099

/* A new handle, or NULL when memory is short. */
PDF *PDF_new(void);
/* Releases everything; a document still open is dropped without leaving a file. */
void PDF_delete(PDF *p);

/* Arms the exception trap (clearing an earlier exception); never NULL for a handle. */
pdf_jmpbuf *pdf_jbuf(PDF *p);
/* 1 when an exception was raised since pdf_jbuf, else 0; disarms the trap. */
int pdf_catch(PDF *p);

/* "errorpolicy": "return" or "exception"; "hypertextencoding": "host" or "unicode";
 * "fakebold": "true" or "false" (this library draws no visible text); "textfont": the
 * path of a TrueType font to embed for hidden text (Tesseract's glyph-less pdf.ttf is
 * made for it), set before the first hidden word; without it the font is named but not
 * embedded, which viewers accept for text they never draw. */
void PDF_set_parameter(PDF *p, const char *key, const char *value);

int PDF_begin_document(PDF *p, const char *filename, int len, const char *optlist);

/* Progress of PDF_end_document, which reads the pictures and writes the document:
 * called after each picture is written with the count written so far and the count in
 * the document, on the thread that ends the document. Returning 0 cancels the writing:
 * PDF_end_document then raises PDF_ERR_CANCELLED and leaves no file. NULL for none. */
typedef int (*PDF_progress_proc)(void *context, int written, int total);
void PDF_set_progress(PDF *p, PDF_progress_proc progress, void *context);
void PDF_end_document(PDF *p, const char *optlist);

/* Document information: "Creator", "Author", "Title", "Subject", "Keywords" or a key
 * of the caller's own. */
void PDF_set_info(PDF *p, const char *key, const char *value);

void PDF_begin_page_ext(PDF *p, double width, double height, const char *optlist);
void PDF_end_page_ext(PDF *p, const char *optlist);

/* imagetype: "jpeg", "png", "bmp", "tiff" or "auto". When the file's content is a
 * different supported format than the type named, the content wins. Returns an image
 * handle (0 or more), or -1. */
int PDF_open_image_file(PDF *p, const char *imagetype, const char *filename, const char *optlist, int intparam);
/* Draws the image upright with its lower-left corner at (x, y), scale units per pixel. */
void PDF_place_image(PDF *p, int image, double x, double y, double scale);
void PDF_close_image(PDF *p, int image);

/* Appends every page of the PDF file, in its order and as it is (its content, pictures,
 * fonts and size), after the pages made so far; in document scope. Returns the number
 * of pages added, or -1 (under the "return" error policy) when the file cannot be read
 * as a PDF, needs a password or has no pages. The file is read again when the document
 * is written, so it must stay in place until then. */
int PDF_import_pdf_pages(PDF *p, const char *filename);

/* Hidden text, so that viewers find, select and copy a word where a picture shows it:
 * the word is drawn invisibly (text render mode 3) over the current page, stretched to
 * its box (lower-left x and y, width and height in page units). text is UTF-8; the
 * characters beyond the Basic Multilingual Plane are left out. The font is a composite
 * one with a ToUnicode map, so any script copies as it was recognised. */
void PDF_add_hidden_word(PDF *p, double x, double y, double width, double height, const char *text);

int PDF_get_errnum(PDF *p);
const char *PDF_get_apiname(PDF *p);
const char *PDF_get_errmsg(PDF *p);

#ifdef __cplusplus
}
#endif
