// tervio-cli's text recognition: searchable PDF documents checked with poppler and qpdf
// against the tesseract command, and the ocr command's files.

#include "../engine_ocr/OcrTestSupport.h"
#include "../pdf/PdfTools.h"
#include "CliRun.h"
#include "common/ExifJpeg.h"
#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <iostream>
#include <map>

namespace {

// The share of the reference's words that the other text has too (each counted as often
// as it occurs in both).
double WordAgreement(const QStringList &reference, const QStringList &other)
{
    // Each match uses up one occurrence. For the reference "a a b" and the other text "a b c", the
    // first a and the b are found but the second a is not, which gives 2/3. Order plays no part,
    // and extra words in the other text cost nothing, so the two arguments cannot be swapped.
    std::map<QString, int> counts;
    for (const QString &word : other)
        ++counts[word];
    int found = 0;
    for (const QString &word : reference) {
        if (counts[word] > 0) {
            --counts[word];
            ++found;
        }
    }
    // An empty reference gives 0 instead of dividing zero by zero, so it fails a threshold and
    // does not pass unnoticed.
    return reference.isEmpty() ? 0.0 : double(found) / double(reference.size());
}

// Splits at any run of white space, which includes the form feed pdftotext puts at the end of a
// page.
QStringList Words(const QByteArray &text)
{
    return QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Characters, for scripts that do not separate words with spaces.
QStringList Characters(const QByteArray &text)
{
    // Works on UTF-16 units: a character outside the basic plane counts as two entries, in both
    // texts alike.
    QStringList characters;
    for (const QChar c : QString::fromUtf8(text))
        if (!c.isSpace())
            characters << QString(c);
    return characters;
}

// The box is in points measured from the page's top left corner, as pdftotext gives it. The text
// is the raw content of the element, so an ampersand would still be written as an entity.
struct BoxedWord
{
    QRectF box;
    QString text;
};

// Returns the words of all pages in one list, in the order pdftotext prints them and with no mark
// where a page ends; a caller that wants one page has to cut the list. The tool's exit status is
// not looked at: a failed run gives an empty list, which the callers' minimum word counts catch.
std::vector<BoxedWord> PdfWordBoxes(const QString &pdf)
{
    const ToolRun run = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    std::vector<BoxedWord> words;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(QString::fromUtf8(run.out));
    while (it.hasNext()) {
        const auto m = it.next();
        words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         m.captured(5)});
    }
    return words;
}

// Each test gets its own fixture object and so its own folder, and names such as "page" or
// "out.pdf" can be used again without clashing.
class SearchablePdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so no test meets an empty m_folder.
        if (!ocrtest::HasProgram(QStringLiteral("tesseract")) || !ocrtest::HasProgram(QStringLiteral("pdftotext")))
            GTEST_SKIP() << "tesseract and poppler-utils are needed (scripts/setup installs them)";
        m_folder = testsupport::MakeTempFolder(QStringLiteral("searchable"));
    }
    QString Path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    // A page of text as a JPEG, the way the camera saves photographs.
    QString TextPage(const QString &name, const QStringList &lines)
    {
        // Rendered as PNG first and converted through imagekit. The PNG stays beside the JPEG in
        // the folder, so tests that list files use a separate folder. Failures are recorded, but
        // the JPEG's path is returned all the same.
        const QString png = ocrtest::RenderTextPicture(Path(name + QStringLiteral(".png")), lines, 1400, 700, 40);
        imagekit::Picture picture;
        EXPECT_TRUE(picture.Load(png));
        const QString jpeg = Path(name + QStringLiteral(".jpg"));
        EXPECT_TRUE(picture.Save(jpeg, core::ImageType::Jpeg));
        return jpeg;
    }

    QString m_folder;
};

// Checks one document of two pages from three sides: the embedded pictures, the text of each page,
// and the place of each word. The order of the arguments sets the order of the pages, English
// first, which the page numbers and picture numbers below rely on.
TEST_F(SearchablePdfTest, WordsAreFoundWhereThePictureShowsThemAndThePicturesStayAsTheyAre)
{
    const QString english = TextPage(QStringLiteral("english"),
                                     {QStringLiteral("Searchable documents from the camera"),
                                      QStringLiteral("The quick brown fox jumps over the lazy dog"),
                                      QStringLiteral("Invoice 2026-12-15 total 1234.50 EUR")});
    const QString chinese = TextPage(QStringLiteral("chinese"),
                                     {QStringLiteral("影像扫描仪软件 文字识别"), QStringLiteral("扫描文档可以搜索和复制"),
                                      QStringLiteral("Document camera 2026")});
    const QString pdf = Path(QStringLiteral("searchable.pdf"));
    const CliRun run = RunCli({QStringLiteral("pdf"), QStringLiteral("--ocr"), QStringLiteral("chi_sim+eng"), pdf,
                               english, chinese});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).exitCode, 0);

    // The JPEGs are embedded byte for byte.
    const ToolRun images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), pdf, Path(QStringLiteral("img"))});
    // pdfimages numbers its files from 000 in page order, so img-000 has to equal the English
    // picture and img-001 the Chinese one.
    ASSERT_EQ(images.exitCode, 0);
    EXPECT_EQ(testsupport::ReadFile(Path(QStringLiteral("img-000.jpg"))), testsupport::ReadFile(english));
    EXPECT_EQ(testsupport::ReadFile(Path(QStringLiteral("img-001.jpg"))), testsupport::ReadFile(chinese));

    // Page by page, the text is what the tesseract command reads in the same picture.
    const struct
    {
        // The Chinese page is compared by character, because where spaces fall between Chinese
        // characters says little about whether they were read correctly.
        QString picture;
        int page;
        bool byCharacter;
    } pages[] = {{english, 1, false}, {chinese, 2, true}};
    for (const auto &page : pages) {
        SCOPED_TRACE(page.picture.toStdString());
        const ToolRun text = RunTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), QString::number(page.page), QStringLiteral("-l"),
                                      QString::number(page.page), pdf, QStringLiteral("-")});
        // Uses the same pair of languages as the document, since another choice could change what
        // is read.
        const QByteArray reference = ocrtest::TesseractCommandText(page.picture, QStringLiteral("chi_sim+eng"));
        ASSERT_FALSE(reference.trimmed().isEmpty());
        const double agreement = page.byCharacter ? WordAgreement(Characters(reference), Characters(text.out))
                                                  : WordAgreement(Words(reference), Words(text.out));
        std::cout << "[ agreement ] " << QFileInfo(page.picture).fileName().toStdString() << ": " << agreement << "\n";
        // The English page has 19 words, so a single miss gives 18/19, about 0.947, and fails.
        // Only a text of 50 or more entries can lose one and still pass.
        EXPECT_GE(agreement, 0.98);
    }

    // Each word's box lies over its ink: the picture is dark somewhere inside every box
    // (one pixel is one point on these pages), and light outside the lines.
    QImage picture(english);
    ASSERT_FALSE(picture.isNull());
    // One byte a pixel, which the indexing by x in the loop below needs.
    picture = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<BoxedWord> words = PdfWordBoxes(pdf);
    // Drops the Chinese page's words, which follow the English ones in the list. The count comes
    // from reading the English picture again, and the minimum keeps resize from adding empty boxes
    // when the document has fewer words.
    words.resize(std::min(words.size(), size_t(Words(ocrtest::TesseractCommandText(english, QStringLiteral("chi_sim+eng"))).size())));
    ASSERT_GE(words.size(), 15u);
    for (const BoxedWord &word : words) {
        SCOPED_TRACE(word.text.toStdString());
        // Rounds the box outwards to whole pixels, then cuts it to the picture so that no read
        // goes past a row or the last line.
        const QRect box = word.box.toAlignedRect().intersected(picture.rect());
        // Starts at white: a box wholly outside the picture has no pixels to visit, stays at 255
        // and fails. The loops include bottom and right, because QRect counts both as part of the
        // rectangle.
        int darkest = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                darkest = std::min(darkest, int(picture.constScanLine(y)[x]));
        EXPECT_LT(darkest, 100);
        EXPECT_LT(box.height(), 120) << "a box the height of a line, not of the page";
    }
}

// The upright 1400 x 500 page is stored as 500 x 1400. A page size of 1400 x 500 in the document
// therefore shows that the tag was followed.
TEST_F(SearchablePdfTest, APhotographStoredSidewaysBecomesAnUprightPageWithItsWordsOverTheirInk)
{
    // The page as a phone held upright stores it: rows turned left, tagged to be turned right.
    const QString png = ocrtest::RenderTextPicture(Path(QStringLiteral("upright.png")),
        {QStringLiteral("Searchable documents from the camera"), QStringLiteral("The quick brown fox jumps over the lazy dog")},
        1400, 500, 40);
    imagekit::Picture stored;
    ASSERT_TRUE(stored.Load(png));
    // Turning left and tagging 6, a quarter turn clockwise, cancel out. The tag is added after
    // encoding, so the pixels in the file remain sideways.
    ASSERT_TRUE(stored.RotateLeft());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(stored.SaveMemory(bytes, core::ImageType::Jpeg));
    const std::vector<uint8_t> tagged = testsupport::WithExifOrientation(bytes, 6);
    const QString phone = Path(QStringLiteral("phone.jpg"));
    ASSERT_TRUE(testsupport::WriteFile(phone, QByteArray(reinterpret_cast<const char *>(tagged.data()), qsizetype(tagged.size()))));

    const QString pdf = Path(QStringLiteral("phone.pdf"));
    const CliRun run = RunCli({QStringLiteral("pdf"), QStringLiteral("--ocr"), QStringLiteral("eng"), pdf, phone});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const ToolRun info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_EQ(PdfInfoValue(info.out, QStringLiteral("Page size")), QStringLiteral("1400 x 500 pts"));
    const ToolRun text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("quick brown fox"))) << text.out.constData();

    // Every word's box lies over its ink in the picture shown upright.
    QImage upright(png);
    upright = upright.convertToFormat(QImage::Format_Grayscale8);
    const std::vector<BoxedWord> words = PdfWordBoxes(pdf);
    // The two lines hold 5 and 9 words; at least 10 of the 14 must have a box, so the loop cannot
    // pass by having nothing to check.
    ASSERT_GE(words.size(), 10u);
    for (const BoxedWord &word : words) {
        SCOPED_TRACE(word.text.toStdString());
        const QRect box = word.box.toAlignedRect().intersected(upright.rect());
        int darkest = 255;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                darkest = std::min(darkest, int(upright.constScanLine(y)[x]));
        EXPECT_LT(darkest, 100);
        EXPECT_LT(box.height(), 120);
    }
}

// One missing language refuses the whole run, even though eng is asked for as well. The message
// names the package to install, where the underscore of zzz_qq becomes a hyphen. The ocr command
// would put page.txt beside the picture, so that is where its absence is checked.
TEST_F(SearchablePdfTest, MissingLanguageDataIsNamedAndNothingIsWritten)
{
    const QString page = TextPage(QStringLiteral("page"), {QStringLiteral("Some text")});
    const QString pdf = Path(QStringLiteral("out.pdf"));
    const CliRun run = RunCli({QStringLiteral("pdf"), QStringLiteral("--ocr"), QStringLiteral("eng+zzz_qq"), pdf, page});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("tesseract-ocr-zzz-qq"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
    const CliRun ocr = RunCli({QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("zzz_qq"), page});
    EXPECT_EQ(ocr.exitCode, 1);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("page.txt"))));
}

// Stopped while it recognises, the command leaves neither a document nor its
// temporary file.
TEST_F(SearchablePdfTest, AnInterruptedRunLeavesNothingBehind)
{
    // The picture lies in the fixture's folder and the document in another, so whatever appears in
    // the second folder was written by the command.
    const QString page = TextPage(QStringLiteral("page"), {QStringLiteral("Interrupted while reading")});
    const QString out = testsupport::MakeTempFolder(QStringLiteral("interrupted"));
    QStringList arguments = {QStringLiteral("pdf"), QStringLiteral("--ocr"), QStringLiteral("eng"),
                             out + QStringLiteral("/out.pdf")};
    // Repeating the page twenty times gives the recognition enough work that the signal arrives
    // before the document is finished.
    for (int i = 0; i < 20; ++i)
        arguments << page;
    QProcess process;
    // Started directly, since RunCli returns only once the command has ended.
    process.start(testsupport::BinFolder() + QStringLiteral("/tervio-cli"), arguments);
    ASSERT_TRUE(process.waitForStarted());
    // Waiting for the first file, hidden ones included, matters: a signal sent earlier would find
    // nothing to clean up, and the test would prove nothing.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty(); }, 30000))
        << "the document's temporary file appears when writing begins";
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(30000));
    // QProcess reports CrashExit when a signal ends the process. A handler that cleaned up and
    // then called exit would show as NormalExit and fail here.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit) << "ended by the signal, as without the clean-up";
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
}

// Covers the two places text can go: standard output, compared with the tesseract command, and a
// folder of files in the chosen format.
TEST_F(SearchablePdfTest, OcrWritesEachPicturesTextInTheFormatAsked)
{
    const QString page = TextPage(QStringLiteral("letter"), {QStringLiteral("Dear reader"), QStringLiteral("Kind regards")});
    const QByteArray reference = ocrtest::TesseractCommandText(page, QStringLiteral("eng"));

    const CliRun toOutput = RunCli({QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("eng"),
                                    QStringLiteral("--output"), QStringLiteral("-"), page});
    EXPECT_EQ(toOutput.exitCode, 0) << toOutput.err.toStdString();
    // Compares words, not bytes, so line breaks and spacing may differ, but each word and its
    // order must match.
    EXPECT_EQ(Words(toOutput.out.toUtf8()), Words(reference));

    const QString folder = testsupport::MakeTempFolder(QStringLiteral("ocr-out"));
    // The second picture does not exist. It must cost exactly one line of error and the exit
    // status 1, while the first is still written.
    const CliRun toFiles = RunCli({QStringLiteral("ocr"), QStringLiteral("--lang"), QStringLiteral("eng"),
                                   QStringLiteral("--format"), QStringLiteral("rtf"), QStringLiteral("--output"), folder,
                                   page, Path(QStringLiteral("missing.jpg"))});
    EXPECT_EQ(toFiles.exitCode, 1) << "one picture could not be read";
    EXPECT_EQ(toFiles.err.count(QLatin1Char('\n')), 1) << toFiles.err.toStdString();
    EXPECT_TRUE(toFiles.err.contains(QStringLiteral("missing.jpg")));
    EXPECT_TRUE(testsupport::ReadFile(folder + QStringLiteral("/letter.rtf")).startsWith("{\\rtf1"));
    // Hidden files are listed too, so a leftover temporary file or an empty result for the missing
    // picture would show up here.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("letter.rtf")});

    // Only plain text can go to standard output.
    EXPECT_EQ(RunCli({QStringLiteral("ocr"), QStringLiteral("--format"), QStringLiteral("xls"), QStringLiteral("--output"),
                      QStringLiteral("-"), page})
                  .exitCode,
              2);
}

} // namespace
