// The rules of the recognition pages that need no window: the language table, where
// results are written, and copying a result to the user's file.
#include "RecognitionTestSupport.h"
#include "common/TestSupport.h"
#include "recognition/OcrExport.h"
#include "settings/OcrLanguageTable.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>


using testsupport::MakeTempFolder;
using testsupport::ReadFile;
using testsupport::WriteFile;

// An index below the table gives the first row and one beyond it the last: -3 reads like 0, and 15
// reads like 11.
TEST(OcrLanguageTable, IndexesOutsideTheTableAreClampedToItsEnds)
{
    struct Row
    {
        int index;
        const char *key;
        const char16_t *label;
    };
    const Row rows[] = {
        {-3, "ChinesePRC+English", u"简体中文"}, {0, "ChinesePRC+English", u"简体中文"},
        {1, "ChineseTaiwan+English", u"繁体中文"}, {7, "Japanese+English", u"日文"},
        {11, "Finnish", u"芬兰"}, {15, "Finnish", u"芬兰"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(OcrLanguageKey(row.index), QString::fromLatin1(row.key));
        EXPECT_EQ(OcrLanguageLabel(row.index), QString::fromUtf16(row.label));
    }
    // Each row also stores its own index. A row inserted or moved without renumbering the others
    // is caught here.
    for (size_t i = 0; i < OcrLanguageTable.size(); ++i)
        EXPECT_EQ(OcrLanguageTable[i].index, int(i));
}

// Only the file name of the picture goes into the base, with its extension kept, so pictures that
// differ just in extension get different bases.
TEST(OcrResultBasePath, FileNameInTheWorkFolderAndAFreeNameForAnotherFolderSameName)
{
    const QString work = QStringLiteral("/w/OCRTEMP");
    struct Row
    {
        const char *picture;
        // Result bases already given to other pictures, not the paths of those pictures. A taken
        // name gets a number starting at 2: with 0001.jpg in use the answer is 0001.jpg.2, and
        // with that in use too, 0001.jpg.3.
        QStringList others;
        const char *base;
    };
    const Row rows[] = {
        {"/scan/0001.jpg", {}, "/w/OCRTEMP/0001.jpg"},
        {"0001.jpg", {}, "/w/OCRTEMP/0001.jpg"},
        {"/scan/0001.jpg", {QStringLiteral("/w/OCRTEMP/0002.jpg")}, "/w/OCRTEMP/0001.jpg"},
        // The same name from another folder must not overwrite that picture's results.
        {"/other/0001.jpg", {QStringLiteral("/w/OCRTEMP/0001.jpg")}, "/w/OCRTEMP/0001.jpg.2"},
        {"/third/0001.jpg", {QStringLiteral("/w/OCRTEMP/0001.jpg"), QStringLiteral("/w/OCRTEMP/0001.jpg.2")},
         "/w/OCRTEMP/0001.jpg.3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.picture);
        EXPECT_EQ(OcrResultBasePath(work, QString::fromUtf8(row.picture), row.others), QString::fromUtf8(row.base));
    }
}

TEST(CopyOcrResult, ReplacesTheTargetAndLeavesNothingOnFailure)
{
    const QString folder = MakeTempFolder(QStringLiteral("copy"));
    const QString result = folder + QStringLiteral("/scan.png.txt");
    ASSERT_TRUE(WriteFile(result, "第一行\nline two\n"));

    const QString target = folder + QStringLiteral("/out.txt");
    // The old text is 49 bytes and the new one 19, so a copy that wrote over the start without
    // truncating would leave 30 old bytes behind and fail the comparison below.
    ASSERT_TRUE(WriteFile(target, "an older, longer file that must be replaced whole"));
    EXPECT_EQ(CopyOcrResult(result, target), OcrExportOutcome::Written);
    EXPECT_EQ(ReadFile(target), QByteArray("第一行\nline two\n"));

    // No result: no file made, an existing one kept.
    const QString absent = folder + QStringLiteral("/absent.txt");
    EXPECT_EQ(CopyOcrResult(folder + QStringLiteral("/missing.txt"), absent), OcrExportOutcome::NoResult);
    EXPECT_FALSE(QFile::exists(absent));
    // The target exists this time, so a missing source has to be noticed before the target is
    // opened for writing or removed.
    EXPECT_EQ(CopyOcrResult(folder + QStringLiteral("/missing.txt"), target), OcrExportOutcome::NoResult);
    EXPECT_EQ(ReadFile(target), QByteArray("第一行\nline two\n"));

    // A folder that cannot be written: told, and not a byte left in it.
    const QString locked = recognitiontest::UnwritableFolder(folder);
    // Taken after UnwritableFolder, which itself adds entries to this folder; an earlier snapshot
    // would differ even when the copy left nothing.
    const QStringList before = recognitiontest::FilesIn(folder);
    EXPECT_EQ(CopyOcrResult(result, locked + QStringLiteral("/out.txt")), OcrExportOutcome::WriteFailed);
    EXPECT_TRUE(recognitiontest::FilesIn(locked).isEmpty());
    // Where the locked path is really a plain file, the check above finds nothing in any case, so
    // this one looks for leftovers beside it.
    EXPECT_EQ(recognitiontest::FilesIn(folder), before);
}

TEST(OcrExportKinds, CommandIdsNameTheirRows)
{
    // The loop runs one step past both ends: -1 and 3 must give no row, while 0, 1 and 2 must give
    // the row carrying that same id.
    for (int id = -1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const OcrExportKind *kind = OcrExportKindOf(id);
        if (id < 0 || id > 2) {
            EXPECT_EQ(kind, nullptr);
            continue;
        }
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->commandId, id);
        // The pattern shown in the save dialog has to match the extension of the row: for "rtf"
        // the filter text must end in "(*.rtf)".
        EXPECT_TRUE(OcrExportText(kind->filter).endsWith(QStringLiteral("(*.%1)").arg(ToQString(kind->extension))));
    }
}
