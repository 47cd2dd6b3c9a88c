/*
 * Paints gradients, rounded boxes, glow text and buffered drawing into images in memory, and
 * compares the pixels with fixed numbers or with a second rendering. Fonts are checked by the
 * family and glyphs that Qt really picks. The tests share state that outlives them: Qt's font
 * substitution table, the application font, the glows kept in memory and the glow files below the
 * home folder. InstallFontSubstitutes therefore comes before text is measured or drawn for
 * comparison, the store tests compare folder listings from before and after, and what a test
 * changes globally it puts back.
 */
#include "common/TestSupport.h"
#include "widgets/CXQMemDC.h"
#include "widgets/DrawStyle.h"
#include "widgets/FontSubstitutes.h"
#include "widgets/GlowText.h"
#include "widgets/Gradients.h"
#include "widgets/RoundBox.h"
#include "widgets/WidgetColours.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// The odd default colour makes untouched pixels recognisable, so stray drawing is noticed. The
// format has no alpha channel, so pixels compare equal to qRgb values.
QImage Canvas(int w, int h, QColor fill = QColor(1, 2, 3))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A tuple compares the three channels in one expectation, and a failure prints them as numbers.
std::tuple<int, int, int> Rgb(QRgb c)
{
    return {qRed(c), qGreen(c), qBlue(c)};
}

} // namespace

TEST(Gradients, RowsOfVerticalGradients)
{
    struct Case
    {
        const char *name;
        QRgb top, bottom;
        int height, row;
        std::tuple<int, int, int> expected;
    };
    // The two directions do not end alike over 100 rows: light to dark stops at (95, 115, 133), a
    // little short of the dark colour (90, 110, 127), while dark to light gets within one of the
    // light colour in each channel. A single row takes the top colour, and the bottom colour has
    // no effect.
    const Case cases[] = {
        {"light to dark, first row", colours::kGradientLight, colours::kGradientDark, 100, 0, {180, 220, 255}},
        {"light to dark, last row", colours::kGradientLight, colours::kGradientDark, 100, 99, {95, 115, 133}},
        {"dark to light, first row", colours::kGradientDark, colours::kGradientLight, 100, 0, {90, 110, 127}},
        {"dark to light, last row", colours::kGradientDark, colours::kGradientLight, 100, 99, {180, 219, 254}},
        {"one row", qRgb(10, 20, 30), qRgb(200, 200, 200), 1, 0, {10, 20, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Seven columns wide, so columns 0 and 6 compared below are the two ends of a band.
        QImage image = Canvas(7, c.height);
        {
            QPainter painter(&image);
            FillVerticalGradient(painter, image.rect(), DrawStyle{}, c.top, c.bottom);
        }
        EXPECT_EQ(Rgb(image.pixel(0, c.row)), c.expected);
        EXPECT_EQ(image.pixel(6, c.row), image.pixel(0, c.row)) << "a band is one colour across";
    }
}

TEST(Gradients, GlassRowsOfA32RowBar)
{
    QImage image = Canvas(40, 40);
    {
        QPainter painter(&image);
        // Covers columns 3 to 32 and rows 4 to 35, leaving a margin on all sides to show drawing
        // outside the rectangle.
        FillGlassGradient(painter, QRect(3, 4, 30, 32), DrawStyle{});
    }
    // The bar is two gradients of 16 rows: light towards dark down to row 15, then from exactly
    // dark at row 16 back towards light. The last row fits fractions rounded up: red 90 + 90*15/16
    // = 174.4 becomes 175, and green 110 + 110*15/16 = 213.1 becomes 214.
    const std::pair<int, std::tuple<int, int, int>> rows[] = {
        {0, {180, 220, 255}}, {15, {98, 120, 138}}, {16, {90, 110, 127}}, {31, {175, 214, 247}}};
    for (const auto &[row, expected] : rows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Rgb(image.pixel(10, 4 + row)), expected);
    }
    // Nothing outside the rectangle.
    EXPECT_EQ(Rgb(image.pixel(10, 3)), std::make_tuple(1, 2, 3));
    // Row 36 is the first below the bar, 4 + 32; likewise column 33 below is the first to its
    // right, 3 + 30.
    EXPECT_EQ(Rgb(image.pixel(10, 36)), std::make_tuple(1, 2, 3));
    EXPECT_EQ(Rgb(image.pixel(2, 10)), std::make_tuple(1, 2, 3));
    EXPECT_EQ(Rgb(image.pixel(33, 10)), std::make_tuple(1, 2, 3));
}

TEST(Gradients, HorizontalRunsDarkToLightAcrossColumns)
{
    QImage image = Canvas(100, 3);
    {
        QPainter painter(&image);
        FillHorizontalGradient(painter, image.rect(), DrawStyle{});
    }
    EXPECT_EQ(Rgb(image.pixel(0, 1)), std::make_tuple(90, 110, 127));
    // The 100 columns end with the same numbers as the 100 rows of the vertical dark to light
    // case.
    EXPECT_EQ(Rgb(image.pixel(99, 1)), std::make_tuple(180, 219, 254));
    EXPECT_EQ(image.pixel(50, 0), image.pixel(50, 2));
}

TEST(Gradients, EmptyAndDegenerateRectanglesDrawNothing)
{
    // A zero and a negative size in each direction. QRect keeps negative sizes as they are, so the
    // functions themselves have to turn them away.
    const QRect rects[] = {QRect(5, 5, 0, 10), QRect(5, 5, 10, 0), QRect(5, 5, -3, 10), QRect(5, 5, 10, -4)};
    for (const QRect &r : rects) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(r.width()).arg(r.height()).toStdString());
        QImage image = Canvas(20, 20);
        // The copy shares its pixels until the painter writes to the image, which then detaches,
        // so this one keeps the untouched state.
        const QImage before = image;
        {
            QPainter painter(&image);
            FillVerticalGradient(painter, r, DrawStyle{}, colours::kGradientLight, colours::kGradientDark);
            FillGlassGradient(painter, r, DrawStyle{});
            FillHorizontalGradient(painter, r, DrawStyle{});
        }
        EXPECT_EQ(image, before);
    }
}

TEST(Gradients, LineColoursFollowTheBandSteps)
{
    // Wider bands repeat their colour for step lines, the last band cut at the end.
    const auto lines = GradientLineColours(colours::kGradientLight, colours::kGradientDark, 10, 4);
    // Ten lines in steps of 4 make the bands 0 to 3, 4 to 7 and 8 to 9, and the indices below
    // probe both sides of these borders.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], lines[3]);
    EXPECT_NE(lines[3], lines[4]);
    EXPECT_EQ(lines[4], lines[7]);
    EXPECT_EQ(lines[8], lines[9]);
    // A step below 1 is taken as 1 rather than never finishing.
    EXPECT_EQ(GradientLineColours(colours::kGradientLight, colours::kGradientDark, 5, 0),
              GradientLineColours(colours::kGradientLight, colours::kGradientDark, 5, 1));
    // A negative line count gives an empty list, so callers may pass the height of a degenerate
    // rectangle.
    EXPECT_TRUE(GradientLineColours(colours::kGradientLight, colours::kGradientDark, -1, 1).empty());
}

TEST(RoundBox, CoversTheBoxButNotItsCorners)
{
    QImage image = Canvas(60, 40, Qt::black);
    {
        QPainter painter(&image);
        // The box covers columns 10 to 49 and rows 5 to 28, and the probes below are taken from
        // these limits.
        FillRoundBox(painter, DrawStyle{}, QColor(230, 230, 255), 10, 5, 40, 24);
    }
    const QRgb box = qRgb(230, 230, 255);
    const QRgb none = qRgb(0, 0, 0);
    struct Probe
    {
        int x, y;
        QRgb expected;
    };
    const Probe probes[] = {
        {10, 5, none},   {49, 5, none},   {10, 28, none},  {49, 28, none},  // the four corner pixels
        {30, 5, box},    {30, 28, box},   {10, 16, box},   {49, 16, box},   // middle of each edge
        {30, 16, box},   {12, 7, box},    {47, 26, box},                    // inside, near the corners
        {9, 16, none},   {50, 16, none},  {30, 4, none},   {30, 29, none},  // just outside
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(QStringLiteral("(%1, %2)").arg(p.x).arg(p.y).toStdString());
        EXPECT_EQ(image.pixel(p.x, p.y), p.expected);
    }
}

TEST(RoundBox, TranslucentColourIsBlendedOnceWhereThePartsOverlap)
{
    QImage image = Canvas(40, 30, Qt::white);
    {
        QPainter painter(&image);
        // Black at alpha 128 over white leaves 255 - 128 = 127. A pixel blended twice would fall
        // to about 63, far outside the tolerance of 1 used below.
        FillRoundBox(painter, DrawStyle{}, QColor(0, 0, 0, 128), 0, 0, 40, 30);
    }
    // The cross rectangles and the pies overlap near the corners; each pixel must be
    // darkened exactly once.
    EXPECT_EQ(image.pixel(20, 15), image.pixel(6, 6));
    // (3, 15) lies by the left edge, between the corners, and must match the centre just as (6, 6)
    // near a corner does.
    EXPECT_EQ(image.pixel(20, 15), image.pixel(3, 15));
    EXPECT_NEAR(qRed(image.pixel(20, 15)), 127, 1);
}

TEST(RoundBox, EmptyBoxDrawsNothing)
{
    QImage image = Canvas(20, 20);
    const QImage before = image;
    {
        QPainter painter(&image);
        // Zero width here and negative height below: either one alone must be enough to draw
        // nothing.
        FillRoundBox(painter, DrawStyle{}, Qt::red, 2, 2, 0, 10);
        FillRoundBox(painter, DrawStyle{}, Qt::red, 2, 2, 10, -1);
    }
    EXPECT_EQ(image, before);
}

TEST(Fonts, ChineseFacesMapToInstalledCjkFaces)
{
    InstallFontSubstitutes();
    InstallFontSubstitutes(); // twice is harmless
    // Two of the faces share one substitute. The test needs the Noto CJK fonts installed, since it
    // looks at the family that is really found.
    const std::pair<const char *, const char *> faces[] = {
        {"微软雅黑", "Noto Sans CJK SC"}, {"宋体", "Noto Serif CJK SC"}, {"黑体", "Noto Sans CJK SC"}};
    for (const auto &[face, expected] : faces) {
        SCOPED_TRACE(face);
        EXPECT_EQ(QFont::substitutes(QString::fromUtf8(face)).size(), 1) << "one substitute, however often installed";
        QFont font(QString::fromUtf8(face));
        font.setPixelSize(16);
        // QFontInfo reports the matched family, whereas the font itself would just repeat the name
        // it was asked for.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(expected));
        // The face really has the glyphs of the interface texts.
        const QRawFont raw = QRawFont::fromFont(font);
        for (const QChar ch : QStringLiteral("预览属性拍照"))
            EXPECT_TRUE(raw.supportsCharacter(ch));
    }
}

TEST(Fonts, TheInterfaceTakesTheChineseFaceOnlyWhenTheDesktopFaceHasNoChinese)
{
    InstallFontSubstitutes();
    // The application font is shared by the whole process, so it is kept here and set back at the
    // end. The loop uses expectations, not assertions, so that a failed row still reaches that
    // step.
    const QFont original = QApplication::font();
    const struct
    {
        const char *desktopFace;
        const char *expected;
    } rows[] = {
        {"DejaVu Sans", "Noto Sans CJK SC"},      // Latin only: replaced
        {"Noto Serif CJK SC", "Noto Serif CJK SC"}, // has Chinese: the desktop's choice stays
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.desktopFace);
        QFont desktop(QString::fromUtf8(row.desktopFace));
        // Set explicitly so that the check below can tell a kept size from a default one.
        desktop.setPointSize(11);
        QApplication::setFont(desktop);
        UseChineseInterfaceFace();
        EXPECT_EQ(QFontInfo(QApplication::font()).family(), QString::fromUtf8(row.expected));
        EXPECT_EQ(QApplication::font().pointSize(), 11) << "at the desktop's size";
    }
    QApplication::setFont(original);
}

TEST(StyleFont, SelectsTheStyleFaceAndReturnsThePreviousFont)
{
    InstallFontSubstitutes();
    QImage image = Canvas(10, 10);
    QPainter painter(&image);
    // Differs from the style's font in face and size, so a mix-up of the old and the new font
    // cannot go unnoticed.
    QFont before(QStringLiteral("Noto Serif CJK SC"));
    before.setPixelSize(9);
    painter.setFont(before);
    DrawStyle style;
    // The style is passed as a modifiable object: the call fills its styleFont, sets that font on
    // the painter and hands back the font that was there, so a caller can restore it.
    const QFont previous = SelectStyleFont(style, painter);
    EXPECT_EQ(previous, before);
    // An assertion, because the lines below dereference the optional and that is undefined when it
    // is empty.
    ASSERT_TRUE(style.styleFont.has_value());
    EXPECT_EQ(painter.font(), *style.styleFont);
    EXPECT_EQ(style.styleFont->pixelSize(), 16);
    EXPECT_EQ(style.styleFont->weight(), QFont::Normal);
    // A CJK ideograph is 16 pixels wide, two cells of 8.
    EXPECT_EQ(QFontMetrics(*style.styleFont).horizontalAdvance(QStringLiteral("预")), 16);
}

TEST(GlowText, WhiteLettersWithABlueFringeOfAFewPixels)
{
    InstallFontSubstitutes();
    QImage image = Canvas(200, 40, Qt::black);
    {
        QPainter painter(&image);
        DrawGlowText(DrawStyle{}, painter, QStringLiteral("预览 Ab"), 10, 0, 24);
    }
    int white = 0, bluish = 0;
    // Starting values beyond the image on either side, so the first matching pixel replaces them.
    int minX = image.width(), maxWhiteX = -1, minWhiteX = image.width();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (p == qRgb(0, 0, 0))
                continue;
            minX = std::min(minX, x);
            // Pure white counts as letter, and clearly blue with little red as outer glow. The
            // blends between them go into neither count, but they still move minX, which marks
            // where any drawing begins.
            if (qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255) {
                ++white;
                minWhiteX = std::min(minWhiteX, x);
                maxWhiteX = std::max(maxWhiteX, x);
            } else if (qBlue(p) > qRed(p) && qRed(p) < 40) {
                ++bluish;
            }
        }
    EXPECT_GT(white, 50);
    EXPECT_GT(bluish, white / 2) << "the glow surrounds the letters";
    // The fringe reaches about 4 pixels left of the first white pixel, no more.
    EXPECT_GE(minWhiteX - minX, 2);
    EXPECT_LE(minWhiteX - minX, 5);
    // The x passed in is where the letters start, so the glow reaches to the left of it and a
    // caller has to leave room there.
    EXPECT_GE(minWhiteX, 10);
}

TEST(GlowText, EmptyTextDrawsNothing)
{
    QImage image = Canvas(50, 30);
    const QImage before = image;
    {
        QPainter painter(&image);
        DrawGlowText(DrawStyle{}, painter, QString(), 10, 0, 24);
        // A size of zero is treated like an empty text.
        DrawGlowText(DrawStyle{}, painter, QStringLiteral("x"), 10, 0, 0);
    }
    EXPECT_EQ(image, before);
}

TEST(CXQMemDC, CopiesWhatWasDrawnToTheTargetAtTheEnd)
{
    QImage target = Canvas(30, 30, Qt::white);
    {
        QPainter painter(&target);
        {
            // The buffer lives in a scope inside the painter's, because its destructor does the
            // copying and needs the painter still active.
            CXQMemDC buffer(QRect(0, 0, 20, 20), painter);
            buffer.fillRect(QRect(2, 2, 5, 5), Qt::red);
            // Covers 15 to 24 while the buffer ends at 19, so (19, 19) must turn blue and (22, 22)
            // must stay white.
            buffer.fillRect(QRect(15, 15, 10, 10), Qt::blue); // partly beyond the buffer
            EXPECT_EQ(target.pixel(3, 3), qRgb(255, 255, 255)) << "nothing reaches the target before the end";
        }
    }
    EXPECT_EQ(target.pixel(3, 3), qRgb(255, 0, 0));
    // This pixel lies inside the buffer but was not drawn on, so it would show a buffer that
    // copies an opaque background of its own.
    EXPECT_EQ(target.pixel(10, 10), qRgb(255, 255, 255)) << "undrawn parts keep the target";
    EXPECT_EQ(target.pixel(19, 19), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(22, 22), qRgb(255, 255, 255)) << "clipped to the buffer's rectangle";
}

TEST(CXQMemDC, OffsetRectangleKeepsTargetCoordinates)
{
    QImage target = Canvas(30, 30, Qt::white);
    {
        QPainter painter(&target);
        // Locals are destroyed in reverse order, so the buffer copies its content before the
        // painter below it in the stack ends. Swapping the two declarations would break that.
        CXQMemDC buffer(QRect(10, 10, 10, 10), painter);
        buffer.fillRect(QRect(12, 12, 2, 2), Qt::green);
    }
    // The fill given at (12, 12) must arrive at (12, 12): the buffer's own corner at (10, 10) is
    // taken into account both when drawing and when copying.
    EXPECT_EQ(target.pixel(12, 12), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 255, 255));
}

TEST(GlowText, RepeatedDrawingGivesTheSamePixelsAsTheFirstAndAsDirectStroking)
{
    InstallFontSubstitutes();
    auto draw = [](int x, int y, bool direct) {
        QImage image = Canvas(160, 40, QColor(90, 110, 127));
        QPainter painter(&image);
        if (direct) // any transform besides a whole-pixel shift strokes the outline directly
            painter.scale(1.0000001, 1.0000001);
        DrawGlowText(DrawStyle{}, painter, QStringLiteral("文字识别"), x, y, 16);
        return image;
    };
    const QImage first = draw(10, 0, false);
    // By now the glow of this text may come from memory instead of being stroked, and the result
    // must not show it.
    const QImage again = draw(10, 0, false);
    EXPECT_EQ(first, again);
    // The second drawing is 3 columns right and 5 rows down. Comparing 140 by 35 pixels from each
    // origin keeps both cuts inside the image, as 13 + 140 = 153 and 5 + 35 = 40.
    EXPECT_EQ(draw(13, 5, false).copy(13, 5, 140, 35), first.copy(10, 0, 140, 35)) << "moves by whole pixels";
    // Over 160 pixels the scale shifts a point by about 0.000016 of a pixel, so it selects the
    // direct path without visibly moving the text.
    const QImage direct = draw(10, 0, true);
    // Collects the largest difference in any one channel, so a single badly wrong pixel is not
    // averaged away.
    int worst = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 160; ++x) {
            const QRgb a = first.pixel(x, y), b = direct.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 6) << "only rounding of the seven translucent strokes differs";
}

TEST(GlowText, DrawnAheadOnAWorkerGivesThePixelsOfDrawingInPlace)
{
    InstallFontSubstitutes();
    auto draw = [](const QString &text) {
        QImage image = Canvas(200, 40, QColor(90, 110, 127));
        QPainter painter(&image);
        DrawGlowText(DrawStyle{}, painter, text, 10, 0, 24);
        return image;
    };
    // Drawn in place first, then the same text at the same size prepared by a worker
    // under another key (a different face name gives the same substituted font).
    const QImage inPlace = draw(QStringLiteral("影像扫描 Ab"));
    DrawStyle other;
    other.fontFace = QStringLiteral("Microsoft YaHei");
    {
        // The object has to stay alive across the paint below; its scope is what ties the worker's
        // results to this part of the test.
        GlowTextPreparation ahead(other, {QStringLiteral("影像扫描 Ab")}, 24, 1.0);
        // The paint, coming while the worker may still draw, waits for it.
        QImage image = Canvas(200, 40, QColor(90, 110, 127));
        QPainter painter(&image);
        DrawGlowText(other, painter, QStringLiteral("影像扫描 Ab"), 10, 0, 24);
        // The painter would otherwise live to the end of the scope, so it is ended before the
        // image is compared.
        painter.end();
        EXPECT_EQ(image, inPlace);
    }
    // A preparation dropped at once leaves the texts it did not draw to the paint.
    {
        // Destroyed at the closing brace straight after its start, so the destructor has to cope
        // with work that is pending or half done.
        GlowTextPreparation dropped(DrawStyle{}, {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}, 24, 1.0);
    }
    // The last text of the list must still appear when painted, whether or not the worker came to
    // it.
    EXPECT_NE(draw(QStringLiteral("三")), Canvas(200, 40, QColor(90, 110, 127)));
}

TEST(GlowText, AGlowIsStoredForTheNextRunAndADamagedStoreIsDrawnAgain)
{
    InstallFontSubstitutes();
    auto draw = [] {
        QImage image = Canvas(200, 40, QColor(90, 110, 127));
        QPainter painter(&image);
        DrawGlowText(DrawStyle{}, painter, QStringLiteral("存储 Stored"), 10, 0, 24);
        return image;
    };
    // Must name the same folder the glow code writes to, or the listings below would find no new
    // file.
    const QDir folder(QDir::homePath() + QStringLiteral("/.cache/tervio/glow"));
    // Other tests store glows too, so the new file is found by taking this listing away from the
    // later one. The text must not have been stored before, or no file would be new.
    const QStringList before = folder.entryList({QStringLiteral("*.glow")}, QDir::Files);
    const QImage drawn = draw();
    QStringList stored = folder.entryList({QStringLiteral("*.glow")}, QDir::Files);
    for (const QString &name : before)
        stored.removeAll(name);
    ASSERT_EQ(stored.size(), 1) << "one file for the new text";
    QFile file(folder.filePath(stored.front()));
    // Kept to recognise a properly rewritten file after the damage below.
    const qint64 size = file.size();

    // A caption's width comes with its glow, drawn or stored, as the font measures it.
    QFont font = InterfaceFont(DrawStyle{}.fontFace);
    font.setPixelSize(24);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    // The font is built by hand with the same face, size and weight, which gives a width
    // independent of the stored one.
    const int advance = QFontMetrics(font).horizontalAdvance(QStringLiteral("存储 Stored"));
    EXPECT_EQ(GlowTextAdvance(DrawStyle{}, QStringLiteral("存储 Stored"), 24, 1.0), advance);

    // Without this the next drawing would be answered from memory and the file would not be read.
    ForgetGlowImagesInMemory(); // as a new run would start
    EXPECT_EQ(draw(), drawn) << "taken from the store";
    EXPECT_EQ(GlowTextAdvance(DrawStyle{}, QStringLiteral("存储 Stored"), 24, 1.0), advance);
    // A text without an outline has no glow; it is measured all the same.
    EXPECT_EQ(GlowTextAdvance(DrawStyle{}, QStringLiteral("  "), 24, 1.0),
              QFontMetrics(font).horizontalAdvance(QStringLiteral("  ")));

    // One damage is seven bytes long, the other has exactly the original length with wrong
    // content, so a check of the length alone would let the second through.
    for (const QByteArray &damage : {QByteArray("TVGLOW1"), QByteArray(int(size), 'x')}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage);
        // Closing writes out the buffered bytes, so the drawing below finds the damaged content on
        // disk.
        file.close();
        ForgetGlowImagesInMemory();
        EXPECT_EQ(draw(), drawn) << "a damaged store is ignored";
        // A new QFileInfo is made because an existing one may answer with a size it remembers from
        // before.
        EXPECT_EQ(QFileInfo(file.fileName()).size(), size) << "and replaced";
    }
    // Files are written under a .part name first, and none may stay behind. Hidden is included so
    // that names starting with a dot are found as well.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(), 0);
}

// Links planted in the store, at a stored glow's name or in place of the store's folder,
// are never followed: the files they point at keep their bytes.
TEST(GlowText, LinksInTheStoreAreNeverFollowed)
{
    InstallFontSubstitutes();
    auto draw = [](const QString &text) {
        QImage image = Canvas(200, 40, QColor(90, 110, 127));
        QPainter painter(&image);
        DrawGlowText(DrawStyle{}, painter, text, 10, 0, 24);
        return image;
    };
    // A folder outside the store with one file of known content; any write through a link would
    // change the content or add a second file.
    const QString victim = testsupport::MakeTempFolder(QStringLiteral("victim"));
    ASSERT_TRUE(testsupport::WriteFile(victim + QStringLiteral("/letter.odt"), "dear"));
    const QDir folder(QDir::homePath() + QStringLiteral("/.cache/tervio/glow"));
    const QStringList before = folder.entryList({QStringLiteral("*.glow")}, QDir::Files);
    const QImage drawn = draw(QStringLiteral("链接 Linked"));
    QStringList stored = folder.entryList({QStringLiteral("*.glow")}, QDir::Files);
    for (const QString &name : before)
        stored.removeAll(name);
    ASSERT_EQ(stored.size(), 1);
    const QString glow = folder.filePath(stored.front());
    ASSERT_TRUE(QFile::remove(glow));
    // The link takes exactly the name the glow is looked up by, so the next drawing meets it both
    // when reading and when storing.
    ASSERT_TRUE(QFile::link(victim + QStringLiteral("/letter.odt"), glow));
    ForgetGlowImagesInMemory();
    EXPECT_EQ(draw(QStringLiteral("链接 Linked")), drawn);
    EXPECT_EQ(testsupport::ReadFile(victim + QStringLiteral("/letter.odt")), QByteArray("dear"));
    EXPECT_FALSE(QFileInfo(glow).isSymLink()) << "the link is replaced by a stored glow of the store's own";

    const QString store = folder.path();
    const QString moved = store + QStringLiteral("-kept");
    // The real store is moved aside, not deleted, so that it can be put back for the tests that
    // follow.
    ASSERT_TRUE(QDir().rename(store, moved));
    ASSERT_TRUE(QFile::link(victim, store));
    ForgetGlowImagesInMemory();
    // A text not drawn before, so there is something new to store while the folder's place is
    // taken by the link.
    draw(QStringLiteral("又一个 Another"));
    // An expectation, not an assertion: when it fails, the two steps that put the store back still
    // run.
    EXPECT_EQ(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("letter.odt")});
    // Removes the link itself and leaves the folder it points to alone.
    ASSERT_TRUE(QFile::remove(store));
    ASSERT_TRUE(QDir().rename(moved, store));
}

TEST(GlowText, StoredGlowsLongUnusedAndAbandonedPartFilesArePruned)
{
    InstallFontSubstitutes();
    const QDir folder(QDir::homePath() + QStringLiteral("/.cache/tervio/glow"));
    // Makes the folder itself, so that the test also works when it runs alone before any glow is
    // stored.
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Row
    {
        const char *name;
        qint64 ageSeconds;
        bool kept;
    };
    // The rows bracket the limits without fixing them: for glows the limit lies between 30 and 90
    // days, for part files between 10 minutes and 2 hours. A file with another ending stays,
    // however old.
    const Row rows[] = {
        {"unused.glow", 90 * 86400, false},         // not read for three months
        {"used.glow", 30 * 86400, true},            // read a month ago
        {"abandoned.glow.41.part", 2 * 3600, false}, // a run ended while writing it
        {"writing.glow.42.part", 600, true},         // perhaps still being written
        {"unrelated.txt", 90 * 86400, true},         // not the store's
    };
    for (const Row &row : rows) {
        QFile file(folder.filePath(QString::fromUtf8(row.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("x");
        file.flush(); // written before its time is set
        // Pruning goes by the modification time, so ageing a file takes no waiting; QFile needs
        // the file open to set it.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-row.ageSeconds), QFileDevice::FileModificationTime));
    }
    // A stored glow that a paint reads counts as used, however old its file.
    auto draw = [] {
        QImage image = Canvas(200, 40, QColor(90, 110, 127));
        QPainter painter(&image);
        DrawGlowText(DrawStyle{}, painter, QStringLiteral("剪枝 Pruned"), 10, 0, 24);
    };
    const QStringList before = folder.entryList({QStringLiteral("*.glow")}, QDir::Files);
    draw();
    QStringList stored = folder.entryList({QStringLiteral("*.glow")}, QDir::Files);
    for (const QString &name : before)
        stored.removeAll(name);
    ASSERT_EQ(stored.size(), 1);
    {
        QFile file(folder.filePath(stored.front()));
        // Opened without truncating, since the stored glow must stay readable for the drawing
        // below.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The same age as unused.glow, which is pruned, so surviving can only come from the
        // reading in between.
        ASSERT_TRUE(file.setFileTime(now.addSecs(-90 * 86400), QFileDevice::FileModificationTime));
    }
    // Makes the next drawing read the file, and that reading is what marks the glow as used.
    ForgetGlowImagesInMemory();
    draw();

    PruneStoredGlows();
    for (const Row &row : rows)
        EXPECT_EQ(QFileInfo::exists(folder.filePath(QString::fromUtf8(row.name))), row.kept) << row.name;
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(stored.front()))) << "read again, so kept";
}
