#include "PdfTools.h"
#include "common/ExifJpeg.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"
#include "pdf/WritePdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cstdlib>
#include <vector>

#include <sys/stat.h>

namespace {

class WritePdfTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = testsupport::MakeTempFolder(QStringLiteral("pdf")); }

    QString Path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // A picture with four coloured quarters, so orientation and colour can be checked.
    QString MakePicture(const QString &name, int width, int height, core::ImageType type, bool grey = false,
                        int dpi = 96)
    {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool top = y < height / 2, left = x < width / 2;
                image.setPixelColor(x, y, top ? (left ? QColor(255, 0, 0) : QColor(0, 255, 0))
                                              : (left ? QColor(0, 0, 255) : QColor(255, 255, 255)));
            }
        imagekit::Picture picture(grey ? image.convertToFormat(QImage::Format_Grayscale8) : image, dpi, dpi);
        picture.SetJpegQuality(90);
        const QString path = Path(name);
        EXPECT_TRUE(picture.Save(path, type)) << name.toStdString();
        return path;
    }

    // Page sizes as pdfinfo prints them ("2480 x 3508 pts"), in page order.
    static QStringList PageSizes(const QString &pdf)
    {
        const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                  QStringLiteral("-l"), QStringLiteral("999"), pdf});
        QStringList sizes;
        for (const QByteArray &line : info.out.split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(QLatin1String("Page")) && text.contains(QLatin1String("size:")))
                sizes << text.section(QLatin1String("size:"), 1).trimmed();
        }
        return sizes;
    }

    static void ExpectValid(const QString &pdf)
    {
        const ToolRun check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out.constData() << check.err.constData();
    }

    QString m_folder;
};

TEST_F(WritePdfTest, JpegPagesInListOrderWithTheirPixelSizeAndBytesUnchanged)
{
    const QStringList pictures = {MakePicture(QStringLiteral("a4.jpg"), 2480, 3508, core::ImageType::Jpeg),
                                  MakePicture(QStringLiteral("b.JPEG"), 1600, 1200, core::ImageType::Jpeg),
                                  MakePicture(QStringLiteral("c.jpg"), 640, 480, core::ImageType::Jpeg, true)};
    const QString pdf = Path(QStringLiteral("out.pdf"));
    const PdfWriteReport report = WritePdf(PdfDocInfo::Program(), pictures, pdf);
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.pages, 3);
    ExpectValid(pdf);
    EXPECT_EQ(PageSizes(pdf), (QStringList{QStringLiteral("2480 x 3508 pts"), QStringLiteral("1600 x 1200 pts"),
                                           QStringLiteral("640 x 480 pts")}));

    // pdfimages -all gives back each JPEG exactly.
    const QString prefix = Path(QStringLiteral("img"));
    ASSERT_EQ(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-all"), pdf, prefix}).exitCode, 0);
    for (int i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(pictures[i].toStdString());
        EXPECT_EQ(testsupport::ReadFile(QStringLiteral("%1-%2.jpg").arg(prefix).arg(i, 3, 10, QLatin1Char('0'))),
                  testsupport::ReadFile(pictures[i]));
    }
    EXPECT_EQ(RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("4"), QStringLiteral("-png"), pdf,
                                                   Path(QStringLiteral("render"))}).exitCode,
              0);
}

TEST_F(WritePdfTest, JpegsTakenWithTheCameraTurnedArePlacedUprightWithTheirBytesUnchanged)
{
    // The quarters stored 48 x 32; each orientation tag says how to turn them upright.
    const QString plain = MakePicture(QStringLiteral("plain.jpg"), 48, 32, core::ImageType::Jpeg);
    const QByteArray plainBytes = testsupport::ReadFile(plain);
    const std::vector<uint8_t> stored(plainBytes.begin(), plainBytes.end());
    for (const testsupport::OrientationRow &row : testsupport::kOrientationRows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> tagged = testsupport::WithExifOrientation(stored, row.orientation);
        const QString picture = Path(QStringLiteral("turned%1.jpg").arg(row.orientation));
        ASSERT_TRUE(testsupport::WriteFile(
            picture, QByteArray(reinterpret_cast<const char *>(tagged.data()), qsizetype(tagged.size()))));
        const QString pdf = Path(QStringLiteral("turned%1.pdf").arg(row.orientation));
        ASSERT_TRUE(WritePdf(PdfDocInfo::Program(), {picture}, pdf).written);
        ExpectValid(pdf);
        const bool swapped = row.orientation >= 5;
        EXPECT_EQ(PageSizes(pdf), QStringList{swapped ? QStringLiteral("32 x 48 pts") : QStringLiteral("48 x 32 pts")});

        // The file's bytes go in as they are: the page turns them.
        const QString prefix = Path(QStringLiteral("turned%1-img").arg(row.orientation));
        ASSERT_EQ(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-all"), pdf, prefix}).exitCode, 0);
        EXPECT_EQ(testsupport::ReadFile(prefix + QStringLiteral("-000.jpg")), testsupport::ReadFile(picture));

        // The page shows what the program shows for the file.
        const QString render = Path(QStringLiteral("turned%1-render").arg(row.orientation));
        ASSERT_EQ(RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                       QStringLiteral("-singlefile"), pdf, render}).exitCode,
                  0);
        const QImage rendered(render + QStringLiteral(".png"));
        imagekit::Picture shown;
        ASSERT_TRUE(shown.Load(picture));
        ASSERT_EQ(rendered.size(), QSize(shown.Width(), shown.Height()));
        const int w = shown.Width(), h = shown.Height();
        for (const QPoint point : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                                   QPoint(3 * w / 4, 3 * h / 4)}) {
            const QColor a = rendered.pixelColor(point), b = shown.View().pixelColor(point);
            EXPECT_LT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 60)
                << point.x() << "," << point.y();
        }
    }
}

TEST_F(WritePdfTest, LosslessFormatsRenderAsTheyAre)
{
    struct Row
    {
        const char *name;
        core::ImageType type;
        bool grey;
    };
    const std::vector<Row> rows = {
        {"p.png", core::ImageType::Png, false},
        {"g.png", core::ImageType::Png, true},
        {"b.bmp", core::ImageType::Bmp, false},
        {"t.tif", core::ImageType::Tiff, false},
        {"gt.TIFF", core::ImageType::Tiff, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString picture = MakePicture(QString::fromLatin1(row.name), 40, 30, row.type, row.grey);
        const QString pdf = Path(QString::fromLatin1(row.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(WritePdf(PdfDocInfo::Program(), {picture}, pdf).written);
        ExpectValid(pdf);
        // At 72 dots per inch one pixel of the picture is one pixel of the rendering.
        const QString render = Path(QString::fromLatin1(row.name) + QStringLiteral("-render"));
        ASSERT_EQ(RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                       QStringLiteral("-singlefile"), pdf, render}).exitCode,
                  0);
        QImage rendered(render + QStringLiteral(".png"));
        imagekit::Picture source;
        ASSERT_TRUE(source.Load(picture));
        ASSERT_EQ(rendered.size(), QSize(40, 30));
        for (const QPoint point : {QPoint(5, 5), QPoint(34, 5), QPoint(5, 24), QPoint(34, 24)})
            EXPECT_EQ(rendered.pixelColor(point).rgb(), source.View().pixelColor(point).rgb()) << point.x() << "," << point.y();
    }
}

TEST_F(WritePdfTest, UnusableFilesAreSkippedAndTheOthersBecomePages)
{
    const QString jpeg = MakePicture(QStringLiteral("good.jpg"), 64, 48, core::ImageType::Jpeg);
    const QString gif = Path(QStringLiteral("anim.gif"));
    ASSERT_TRUE(testsupport::WriteFile(gif, QByteArrayLiteral("GIF89a")));
    // PNG data under a .jpg name: measured and embedded by its content.
    const QString disguised = MakePicture(QStringLiteral("png-data.png"), 30, 20, core::ImageType::Png);
    ASSERT_TRUE(QFile::rename(disguised, Path(QStringLiteral("scan.jpg"))));
    // A PNG whose header is fine but whose picture data is cut off: the library cannot
    // open it, and it is skipped like the other unusable files.
    const QString truncated = Path(QStringLiteral("cut.png"));
    const QByteArray png = testsupport::ReadFile(MakePicture(QStringLiteral("whole.png"), 50, 50, core::ImageType::Png));
    ASSERT_TRUE(testsupport::WriteFile(truncated, png.left(60)));
    const QString notPicture = Path(QStringLiteral("notes.png"));
    ASSERT_TRUE(testsupport::WriteFile(notPicture, QByteArrayLiteral("just text")));
    // JPEGs whose headers are sound but whose data is not: cut short (a copy broken
    // off), and with a marker in the middle of the data (bytes overwritten). Embedded as
    // they are, they would show broken in every viewer.
    const QByteArray whole = testsupport::ReadFile(MakePicture(QStringLiteral("whole.jpg"), 400, 300, core::ImageType::Jpeg));
    const QString cutJpeg = Path(QStringLiteral("cut.jpg"));
    ASSERT_TRUE(testsupport::WriteFile(cutJpeg, whole.left(whole.size() * 2 / 3)));
    QByteArray overwritten = whole;
    overwritten.replace(whole.size() / 2, 4, QByteArrayLiteral("\xFF\xC4\x00\x02"));
    const QString overwrittenJpeg = Path(QStringLiteral("overwritten.jpg"));
    ASSERT_TRUE(testsupport::WriteFile(overwrittenJpeg, overwritten));

    // A pipe named like a picture, which nobody writes into: never waited on.
    const QString pipe = Path(QStringLiteral("pipe.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    const QString pdf = Path(QStringLiteral("mixed.pdf"));
    const PdfWriteReport report = WritePdf(PdfDocInfo::Program(),
                                           {gif, jpeg, Path(QStringLiteral("scan.jpg")), truncated, notPicture,
                                            Path(QStringLiteral("missing.jpg")), cutJpeg, overwrittenJpeg, pipe},
                                           pdf);
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.pages, 2);
    ExpectValid(pdf);
    EXPECT_EQ(PageSizes(pdf), (QStringList{QStringLiteral("64 x 48 pts"), QStringLiteral("30 x 20 pts")}));
    QStringList skipped;
    for (const auto &entry : report.skipped)
        skipped << QFileInfo(entry.path).fileName();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("anim.gif"), QStringLiteral("cut.png"), QStringLiteral("notes.png"),
                                    QStringLiteral("missing.jpg"), QStringLiteral("cut.jpg"),
                                    QStringLiteral("overwritten.jpg"), QStringLiteral("pipe.jpg")}));
}

TEST_F(WritePdfTest, PageSizesFitTheSamePicturesOntoPaperOrByTheirResolution)
{
    // Each format states its resolution its own way; the page by resolution reads it.
    const QStringList pictures = {
        MakePicture(QStringLiteral("scan.jpg"), 1240, 1754, core::ImageType::Jpeg, false, 150),
        MakePicture(QStringLiteral("wide.png"), 800, 600, core::ImageType::Png, false, 200),
        MakePicture(QStringLiteral("old.bmp"), 300, 300, core::ImageType::Bmp, false, 100),
        MakePicture(QStringLiteral("fax.tif"), 720, 360, core::ImageType::Tiff, true, 72),
    };
    const struct Row
    {
        PdfPageSize size;
        QStringList pages;
    } rows[] = {
        {PdfPageSize::Original, {QStringLiteral("1240 x 1754 pts"), QStringLiteral("800 x 600 pts"),
                                 QStringLiteral("300 x 300 pts"), QStringLiteral("720 x 360 pts")}},
        {PdfPageSize::A4, {QStringLiteral("595.276 x 841.89 pts (A4)"), QStringLiteral("841.89 x 595.276 pts (A4)"),
                           QStringLiteral("595.276 x 841.89 pts (A4)"), QStringLiteral("841.89 x 595.276 pts (A4)")}},
        {PdfPageSize::Letter, {QStringLiteral("612 x 792 pts (letter)"), QStringLiteral("792 x 612 pts (letter)"),
                               QStringLiteral("612 x 792 pts (letter)"), QStringLiteral("792 x 612 pts (letter)")}},
        {PdfPageSize::Resolution, {QStringLiteral("595.2 x 841.92 pts (A4)"), QStringLiteral("288 x 216 pts"),
                                   QStringLiteral("216 x 216 pts"), QStringLiteral("720 x 360 pts")}},
    };
    for (const Row &row : rows) {
        const QString name = PdfPageSizeName(row.size);
        SCOPED_TRACE(name.toStdString());
        const QString pdf = Path(name + QStringLiteral(".pdf"));
        const PdfWriteReport report = WritePdf(PdfDocInfo::Program(), pictures, pdf, EmptyDocument::Write, {}, row.size);
        ASSERT_TRUE(report.written);
        ExpectValid(pdf);
        EXPECT_EQ(PageSizes(pdf), row.pages);
    }

    // On A4 the landscape picture fills the height of a landscape page, centred, with
    // white paper left and right; its quarters are where the picture has them.
    const QString render = Path(QStringLiteral("a4-render"));
    ASSERT_EQ(RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36"), QStringLiteral("-f"),
                                                   QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                   Path(QStringLiteral("a4.pdf")), render}).exitCode,
              0);
    const QImage page(render + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(421, 298));
    // The picture spans 298 * 4 / 3 = 397 pixels of 421: 12 white on each side.
    EXPECT_EQ(page.pixelColor(4, 149).rgb(), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixelColor(416, 149).rgb(), qRgb(255, 255, 255));
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    EXPECT_TRUE(near(page.pixelColor(60, 60), QColor(255, 0, 0)));
    EXPECT_TRUE(near(page.pixelColor(360, 60), QColor(0, 255, 0)));
    EXPECT_TRUE(near(page.pixelColor(60, 240), QColor(0, 0, 255)));
}

TEST_F(WritePdfTest, PdfFilesAddTheirPagesAsTheyAreAndBrokenOnesAreSkipped)
{
    const QString earlier = Path(QStringLiteral("earlier.pdf"));
    ASSERT_TRUE(WritePdf(PdfDocInfo::Program(),
                         {MakePicture(QStringLiteral("e1.jpg"), 100, 200, core::ImageType::Jpeg),
                          MakePicture(QStringLiteral("e2.png"), 300, 100, core::ImageType::Png)},
                         earlier)
                    .written);
    const QString broken = Path(QStringLiteral("broken.pdf"));
    ASSERT_TRUE(testsupport::WriteFile(broken, QByteArrayLiteral("%PDF-1.4\nnot really\n")));
    const QString picture = MakePicture(QStringLiteral("p.jpg"), 50, 60, core::ImageType::Jpeg);

    const QString pdf = Path(QStringLiteral("joined.pdf"));
    // The page size is for pictures; the pages of a document keep theirs.
    const PdfWriteReport report = WritePdf(PdfDocInfo::Program(),
                                           {picture, earlier, broken, Path(QStringLiteral("gone.PDF")), picture}, pdf,
                                           EmptyDocument::Write, {}, PdfPageSize::Letter);
    ASSERT_TRUE(report.written);
    EXPECT_EQ(report.pages, 4);
    ExpectValid(pdf);
    EXPECT_EQ(PageSizes(pdf), (QStringList{QStringLiteral("612 x 792 pts (letter)"), QStringLiteral("100 x 200 pts"),
                                           QStringLiteral("300 x 100 pts"), QStringLiteral("612 x 792 pts (letter)")}));
    QStringList skipped;
    for (const auto &entry : report.skipped)
        skipped << QFileInfo(entry.path).fileName();
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("broken.pdf"), QStringLiteral("gone.PDF")}));

    // The copied pages show what they showed: the first JPEG's red quarter.
    const QString render = Path(QStringLiteral("joined-render"));
    ASSERT_EQ(RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"),
                                                   QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, render}).exitCode,
              0);
    const QImage page(render + QStringLiteral(".png"));
    ASSERT_EQ(page.size(), QSize(100, 200));
    EXPECT_GT(page.pixelColor(20, 20).red(), 200);
    EXPECT_LT(page.pixelColor(20, 20).green(), 60);
    // A document made only of an unreadable PDF is not written when empty ones are refused.
    EXPECT_FALSE(WritePdf(PdfDocInfo::Program(), {broken}, Path(QStringLiteral("none.pdf")), EmptyDocument::Refuse).written);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.pdf"))));
}

TEST_F(WritePdfTest, EmptyListGivesADocumentWithoutPages)
{
    const QString pdf = Path(QStringLiteral("empty.pdf"));
    const PdfWriteReport report = WritePdf(PdfDocInfo::Program(), {}, pdf);
    EXPECT_TRUE(report.written);
    ExpectValid(pdf);
    // poppler refuses to describe a document without pages; qpdf counts them.
    const ToolRun pages = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), pdf});
    EXPECT_EQ(pages.exitCode, 0);
    EXPECT_EQ(pages.out.trimmed(), QByteArrayLiteral("0"));

    // Refusing an empty document writes nothing and leaves what was there.
    const QString kept = Path(QStringLiteral("kept.pdf"));
    ASSERT_TRUE(testsupport::WriteFile(kept, QByteArrayLiteral("earlier")));
    const QString notes = Path(QStringLiteral("notes.jpg"));
    ASSERT_TRUE(testsupport::WriteFile(notes, QByteArrayLiteral("text")));
    for (const QString &output : {kept, Path(QStringLiteral("new.pdf"))}) {
        const PdfWriteReport refused = WritePdf(PdfDocInfo::Program(), {notes}, output, EmptyDocument::Refuse);
        EXPECT_FALSE(refused.written);
        EXPECT_EQ(refused.pages, 0);
    }
    EXPECT_EQ(testsupport::ReadFile(kept), QByteArrayLiteral("earlier"));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("new.pdf"))));
    EXPECT_EQ(QDir(Path(QString())).entryList(QDir::Files).filter(QStringLiteral(".pdf")),
              (QStringList{QStringLiteral("empty.pdf"), QStringLiteral("kept.pdf")}));
}

TEST_F(WritePdfTest, DocumentInformation)
{
    const QString pdf = Path(QStringLiteral("info.pdf"));
    ASSERT_TRUE(WritePdf(PdfDocInfo::Program(), {MakePicture(QStringLiteral("i.jpg"), 8, 8, core::ImageType::Jpeg)}, pdf).written);
    const QByteArray info = RunTool(QStringLiteral("pdfinfo"), {pdf}).out;
    EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Creator")), QStringLiteral("Qltx"));
    EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Author")), QStringLiteral("Qltx"));
    EXPECT_EQ(PdfInfoValue(info, QStringLiteral("Title")), QStringLiteral("Qltx Scanner PDF"));

    PdfDocInfo chinese;
    PdfDocInfo::SetField(chinese.title, QStringLiteral("扫描文档"));
    const QString pdf2 = Path(QStringLiteral("info2.pdf"));
    ASSERT_TRUE(WritePdf(chinese, {MakePicture(QStringLiteral("j.jpg"), 8, 8, core::ImageType::Jpeg)}, pdf2).written);
    EXPECT_EQ(PdfInfoValue(RunTool(QStringLiteral("pdfinfo"), {pdf2}).out, QStringLiteral("Title")), QStringLiteral("扫描文档"));
}

TEST_F(WritePdfTest, NothingIsLeftWhenTheOutputCannotBeWritten)
{
    const QString picture = MakePicture(QStringLiteral("x.jpg"), 16, 16, core::ImageType::Jpeg);
    struct Row
    {
        const char *name;
        QString output;
    };
    QDir().mkpath(Path(QStringLiteral("adir.pdf")));
    const std::vector<Row> rows = {
        {"folder does not exist", Path(QStringLiteral("no/such/folder/out.pdf"))},
        {"output is a folder", Path(QStringLiteral("adir.pdf"))},
        {"empty output path", QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const PdfWriteReport report = WritePdf(PdfDocInfo::Program(), {picture}, row.output);
        EXPECT_FALSE(report.written);
    }
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("no"))));
    EXPECT_EQ(QDir(Path(QStringLiteral("adir.pdf"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    // Only the picture and the folder: no temporary file stays behind.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

TEST_F(WritePdfTest, ReplacesAnExistingFileOnlyWhenComplete)
{
    const QString pdf = Path(QStringLiteral("keep.pdf"));
    ASSERT_TRUE(testsupport::WriteFile(pdf, QByteArrayLiteral("old content")));
    ASSERT_TRUE(WritePdf(PdfDocInfo::Program(), {MakePicture(QStringLiteral("k.jpg"), 8, 8, core::ImageType::Jpeg)}, pdf).written);
    ExpectValid(pdf);
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

// Progress comes page by page and then picture by picture; a cancel at any step
// writes nothing and leaves an earlier document as it was.
TEST_F(WritePdfTest, ProgressCanCancelAtAnyStepAndNothingIsWritten)
{
    QStringList pictures;
    for (int i = 0; i < 3; ++i)
        pictures << MakePicture(QStringLiteral("p%1.jpg").arg(i), 320, 240, core::ImageType::Jpeg);
    pictures << MakePicture(QStringLiteral("p3.png"), 64, 48, core::ImageType::Png);
    const QString pdf = Path(QStringLiteral("out.pdf"));

    std::vector<std::pair<int, int>> steps;
    const PdfWriteReport whole = WritePdf(PdfDocInfo::Program(), pictures, pdf, EmptyDocument::Write,
                                          [&](int done, int total) {
                                              steps.emplace_back(done, total);
                                              return true;
                                          });
    EXPECT_TRUE(whole.written);
    EXPECT_FALSE(whole.cancelled);
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps.front(), std::make_pair(0, 4));
    EXPECT_EQ(steps.back(), std::make_pair(8, 8));
    const QByteArray written = testsupport::ReadFile(pdf);

    for (int stopAt = 0; stopAt < 8; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int calls = 0;
        const PdfWriteReport report = WritePdf(PdfDocInfo::Program(), pictures, pdf, EmptyDocument::Write,
                                               [&](int, int) { return calls++ < stopAt; });
        EXPECT_TRUE(report.cancelled);
        EXPECT_FALSE(report.written);
        EXPECT_EQ(testsupport::ReadFile(pdf), written);
        EXPECT_EQ(QDir(m_folder).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

} // namespace
