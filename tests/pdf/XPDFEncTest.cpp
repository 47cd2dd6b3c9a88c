/*
 * Drives the PDF_ functions against real files and checks both ways a failure is told: -1 from a
 * call that may return, or a pending exception that pdf_catch reports. The usual path is PDF_new,
 * pdf_jbuf, PDF_begin_document, then pictures and pages, then PDF_end_document, the step at which
 * the pictures are read again. The fixture supplies a fresh folder with one JPEG in it, so tests
 * can count files to see what was left behind. Finished documents are judged by qpdf and
 * pdfimages, run as separate programs.
 */
#include "PdfTools.h"
#include "XPDFEnc.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

// Lets unique_ptr end the handle on every way out of a test, also when an ASSERT returns early.
// unique_ptr skips the deleter for a null pointer, so a failed PDF_new does not reach PDF_delete.
struct PdfDeleter
{
    void operator()(PDF *p) const { PDF_delete(p); }
};
using PdfHandle = std::unique_ptr<PDF, PdfDeleter>;

class XPDFEncTest : public ::testing::Test
{
protected:
    // Leaves exactly one file, p.jpg, in the folder. The FileCount() expectations of 1 and 2 are
    // worked out from that, so a second file made here would break them.
    void SetUp() override
    {
        m_folder = testsupport::MakeTempFolder(QStringLiteral("xpdf"));
        imagekit::Picture picture(20, 10, 24);
        m_jpeg = Path(QStringLiteral("p.jpg"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its JPEG.
        ASSERT_TRUE(picture.Save(QString::fromUtf8(m_jpeg.c_str()), core::ImageType::Jpeg));
    }

    std::string Path(const QString &name) const { return (m_folder + QLatin1Char('/') + name).toStdString(); }
    // Hidden files are counted too, so that a temporary file with a leading dot cannot go
    // unnoticed. Folders are not counted.
    int FileCount() const { return int(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size()); }
    // Begins a document at target with one 20 x 10 page showing the test JPEG, which is
    // read again when the document is written.
    bool BeginOnePageDocument(PDF *pdf, const std::string &target) const
    {
        if (PDF_begin_document(pdf, target.c_str(), 0, "") == -1)
            return false;
        // On failure here the document is left begun; the caller's handle disposes of it.
        const int image = PDF_open_image_file(pdf, "jpeg", m_jpeg.c_str(), "", 0);
        if (image < 0)
            return false;
        PDF_begin_page_ext(pdf, 20, 10, "");
        PDF_place_image(pdf, image, 0, 0, 1);
        // Closing the image does not take it out of the document. Its file is still read in
        // PDF_end_document, which the tests that delete or rewrite the JPEG in between depend on.
        PDF_close_image(pdf, image);
        PDF_end_page_ext(pdf, "");
        return true;
    }

    QString m_folder;
    std::string m_jpeg;
};

// With the "return" policy these failures raise no exception, so the same handle goes on working:
// a failed begin is followed by a good one, and two failed opens do not spoil the document.
TEST_F(XPDFEncTest, ReturnPolicyGivesMinusOneForTheFailuresThatMayReturn)
{
    PdfHandle pdf(PDF_new());
    ASSERT_TRUE(pdf);
    pdf_jbuf(pdf.get());
    PDF_set_parameter(pdf.get(), "errorpolicy", "return");
    // The folder "none" does not exist, so the file cannot be created.
    EXPECT_EQ(PDF_begin_document(pdf.get(), Path(QStringLiteral("none/x.pdf")).c_str(), 0, ""), -1);
    EXPECT_EQ(PDF_get_errnum(pdf.get()), PDF_ERR_FILE_CREATE);
    EXPECT_STREQ(PDF_get_apiname(pdf.get()), "PDF_begin_document");
    EXPECT_NE(std::string(PDF_get_errmsg(pdf.get())).find("x.pdf"), std::string::npos);

    ASSERT_NE(PDF_begin_document(pdf.get(), Path(QStringLiteral("ok.pdf")).c_str(), 0, ""), -1);
    EXPECT_EQ(PDF_open_image_file(pdf.get(), "jpeg", Path(QStringLiteral("missing.jpg")).c_str(), "", 0), -1);
    EXPECT_EQ(PDF_get_errnum(pdf.get()), PDF_ERR_IMAGE_OPEN);
    // The JPEG itself exists; it is the type "gif" that is refused, hence a parameter error and
    // not PDF_ERR_IMAGE_OPEN.
    EXPECT_EQ(PDF_open_image_file(pdf.get(), "gif", m_jpeg.c_str(), "", 0), -1);
    EXPECT_EQ(PDF_get_errnum(pdf.get()), PDF_ERR_PARAMETER);
    PDF_end_document(pdf.get(), "");
    EXPECT_EQ(pdf_catch(pdf.get()), 0);
    // The document ended above has no page at all, and qpdf is still expected to accept it.
    const ToolRun check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(Path(QStringLiteral("ok.pdf")))});
    EXPECT_EQ(check.exitCode, 0);
}

TEST_F(XPDFEncTest, AnExceptionSkipsTheRestAndLeavesNoFile)
{
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
    struct Row
    {
        const char *name;
        void (*fault)(PDF *);
    };
    const Row rows[] = {
        {"placing an unopened image", [](PDF *p) { PDF_place_image(p, -1, 0, 0, 1); }},
        {"a page inside a page", [](PDF *p) { PDF_begin_page_ext(p, 10, 10, ""); }},
        {"a page of no size", [](PDF *p) {
             // The test has already opened a page. It is ended first, or the fault met would be
             // the page inside a page of the row above.
             PDF_end_page_ext(p, "");
             PDF_begin_page_ext(p, 0, 10, "");
         }},
        {"an unknown parameter", [](PDF *p) { PDF_set_parameter(p, "colour", "red"); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string target = Path(QStringLiteral("doc.pdf"));
        // The older content shows whether a failed document touches its target: it must still be
        // there at the end.
        ASSERT_TRUE(testsupport::WriteFile(QString::fromStdString(target), QByteArrayLiteral("older document")));
        PdfHandle pdf(PDF_new());
        pdf_jbuf(pdf.get());
        // These faults raise an exception even under the "return" policy, unlike the failures in
        // the test before.
        PDF_set_parameter(pdf.get(), "errorpolicy", "return");
        ASSERT_NE(PDF_begin_document(pdf.get(), target.c_str(), 0, ""), -1);
        PDF_begin_page_ext(pdf.get(), 20, 10, "");
        row.fault(pdf.get());
        const int errnum = PDF_get_errnum(pdf.get());
        // Copied into a string, because a kept pointer might later show the changed text and
        // compare equal to itself.
        const std::string api = PDF_get_apiname(pdf.get());
        EXPECT_NE(errnum, PDF_ERR_NONE);
        // Later calls do nothing and leave the error as it was.
        PDF_end_page_ext(pdf.get(), "");
        PDF_end_document(pdf.get(), "");
        EXPECT_EQ(PDF_get_errnum(pdf.get()), errnum);
        EXPECT_EQ(PDF_get_apiname(pdf.get()), api);
        EXPECT_EQ(pdf_catch(pdf.get()), 1);
        EXPECT_EQ(pdf_catch(pdf.get()), 0) << "catching clears the exception";
        EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(target)), QByteArrayLiteral("older document"));
        // The two are p.jpg and the older doc.pdf. The handle is still alive here, so the clearing
        // up cannot have been left to PDF_delete.
        EXPECT_EQ(FileCount(), 2) << "no temporary file left";
    }
}

// A failure while the document is being ended is an exception whatever the error policy, since
// "return" is set here and pdf_catch still gives 1.
TEST_F(XPDFEncTest, APictureThatChangesBeforeWritingAbandonsTheDocument)
{
    const std::string target = Path(QStringLiteral("doc.pdf"));
    ASSERT_TRUE(testsupport::WriteFile(QString::fromStdString(target), QByteArrayLiteral("older document")));
    PdfHandle pdf(PDF_new());
    pdf_jbuf(pdf.get());
    PDF_set_parameter(pdf.get(), "errorpolicy", "return");
    ASSERT_TRUE(BeginOnePageDocument(pdf.get(), target));
    // The picture is read when the document is written: it is gone by then.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(m_jpeg)));
    PDF_end_document(pdf.get(), "");
    EXPECT_EQ(pdf_catch(pdf.get()), 1);
    // The name of the failing call can still be read after pdf_catch has cleared the exception.
    EXPECT_STREQ(PDF_get_apiname(pdf.get()), "PDF_end_document");
    EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(target)), QByteArrayLiteral("older document"));
    // Just doc.pdf remains, as the test deleted p.jpg itself.
    EXPECT_EQ(FileCount(), 1);
}

// A JPEG is checked when it is opened and copied when the document is written. A file
// rewritten in between is read and checked again: taken when it is still a sound picture
// of the size opened, and otherwise the document is abandoned.
TEST_F(XPDFEncTest, AJpegRewrittenBeforeWritingIsTakenOnlyWhenStillSoundAndTheSameSize)
{
    imagekit::Picture picture(20, 10, 24);
    // The lower quality is meant to give other bytes for the same 20 x 10 pixels, so that the
    // comparison at the end can tell the rewritten file from the one first opened.
    picture.SetJpegQuality(30);
    const std::string sameSize = Path(QStringLiteral("same-size.jpg"));
    ASSERT_TRUE(picture.Save(QString::fromStdString(sameSize), core::ImageType::Jpeg));
    const std::string otherSize = Path(QStringLiteral("other-size.jpg"));
    ASSERT_TRUE(imagekit::Picture(24, 10, 24).Save(QString::fromStdString(otherSize), core::ImageType::Jpeg));
    // Kept because a row leaves its own bytes in p.jpg, and the next row must start from the sound
    // file.
    const QByteArray original = testsupport::ReadFile(QString::fromStdString(m_jpeg));

    struct Row
    {
        const char *name;
        QByteArray rewritten;
        bool written;
    };
    // The shortened row loses its last 40 bytes, so its beginning, with the picture size, is
    // unchanged and the damage lies at the tail.
    const Row rows[] = {
        {"another sound picture of the same size", testsupport::ReadFile(QString::fromStdString(sameSize)), true},
        {"cut short", original.left(original.size() - 40), false},
        {"a picture of another size", testsupport::ReadFile(QString::fromStdString(otherSize)), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(testsupport::WriteFile(QString::fromStdString(m_jpeg), original));
        const std::string target = Path(QStringLiteral("doc.pdf"));
        ASSERT_TRUE(testsupport::WriteFile(QString::fromStdString(target), QByteArrayLiteral("older document")));
        PdfHandle pdf(PDF_new());
        pdf_jbuf(pdf.get());
        ASSERT_TRUE(BeginOnePageDocument(pdf.get(), target));
        // The order is the point of the test: the file changes after it was opened and placed, but
        // before PDF_end_document reads it again.
        ASSERT_TRUE(testsupport::WriteFile(QString::fromStdString(m_jpeg), row.rewritten));
        PDF_end_document(pdf.get(), "");
        EXPECT_EQ(pdf_catch(pdf.get()), row.written ? 0 : 1);
        if (!row.written) {
            EXPECT_EQ(PDF_get_errnum(pdf.get()), PDF_ERR_IMAGE_DATA);
            EXPECT_EQ(testsupport::ReadFile(QString::fromStdString(target)), QByteArrayLiteral("older document"));
            // An abandoned document leaves the older bytes at the target, which qpdf and pdfimages
            // could not read as a PDF.
            continue;
        }
        EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(target)}).exitCode, 0);
        const QString prefix = QString::fromStdString(Path(QStringLiteral("img")));
        // With -j, pdfimages writes a JPEG stream out as it is stored, numbering from 000. Equal
        // bytes therefore show that the file was copied into the document, not compressed again.
        ASSERT_EQ(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), QString::fromStdString(target), prefix}).exitCode, 0);
        EXPECT_EQ(testsupport::ReadFile(prefix + QStringLiteral("-000.jpg")), row.rewritten);
    }
}

// Pictures opened and closed without being placed are not in the document, which is
// valid all the same.
TEST_F(XPDFEncTest, ImagesNeverPlacedAreLeftOut)
{
    const std::string target = Path(QStringLiteral("doc.pdf"));
    PdfHandle pdf(PDF_new());
    pdf_jbuf(pdf.get());
    ASSERT_NE(PDF_begin_document(pdf.get(), target.c_str(), 0, ""), -1);
    // One picture is opened and dropped before the placed one and another after it, so a gap in
    // the numbering on either side would show up in the qpdf check.
    PDF_close_image(pdf.get(), PDF_open_image_file(pdf.get(), "jpeg", m_jpeg.c_str(), "", 0));
    const int placed = PDF_open_image_file(pdf.get(), "jpeg", m_jpeg.c_str(), "", 0);
    PDF_begin_page_ext(pdf.get(), 20, 10, "");
    PDF_place_image(pdf.get(), placed, 0, 0, 1);
    PDF_end_page_ext(pdf.get(), "");
    PDF_close_image(pdf.get(), PDF_open_image_file(pdf.get(), "jpeg", m_jpeg.c_str(), "", 0));
    PDF_end_document(pdf.get(), "");
    ASSERT_EQ(pdf_catch(pdf.get()), 0);
    const ToolRun check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QString::fromStdString(target)});
    EXPECT_EQ(check.exitCode, 0) << check.out.constData();
    const ToolRun list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(target)});
    // Trimming removes the last line break, which would otherwise split off an empty fourth piece.
    EXPECT_EQ(list.out.trimmed().split('\n').size(), 3) << "two heading lines and one image";
}

TEST_F(XPDFEncTest, DeletingAnOpenDocumentLeavesNoFile)
{
    {
        PdfHandle pdf(PDF_new());
        ASSERT_NE(PDF_begin_document(pdf.get(), Path(QStringLiteral("open.pdf")).c_str(), 0, ""), -1);
        PDF_begin_page_ext(pdf.get(), 20, 10, "");
    }
    // The inner scope has ended, so PDF_delete has run on a document with an open page. The one
    // file left is p.jpg.
    EXPECT_EQ(FileCount(), 1);
    EXPECT_EQ(PDF_get_errnum(nullptr), PDF_ERR_NONE);
    PDF_delete(nullptr);
}

} // namespace
