#include "WritePdf.h"

#include "XPDFEnc.h"
#include "core/ImageType.h"
#include "core/PictureHeader.h"
#include "core/PictureResolution.h"

#include <QFile>

#include <cstdio>

namespace {

void Diagnostic(const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString LibraryText(const char *text)
{
    return QString::fromLocal8Bit(text ? text : "");
}

struct ProgressContext
{
    const PdfProgress *progress;
    int opened;
    int total;
    bool cancelled;
};

int WritingProgress(void *context, int written, int)
{
    auto *c = static_cast<ProgressContext *>(context);
    if (!(*c->progress)(c->opened + written, c->total))
        c->cancelled = true;
    return c->cancelled ? 0 : 1;
}

// The page of one picture; its resolution is read only when the page size needs it.
PdfPagePlacement PageOf(const std::string &path, const core::PictureHeader &header, PdfPageSize pageSize)
{
    int dpiX = 0, dpiY = 0;
    if (pageSize == PdfPageSize::Resolution) {
        const core::PictureResolution resolution = core::PictureResolution::Read(path, header.type);
        // The resolution is stored for the stored pixels' sides.
        dpiX = core::SwapsSides(header.orientation) ? resolution.dpiY : resolution.dpiX;
        dpiY = core::SwapsSides(header.orientation) ? resolution.dpiX : resolution.dpiY;
    }
    return PlacePictureOnPage(header.UprightWidth(), header.UprightHeight(), dpiX, dpiY, pageSize);
}

PdfWriteReport Write(const PdfDocInfo &info, const QStringList &paths, const QString &output, EmptyDocument empty,
                     const PdfTextSource *textOf, const std::string &textFont, const PdfProgress &progress,
                     PdfPageSize pageSize)
{
    PdfWriteReport report;
    PDF *pdf = PDF_new();
    if (!pdf) {
        Diagnostic(QStringLiteral("PDF writer: cannot create the PDF writer object: out of memory"));
        return report;
    }

    pdf_jbuf(pdf);
    PDF_set_parameter(pdf, "errorpolicy", "return");
    PDF_set_parameter(pdf, "hypertextencoding", "host");

    if (PDF_begin_document(pdf, QFile::encodeName(output).constData(), 0, "") == -1) {
        Diagnostic(QStringLiteral("PDF writer: ") + LibraryText(PDF_get_errmsg(pdf)));
        PDF_delete(pdf);
        return report;
    }

    PDF_set_parameter(pdf, "fakebold", "true");
    if (!textFont.empty())
        PDF_set_parameter(pdf, "textfont", textFont.c_str());
    // The fields are copied so that a field without its terminating zero cannot run on.
    const auto field = [](const char (&text)[PdfDocInfo::kFieldSize]) {
        return QByteArray(text, qsizetype(qstrnlen(text, PdfDocInfo::kFieldSize)));
    };
    PDF_set_info(pdf, "Creator", field(info.creator).constData());
    PDF_set_info(pdf, "Author", field(info.author).constData());
    PDF_set_info(pdf, "Title", field(info.title).constData());

    bool textFailed = false;
    int pictures = 0; // pages made of pictures, which the library reads as it writes
    ProgressContext context{&progress, 0, int(paths.size()), false};
    for (int index = 0; index < paths.size() && !textFailed; ++index) {
        if (progress && !progress(index, context.total)) {
            context.cancelled = true;
            break;
        }
        const QString &path = paths[index];
        const QByteArray narrowPath = QFile::encodeName(path);
        if (IsPdfPath(path)) {
            const int added = PDF_import_pdf_pages(pdf, narrowPath.constData());
            if (added < 0)
                report.skipped.append({path, QStringLiteral("cannot be read as a PDF document: ") + LibraryText(PDF_get_errmsg(pdf))});
            else
                report.pages += added;
            continue;
        }
        const core::ImageType typeOfPath = core::ImageTypeOfPath(narrowPath.toStdString());
        const std::string type(core::PdfTypeName(typeOfPath));
        if (type.empty()) {
            report.skipped.append({path, QStringLiteral("not a picture type")});
            continue;
        }
        // The page size comes from the file's header; the picture itself is read only
        // by the library when the document is written.
        const auto header = core::PictureHeader::Read(narrowPath.toStdString(), typeOfPath);
        if (!header) {
            report.skipped.append({path, QStringLiteral("cannot be read as a picture")});
            continue;
        }
        // Opened before its page is begun, so a picture the library cannot take is
        // skipped like any other unusable file instead of abandoning the document.
        const int image = PDF_open_image_file(pdf, type.c_str(), narrowPath.constData(), "", 0);
        if (image == -1) {
            report.skipped.append({path, QStringLiteral("the PDF library cannot open it: ") + LibraryText(PDF_get_errmsg(pdf))});
            continue;
        }
        // The page holds the picture as shown upright (the library turns a JPEG that says
        // it was taken with the camera turned).
        const PdfPagePlacement page = PageOf(narrowPath.toStdString(), *header, pageSize);
        PDF_begin_page_ext(pdf, page.pageWidth, page.pageHeight, "");
        PDF_place_image(pdf, image, page.x, page.y, page.scale);
        PDF_close_image(pdf, image);
        if (textOf) {
            const std::optional<std::vector<PdfTextWord>> words = (*textOf)(index);
            if (!words) {
                report.skipped.append({path, QStringLiteral("its text could not be recognised")});
                textFailed = true;
            } else {
                // Word boxes are in the upright picture's pixels, top-left origin.
                const double pictureHeight = double(unsigned(header->UprightHeight()));
                for (const PdfTextWord &word : *words) {
                    if (word.right <= word.left || word.bottom <= word.top)
                        continue;
                    PDF_add_hidden_word(pdf, page.x + word.left * page.scale,
                                        page.y + (pictureHeight - word.bottom) * page.scale,
                                        (word.right - word.left) * page.scale, (word.bottom - word.top) * page.scale,
                                        word.text.c_str());
                }
            }
        }
        PDF_end_page_ext(pdf, "");
        ++report.pages;
        ++pictures;
    }

    if (context.cancelled || textFailed || (report.pages == 0 && empty == EmptyDocument::Refuse)) {
        report.cancelled = context.cancelled;
        report.pages = context.cancelled || textFailed ? 0 : report.pages;
        PDF_delete(pdf); // drops the document without leaving a file
        return report;
    }
    if (progress) {
        // The pictures are read and written now: one step each after the pages.
        context.opened = int(paths.size());
        context.total = int(paths.size()) + pictures;
        PDF_set_progress(pdf, &WritingProgress, &context);
    }
    PDF_end_document(pdf, "");

    if (pdf_catch(pdf)) {
        report.pages = 0;
        if (context.cancelled) {
            report.cancelled = true;
            PDF_delete(pdf);
            return report;
        }
        Diagnostic(QStringLiteral("PDF writer: exception occurred, the document was not written"));
        Diagnostic(QStringLiteral("[%1] %2: %3")
                       .arg(PDF_get_errnum(pdf))
                       .arg(LibraryText(PDF_get_apiname(pdf)), LibraryText(PDF_get_errmsg(pdf))));
        report.pages = 0;
    } else {
        report.written = true;
    }
    PDF_delete(pdf);
    return report;
}

} // namespace

PdfWriteReport WritePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output, EmptyDocument empty,
                        const PdfProgress &progress, PdfPageSize pageSize)
{
    return Write(info, paths, output, empty, nullptr, {}, progress, pageSize);
}

PdfWriteReport WriteSearchablePdf(const PdfDocInfo &info, const QStringList &paths, const QString &output,
                                  EmptyDocument empty, const PdfTextSource &textOf, const std::string &textFont,
                                  PdfPageSize pageSize)
{
    return Write(info, paths, output, empty, &textOf, textFont, {}, pageSize);
}

