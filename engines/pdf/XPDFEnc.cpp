// The C interface of the PDF library. Each operation runs PdfDocument under a guard
// that turns its C++ exceptions into the handle's error state: -1 for the operations
// that may fail by value under the "return" error policy, and otherwise an exception
// raised on the handle that skips every later call until pdf_catch.

#include "XPDFEnc.h"

#include "PdfDocument.h"
#include "PdfError.h"

#include <new>
#include <string>

struct pdf_jmpbuf_s
{
    int armed = 0;
};

struct PDF_s
{
    PdfDocument document;
    pdf_jmpbuf_s jbuf;
    // Set by Guard when a failure raises; while it is true, Guard skips the call. pdf_jbuf and
    // pdf_catch clear it but leave the error fields below, so the error can still be read after
    // the catch.
    bool raised = false;
    int errnum = PDF_ERR_NONE;
    std::string apiname;
    std::string errmsg;
};

namespace {

enum class Failure { Raise, ReturnByValue };

// A null pointer becomes an empty string. A positive length takes exactly that many bytes without
// looking for a terminator; zero or less reads up to the NUL.
std::string Text(const char *text, int length = 0)
{
    if (!text)
        return {};
    return length > 0 ? std::string(text, size_t(length)) : std::string(text);
}

void Record(PDF *p, const char *api, int number, const std::string &message)
{
    p->errnum = number;
    p->apiname = api;
    p->errmsg = message;
}

// Runs one operation and returns its result, or failed when the handle is null, already raised, or
// the call throws. The handlers go from specific to general, since PdfError and bad_alloc are also
// std::exceptions and would otherwise lose their numbers.
template <class R, class F> R Guard(PDF *p, const char *api, Failure failure, R failed, F &&call)
{
    if (!p || p->raised)
        return failed;
    try {
        return call();
    } catch (const PdfError &error) {
        Record(p, api, error.Number(), error.what());
    } catch (const std::bad_alloc &) {
        Record(p, api, PDF_ERR_MEMORY, "Out of memory");
    } catch (const std::exception &error) {
        Record(p, api, PDF_ERR_INTERNAL, error.what());
    } catch (...) {
        Record(p, api, PDF_ERR_INTERNAL, "Unknown failure");
    }
    // Both must hold: the operation has a return value for failure and the document's policy asks
    // for it. The document is then not abandoned and later calls still run.
    if (failure == Failure::ReturnByValue && p->document.ReturnsErrors())
        return failed;
    // An exception ends the document: nothing half-written is left behind.
    p->raised = true;
    p->document.Abandon();
    return failed;
}

template <class F> void GuardVoid(PDF *p, const char *api, F &&call)
{
    // Guard needs a result type, so the lambda supplies a 0 that is dropped.
    Guard(p, api, Failure::Raise, 0, [&] {
        call();
        return 0;
    });
}

} // namespace

extern "C" {

PDF *PDF_new(void)
{
    return new (std::nothrow) PDF_s();
}

void PDF_delete(PDF *p)
{
    delete p;
}

pdf_jmpbuf *pdf_jbuf(PDF *p)
{
    if (!p)
        return nullptr;
    p->raised = false;
    p->jbuf.armed = 1;
    return &p->jbuf;
}

int pdf_catch(PDF *p)
{
    if (!p)
        return 0;
    // Taken before the flag is cleared, so a second pdf_catch returns 0.
    const int raised = p->raised ? 1 : 0;
    p->raised = false;
    p->jbuf.armed = 0;
    return raised;
}

void PDF_set_parameter(PDF *p, const char *key, const char *value)
{
    GuardVoid(p, "PDF_set_parameter", [&] { p->document.SetParameter(Text(key), Text(value)); });
}

int PDF_begin_document(PDF *p, const char *filename, int len, const char *)
{
    return Guard(p, "PDF_begin_document", Failure::ReturnByValue, -1, [&] {
        p->document.BeginDocument(Text(filename, len));
        return 1;
    });
}

void PDF_set_progress(PDF *p, PDF_progress_proc progress, void *context)
{
    GuardVoid(p, "PDF_set_progress", [&] {
        // A null callback must become an empty std::function, since a lambda around a null pointer
        // would look callable. context is kept as a bare pointer and has to stay valid for as long
        // as the callback can be called.
        p->document.SetProgress(progress ? std::function<bool(int, int)>([progress, context](int written, int total) {
            return progress(context, written, total) != 0;
        })
                                         : std::function<bool(int, int)>());
    });
}

void PDF_end_document(PDF *p, const char *)
{
    GuardVoid(p, "PDF_end_document", [&] { p->document.EndDocument(); });
}

void PDF_set_info(PDF *p, const char *key, const char *value)
{
    GuardVoid(p, "PDF_set_info", [&] { p->document.SetInfo(Text(key), Text(value)); });
}

void PDF_begin_page_ext(PDF *p, double width, double height, const char *)
{
    GuardVoid(p, "PDF_begin_page_ext", [&] { p->document.BeginPage(width, height); });
}

void PDF_end_page_ext(PDF *p, const char *)
{
    GuardVoid(p, "PDF_end_page_ext", [&] { p->document.EndPage(); });
}

int PDF_open_image_file(PDF *p, const char *imagetype, const char *filename, const char *, int)
{
    return Guard(p, "PDF_open_image_file", Failure::ReturnByValue, -1,
                 [&] { return p->document.OpenImage(Text(imagetype), Text(filename)); });
}

void PDF_place_image(PDF *p, int image, double x, double y, double scale)
{
    GuardVoid(p, "PDF_place_image", [&] { p->document.PlaceImage(image, x, y, scale); });
}

void PDF_close_image(PDF *p, int image)
{
    GuardVoid(p, "PDF_close_image", [&] { p->document.CloseImage(image); });
}

void PDF_add_hidden_word(PDF *p, double x, double y, double width, double height, const char *text)
{
    GuardVoid(p, "PDF_add_hidden_word", [&] { p->document.AddHiddenWord(x, y, width, height, Text(text)); });
}

int PDF_import_pdf_pages(PDF *p, const char *filename)
{
    return Guard(p, "PDF_import_pdf_pages", Failure::ReturnByValue, -1,
                 [&] { return p->document.ImportPages(Text(filename)); });
}

int PDF_get_errnum(PDF *p)
{
    // Reads the handle directly instead of through Guard, so it works while an exception is
    // raised.
    return p ? p->errnum : PDF_ERR_NONE;
}

const char *PDF_get_apiname(PDF *p)
{
    return p ? p->apiname.c_str() : "";
}

const char *PDF_get_errmsg(PDF *p)
{
    // The pointer leads into the handle's own string, so it is good only until the next recorded
    // error or PDF_delete.
    return p ? p->errmsg.c_str() : "";
}

} // extern "C"
