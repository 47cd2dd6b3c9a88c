// The recognition operations of libZadidIrur.so, loaded and called the way the
// program does it.
#include "OcrTestSupport.h"
#include "camera/CameraEngine.h"
#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace ocrtest;
using testsupport::MakeTempFolder;
using testsupport::ReadFile;

namespace {

// Three minutes for all the messages one wait asks for, not for each picture.
constexpr int kRecognitionTimeoutMs = 180000;

// The base is the path handed to AddOCRList; the engine appends each result's extension to it.
QString Text(const QString &base)
{
    return QString::fromUtf8(ReadFile(base + QStringLiteral(".txt")));
}

// Tesseract may put spaces between Chinese characters, so words are looked up with the spaces
// taken out. A word to look for must therefore hold no space itself.
QString WithoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    return text;
}

// GoogleTest builds a new fixture for each test, so each one binds the library itself and writes
// into a folder of its own. A failed ASSERT in SetUp keeps the test body from running on an
// unbound engine.
class OcrEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_engine.BindPath(testsupport::BinFolder() + QStringLiteral("/libZadidIrur.so")));
        ASSERT_TRUE(m_engine.HasCreateOcrEngine());
        m_folder = MakeTempFolder(QStringLiteral("ocr"));
    }

    void Add(TvOcrEngine engine, const QString &picture, const QString &base)
    {
        // Both UTF-8 buffers are temporaries that die when this statement ends, while the entry is
        // worked on later, so these tests also depend on the engine not holding on to the
        // pointers.
        m_engine.AddOCRList(engine, picture.toUtf8().constData(), base.toUtf8().constData());
    }

    bool WaitForMessages(const RecordingWindow &window, size_t count)
    {
        // The count is the total since the window was made, not the number of new messages. More
        // than asked for also ends the wait, so tests that need an exact number check it
        // afterwards.
        return testsupport::WaitFor([&] { return window.Count() >= count; }, kRecognitionTimeoutMs);
    }

    QString Path(const QString &name) const { return m_folder + QLatin1Char('/') + name; }

    CameraEngine m_engine;
    QString m_folder;
};

// Restores TESSDATA_PREFIX when a test is done with it.
class TessdataPrefixGuard
{
public:
    TessdataPrefixGuard()
    {
        // The value is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        if (const char *old = std::getenv("TESSDATA_PREFIX"))
            m_old = old;
    }
    ~TessdataPrefixGuard()
    {
        // Null means the variable was not set at all. A variable set to an empty string is kept as
        // an empty but non-null array and is put back as such.
        if (m_old.isNull())
            unsetenv("TESSDATA_PREFIX");
        else
            setenv("TESSDATA_PREFIX", m_old.constData(), 1);
    }
    // The environment belongs to the whole process and setenv is not thread-safe against readers,
    // so call this only while no engine is recognising.
    void Set(const QString &folder) { setenv("TESSDATA_PREFIX", QFile::encodeName(folder).constData(), 1); }

private:
    QByteArray m_old;
};

} // namespace

TEST_F(OcrEngineTest, SupportedWithTheInstalledLanguages)
{
    // Needs usable trained data on the machine; with TESSDATA_PREFIX pointing at an empty folder
    // the same call gives 0.
    EXPECT_NE(m_engine.OCRisSupport(), 0);
}

// Each entry is recognised with the language chosen when it was queued; an unknown
// key leaves the choice as it was. The text equals the tesseract command's.
TEST_F(OcrEngineTest, RecognisesEachEntryWithItsLanguageLikeTheTesseractCommand)
{
    // The command's output is the reference for the comparisons below, so without it there is
    // nothing to test against.
    if (!HasProgram(QStringLiteral("tesseract")))
        GTEST_SKIP() << "the tesseract command (Debian package tesseract-ocr) is not installed";
    const QString english = RenderTextPicture(Path(QStringLiteral("english.png")),
        {QStringLiteral("Hello world from Tervio"), QStringLiteral("The quick brown fox jumps")});
    const QString chinese = RenderTextPicture(
        Path(QStringLiteral("chinese.png")), {QStringLiteral("文字识别测试"), QStringLiteral("中文和English混合")});
    ASSERT_FALSE(english.isEmpty());
    ASSERT_FALSE(chinese.isEmpty());

    struct Row
    {
        // Also the base name of the result files, so it must differ from row to row.
        const char *name;
        std::vector<const char *> keys; // handed in before the entry is queued
        QString picture;
        QString languages; // the same for the command
        QStringList words; // must be among the recognised text
    };
    // The last row has to leave the Chinese choice of the row before it. After "English" come keys
    // that must change nothing, null among them. Its word list is empty because English data
    // cannot read the Chinese lines.
    const std::vector<Row> rows = {
        {"english", {"English"}, english, QStringLiteral("eng"), {QStringLiteral("Hello"), QStringLiteral("quick")}},
        {"chinese", {"ChinesePRC+English"}, chinese, QStringLiteral("chi_sim+eng"),
            {QStringLiteral("文字识别测试"), QStringLiteral("English")}},
        {"chinese read as English", {"English", "Klingon", "english", nullptr}, chinese, QStringLiteral("eng"), {}},
    };

    RecordingWindow window;
    const TvOcrEngine engine = m_engine.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    // Choices and entries alternate without waiting in between. An engine that looked up the
    // language only when it reached an entry would read the earlier pictures with a later row's
    // choice.
    for (const Row &row : rows) {
        for (const char *key : row.keys)
            m_engine.SetCurrentLOCRanguage(engine, key);
        Add(engine, row.picture, Path(QString::fromUtf8(row.name)));
    }
    // Destroying the engine ends its queue, so every message has to be in before that.
    ASSERT_TRUE(WaitForMessages(window, rows.size()));
    m_engine.DestoryOcrEngine(engine);

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = Text(Path(QString::fromUtf8(row.name)));
        EXPECT_EQ(text, QString::fromUtf8(TesseractCommandText(row.picture, row.languages)));
        for (const QString &word : row.words)
            EXPECT_TRUE(WithoutSpaces(text).contains(word)) << text.toStdString();
        const QString html = QString::fromUtf8(ReadFile(Path(QString::fromUtf8(row.name)) + QStringLiteral(".html")));
        // The page must hold each line in Qt's escaped form, where < is &lt; and a double quote is
        // &quot;, so the engine's escaping has to agree with toHtmlEscaped.
        for (const QString &line : Lines(text)) {
            if (!line.isEmpty()) {
                EXPECT_TRUE(html.contains(line.toHtmlEscaped())) << line.toStdString();
            }
        }
    }
    // This character is in the picture and would turn up if the entry had been read with the
    // Chinese data.
    EXPECT_FALSE(Text(Path(QStringLiteral("chinese read as English"))).contains(QStringLiteral("文")));
}

// Entries finish in queue order, each with one message carrying its exact path;
// pictures that cannot be read finish with an empty result.
TEST_F(OcrEngineTest, FinishesEntriesInOrderAndBadPicturesWithAnEmptyResult)
{
    const QString good = RenderTextPicture(Path(QStringLiteral("good.png")), {QStringLiteral("Queue order")}, 600, 120);
    // A right PNG signature followed by filler, so a check of the first bytes alone would accept
    // it.
    ASSERT_TRUE(testsupport::WriteFile(
        Path(QStringLiteral("corrupt.png")), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x5a')));
    ASSERT_TRUE(testsupport::WriteFile(Path(QStringLiteral("notes.jpg")), QByteArray("just some text")));
    // A folder under a picture's name: the path exists but holds no file content to read.
    QDir().mkpath(Path(QStringLiteral("folder.png")));

    struct Row
    {
        QString picture;
        QString base;
        bool empty; // an empty result is expected
    };
    // The readable picture comes first and last, so the final row shows that the queue goes on
    // after four failures. Both rows share one picture and differ only in their base.
    const std::vector<Row> rows = {
        {good, Path(QStringLiteral("r0")), false},
        {Path(QStringLiteral("missing.png")), Path(QStringLiteral("r1")), true},
        {Path(QStringLiteral("corrupt.png")), Path(QStringLiteral("r2")), true},
        {Path(QStringLiteral("notes.jpg")), Path(QStringLiteral("r3")), true},
        {Path(QStringLiteral("folder.png")), Path(QStringLiteral("r4")), true},
        {good, Path(QStringLiteral("r5")), false},
    };

    RecordingWindow window;
    const TvOcrEngine engine = m_engine.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    m_engine.SetCurrentLOCRanguage(engine, "English");
    for (const Row &row : rows)
        Add(engine, row.picture, row.base);
    // The worker may already have finished some entries by now, yet the length counts them all:
    // finished entries stay in the list, which the lookups by index below rely on.
    EXPECT_EQ(m_engine.GetOcrListLen(engine), int(rows.size()));
    ASSERT_TRUE(WaitForMessages(window, rows.size()));

    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].base.toStdString());
        // The pointer leads into the engine's own list, so the items are read before the engine is
        // destroyed.
        const TvOcrItem *item = m_engine.GetOcrListAt(engine, int(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(QString::fromUtf8(item->source), rows[i].picture);
        EXPECT_EQ(QString::fromUtf8(item->result_base), rows[i].base);
        // Written by the engine's worker with release order before the message.
        EXPECT_EQ(std::atomic_ref<const uint8_t>(item->finished).load(std::memory_order_acquire), 1);
        // Unreadable pictures get all four files too; only their content is empty.
        for (const char *extension : {".html", ".txt", ".rtf", ".xls"})
            EXPECT_TRUE(QFile::exists(rows[i].base + QLatin1String(extension))) << extension;
        const QString text = Text(rows[i].base);
        if (rows[i].empty) {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
            EXPECT_FALSE(ReadFile(rows[i].base + QStringLiteral(".html")).contains("<p>"));
        } else {
            EXPECT_TRUE(text.contains(QStringLiteral("Queue"))) << text.toStdString();
        }
        // These eight bytes are the signature of a Compound File, the container of the .xls
        // format, and are expected even when there is no text.
        EXPECT_TRUE(ReadFile(rows[i].base + QStringLiteral(".xls")).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    }
    // One past the last entry and a negative index both give null.
    EXPECT_EQ(m_engine.GetOcrListAt(engine, int(rows.size())), nullptr);
    EXPECT_EQ(m_engine.GetOcrListAt(engine, -1), nullptr);

    m_engine.DestoryOcrEngine(engine);
    // Taken after the engine is gone, so that a surplus message would show in the count as well.
    const std::vector<RecordingWindow::Message> messages = window.Messages();
    ASSERT_EQ(messages.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // Number and wparam are the same for good and bad pictures: a message says that an entry
        // is done, not that it could be read.
        EXPECT_EQ(messages[i].number, TV_MSG_OCR_FINISHED);
        EXPECT_EQ(messages[i].wparam, 5);
        EXPECT_EQ(messages[i].text, rows[i].picture);
    }
    // Every file was written under a temporary name and renamed: nothing else is left.
    const QStringList leftovers = QDir(m_folder).entryList({QStringLiteral("r*.*.*")}, QDir::Files);
    // The pattern needs two dots after the r, so r0.txt does not match, while a name such as
    // r0.txt.tmp would.
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(QLatin1Char(' ')).toStdString();
}

TEST_F(OcrEngineTest, DestroyWhileRecognisingEndsTheQueue)
{
    // Forty lines on a large page keep recognition running well past the pause below, so that the
    // engine is destroyed in mid-work.
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Line %1 of a long page that keeps the engine busy for a while").arg(i + 1);
    const QString page = RenderTextPicture(Path(QStringLiteral("page.png")), lines, 2480, 3508, 40);
    ASSERT_FALSE(page.isEmpty());

    RecordingWindow window;
    const TvOcrEngine engine = m_engine.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    m_engine.SetCurrentLOCRanguage(engine, "English");
    Add(engine, page, Path(QStringLiteral("p1")));
    Add(engine, page, Path(QStringLiteral("p2")));
    QThread::msleep(1500); // Tesseract started and inside the page

    // How soon it returns is measured by bench/ocr; here it must return and never go
    // on to the next page.
    m_engine.DestoryOcrEngine(engine);
    const size_t posted = window.Count();
    // One message is allowed, as a fast machine may finish the first page in time. Two would mean
    // the queue had moved on to p2.
    EXPECT_LT(posted, 2u);
    // A worker that outlived the call would get time to post here; once the call has returned, no
    // further message may arrive.
    QThread::msleep(300);
    EXPECT_EQ(window.Count(), posted);
}

// With part of a choice's data installed the engine uses that part; with none, the
// result says so in one line. Without any data, recognition is not supported.
TEST_F(OcrEngineTest, UsesTheInstalledPartOfAChoiceAndTellsWhenNothingIsInstalled)
{
    if (!HasProgram(QStringLiteral("tesseract")))
        GTEST_SKIP() << "the tesseract command (Debian package tesseract-ocr) is not installed";
    // Declared ahead of the checks so that its destructor restores the variable even when an
    // ASSERT leaves the test early.
    TessdataPrefixGuard guard;
    const QString system = QStringLiteral("/usr/share/tesseract-ocr/5/tessdata");
    ASSERT_TRUE(QFile::exists(system + QStringLiteral("/eng.traineddata")));
    const QString onlyEnglish = MakeTempFolder(QStringLiteral("tessdata-eng"));
    // On Linux this makes a symbolic link, which gives a data folder holding English alone without
    // copying the file.
    ASSERT_TRUE(
        QFile::link(system + QStringLiteral("/eng.traineddata"), onlyEnglish + QStringLiteral("/eng.traineddata")));
    guard.Set(onlyEnglish);
    EXPECT_NE(m_engine.OCRisSupport(), 0);

    const QString picture
        = RenderTextPicture(Path(QStringLiteral("words.png")), {QStringLiteral("Partial language data")});
    RecordingWindow window;
    const TvOcrEngine engine = m_engine.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    Add(engine, picture, Path(QStringLiteral("default"))); // ChinesePRC+English: only English is there
    m_engine.SetCurrentLOCRanguage(engine, "Korean");
    Add(engine, picture, Path(QStringLiteral("korean")));
    ASSERT_TRUE(WaitForMessages(window, 2));
    m_engine.DestoryOcrEngine(engine);

    EXPECT_EQ(
        Text(Path(QStringLiteral("default"))), QString::fromUtf8(TesseractCommandText(picture, QStringLiteral("eng"))));
    // The one line must name both the choice as the caller gave it and the file to install for it.
    const QStringList notice = Lines(Text(Path(QStringLiteral("korean"))));
    ASSERT_EQ(notice.size(), 1);
    EXPECT_TRUE(notice[0].contains(QStringLiteral("Korean")));
    EXPECT_TRUE(notice[0].contains(QStringLiteral("kor.traineddata")));
    EXPECT_TRUE(ReadFile(Path(QStringLiteral("korean.html"))).contains("kor.traineddata"));

    guard.Set(MakeTempFolder(QStringLiteral("tessdata-none")));
    // The same bound library gave a non-zero answer above, so support has to be worked out again
    // on each call, not remembered from the first.
    EXPECT_EQ(m_engine.OCRisSupport(), 0);

    // A file that only has the name of trained data does not count, nor does a table
    // pointing past the end of its file.
    const QString bogus = MakeTempFolder(QStringLiteral("tessdata-bogus"));
    // A count of 4 bytes and 24 offsets of 8 bytes make 196 bytes. The 0xff fill makes each offset
    // -1, the next lines set the count to 24, and the first offset becomes 1048576, far past the
    // end.
    QByteArray pastTheEnd(4 + 8 * 24, '\xff');
    pastTheEnd[0] = 24;
    pastTheEnd[1] = pastTheEnd[2] = pastTheEnd[3] = 0;
    const qint64 beyond = 1 << 20;
    std::memcpy(pastTheEnd.data() + 4, &beyond, 8);
    for (const QByteArray &content : {QByteArray("not trained data at all\n"), pastTheEnd}) {
        QFile file(bogus + QStringLiteral("/eng.traineddata"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes the bytes to disk; before that the check could see an empty file.
        file.close();
        guard.Set(bogus);
        EXPECT_EQ(m_engine.OCRisSupport(), 0);
    }
}

TEST_F(OcrEngineTest, RefusesBadHandlesAndArguments)
{
    // A number that CreateOcrEngine did not hand out here. The calls must recognise it as unknown,
    // since using it as an address would crash.
    const TvOcrEngine bogus = 0x1234;
    for (TvOcrEngine handle : {TvOcrEngine(0), bogus}) {
        SCOPED_TRACE(handle);
        m_engine.SetCurrentLOCRanguage(handle, "English");
        m_engine.AddOCRList(handle, "a.png", "a");
        EXPECT_EQ(m_engine.GetOcrListLen(handle), 0);
        EXPECT_EQ(m_engine.GetOcrListAt(handle, 0), nullptr);
        m_engine.DestoryOcrEngine(handle);
    }

    RecordingWindow window;
    const TvOcrEngine engine = m_engine.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    m_engine.AddOCRList(engine, nullptr, "x");
    m_engine.AddOCRList(engine, "x", nullptr);
    m_engine.SetCurrentLOCRanguage(engine, nullptr);
    // Neither half-given entry was queued: a picture needs a base and a base needs a picture.
    EXPECT_EQ(m_engine.GetOcrListLen(engine), 0);

    // A path longer than the entry's field: the field holds a cut that is still valid
    // UTF-8, the message the whole path.
    QString longPath = m_folder + QLatin1Char('/');
    // Measured in UTF-8 bytes, not characters. Each round adds 10 bytes, three characters of 3
    // bytes and a slash, so a cut at a fixed length can fall inside a character.
    while (longPath.toUtf8().size() < 5000)
        longPath += QStringLiteral("文件夹/");
    longPath += QStringLiteral("图.png");
    Add(engine, longPath, Path(QStringLiteral("long")));
    ASSERT_TRUE(WaitForMessages(window, 1));
    const TvOcrItem *item = m_engine.GetOcrListAt(engine, 0);
    ASSERT_NE(item, nullptr);
    // strnlen stops at the end of the field even without a terminator, and the size check below
    // then fails in that case.
    const QByteArray stored(item->source, int(strnlen(item->source, sizeof item->source)));
    EXPECT_LT(stored.size(), int(sizeof item->source));
    EXPECT_TRUE(longPath.toUtf8().startsWith(stored));
    // Half a character at the end would decode to U+FFFD and come back as other bytes, so equality
    // shows that the cut fell between characters.
    EXPECT_EQ(QString::fromUtf8(stored).toUtf8(), stored);
    EXPECT_EQ(window.Messages().at(0).text, longPath);
    EXPECT_TRUE(Text(Path(QStringLiteral("long"))).isEmpty());

    m_engine.DestoryOcrEngine(engine);
    m_engine.DestoryOcrEngine(engine); // already gone: ignored
    EXPECT_EQ(m_engine.GetOcrListLen(engine), 0);
}

TEST_F(OcrEngineTest, HugePictureFinishes)
{
    // Only completion is checked, by the message and the page; how well so wide a strip is read is
    // left open.
    const QString strip = RenderTextPicture(
        Path(QStringLiteral("strip.png")), {QStringLiteral("A strip twenty thousand pixels wide")}, 20000, 64, 24);
    ASSERT_FALSE(strip.isEmpty());
    RecordingWindow window;
    const TvOcrEngine engine = m_engine.CreateOcrEngine(window.Window());
    ASSERT_NE(engine, 0);
    m_engine.SetCurrentLOCRanguage(engine, "English");
    Add(engine, strip, Path(QStringLiteral("strip")));
    ASSERT_TRUE(WaitForMessages(window, 1));
    m_engine.DestoryOcrEngine(engine);
    EXPECT_EQ(window.Messages().at(0).text, strip);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("strip.html"))));
}
