// Barcodes and PDF for the web service's pictures over the real barcode library and PDF
// writer: codes are found in a picture given as bytes, a PDF has a page per picture,
// what cannot be done is told, and no work file is left behind either way.
#include "service/ProgramDocuments.h"

#include "../barcode/BarcodePage.h"
#include "barcode/BarcodeLibrary.h"
#include "common/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <optional>

using namespace service;
using testsupport::WaitFor;

namespace {

// Encodes in memory, as pictures reach the service as bytes. The resolution is a fixed 200 and is
// not taken from the image. A format other than "PNG" is labelled as JPEG.
ServicePicture Encoded(const QImage &image, const char *format)
{
    ServicePicture picture;
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    picture.mimeType = QByteArray("image/") + (QByteArray(format) == "PNG" ? "png" : "jpeg");
    picture.size = image.size();
    picture.dpi = 200;
    return picture;
}

// The text in this code is the one the barcode test expects to read back, so the two must change
// together.
ServicePicture PageWithCode(const char *format)
{
    QImage page = barcodepage::WhitePage(800, 600);
    barcodepage::Place(page, barcodepage::RenderCode("QRCode", "https://tervio.example/42", 6), 400, 300, 3);
    return Encoded(page, format);
}

// Each test gets its own fixture and so its own temporary folder. The tests create
// ProgramDocuments as a local variable, which is gone before the barcodes and work members it was
// given.
class ProgramDocumentsTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running without a bound library.
    void SetUp() override
    {
        ASSERT_TRUE(barcodes.BindPath(testsupport::BinFolder() + QStringLiteral("/libXBarcodeKit.so")));
    }
    // Waits up to 20 seconds for the callback to fill the optional. After a timeout the failure is
    // recorded and a default value returned, so the caller never reads an empty optional.
    template <class T> T Wait(std::optional<T> &result)
    {
        EXPECT_TRUE(WaitFor([&] { return result.has_value(); }, 20000));
        return result.value_or(T {});
    }
    // Hidden files count too, so a leftover whose name starts with a dot is noticed. A work folder
    // that does not exist gives an empty list as well.
    QStringList WorkFiles() const { return QDir(work).entryList(QDir::Files | QDir::Hidden); }

    QString work = testsupport::MakeTempFolder(QStringLiteral("documents")) + QStringLiteral("/service-work");
    BarcodeLibrary barcodes;
};

TEST_F(ProgramDocumentsTest, CodesAreFoundInJpegAndPngPicturesAndNothingIsLeft)
{
    ProgramDocuments documents(barcodes, work);
    for (const char *format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        std::optional<BarcodesOutcome> result;
        documents.FindBarcodes(PageWithCode(format), [&](const BarcodesOutcome &o) { result = o; });
        const BarcodesOutcome outcome = Wait(result);
        // These two assertions guard the access to the first barcode below.
        ASSERT_TRUE(outcome.ok) << outcome.failure.message.toStdString();
        ASSERT_EQ(outcome.barcodes.size(), 1);
        EXPECT_EQ(outcome.barcodes[0].text, QStringLiteral("https://tervio.example/42"));
        EXPECT_FALSE(outcome.barcodes[0].type.isEmpty());
        // Checked while documents is still alive, so removing the work files cannot be left to its
        // destructor.
        EXPECT_TRUE(WorkFiles().isEmpty());
    }
    // Bytes that are no picture: told, not an empty success.
    ServicePicture junk;
    junk.bytes = "not a picture";
    // A believable type, so the refusal has to come from the bytes themselves.
    junk.mimeType = "image/jpeg";
    std::optional<BarcodesOutcome> result;
    documents.FindBarcodes(junk, [&](const BarcodesOutcome &o) { result = o; });
    const BarcodesOutcome outcome = Wait(result);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.failure.code, QStringLiteral("failed"));
    EXPECT_TRUE(WorkFiles().isEmpty());
}

TEST_F(ProgramDocumentsTest, APdfHasAPagePerPictureOrIsNotMade)
{
    ProgramDocuments documents(barcodes, work);
    std::optional<PdfOutcome> result;
    documents.ComposePdf({PageWithCode("JPEG"), PageWithCode("PNG")}, false, [&](const PdfOutcome &o) { result = o; });
    const PdfOutcome outcome = Wait(result);
    ASSERT_TRUE(outcome.ok) << outcome.failure.message.toStdString();
    EXPECT_TRUE(outcome.pdf.startsWith("%PDF-"));
    // Counts page objects but not the page tree: the lookahead rejects "/Type /Pages". Latin-1
    // turns each byte into one character, so compressed streams do not disturb the search. It
    // relies on the page objects being written uncompressed.
    const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(QString::fromLatin1(outcome.pdf).count(page), 2) << "two pages";
    EXPECT_TRUE(WorkFiles().isEmpty());

    ServicePicture junk;
    junk.bytes = "not a picture";
    junk.mimeType = "image/png";
    // One bad picture refuses the whole PDF, even after a good one. A text layer has a code of its
    // own, "unavailable", because the pictures themselves are fine.
    const struct
    {
        const char *name;
        QList<ServicePicture> pictures;
        bool searchable;
        const char *code;
    } refused[] = {
        {"a picture that is none", {PageWithCode("JPEG"), junk}, false, "failed"},
        {"no pictures", {}, false, "failed"},
        {"a text layer", {PageWithCode("JPEG")}, true, "unavailable"},
    };
    for (const auto &row : refused) {
        SCOPED_TRACE(row.name);
        std::optional<PdfOutcome> answer;
        documents.ComposePdf(row.pictures, row.searchable, [&](const PdfOutcome &o) { answer = o; });
        const PdfOutcome o = Wait(answer);
        EXPECT_FALSE(o.ok);
        // A refusal must not carry a half-made PDF along.
        EXPECT_TRUE(o.pdf.isEmpty());
        EXPECT_EQ(o.failure.code, QString::fromLatin1(row.code));
        EXPECT_TRUE(WorkFiles().isEmpty());
    }
}

TEST_F(ProgramDocumentsTest, WorkNotBegunWhenItGoesIsAnsweredOnce)
{
    // Declared outside the inner block because callbacks may still run while documents is being
    // destroyed, and they write here. The lock allows for callbacks on another thread.
    std::vector<QString> codes;
    std::mutex mutex;
    {
        // Twenty requests are handed over without waiting, and the end of the block destroys
        // documents while some may not have begun. Those must be answered with "closing" instead
        // of being dropped.
        ProgramDocuments documents(barcodes, work);
        for (int i = 0; i < 20; ++i)
            documents.FindBarcodes(PageWithCode("PNG"), [&](const BarcodesOutcome &o) {
                std::lock_guard lock(mutex);
                codes.push_back(o.ok ? QStringLiteral("ok") : o.failure.code);
            });
    }
    // Fewer than twenty means a request was forgotten, more means one was answered twice. No lock
    // is needed once documents is gone.
    ASSERT_EQ(codes.size(), 20u) << "every request answered exactly once";
    for (const QString &code : codes)
        EXPECT_TRUE(code == QStringLiteral("ok") || code == QStringLiteral("closing")) << code.toStdString();
    EXPECT_TRUE(WorkFiles().isEmpty());
}

} // namespace
