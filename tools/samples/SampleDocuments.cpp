/*
 * Paints three synthetic photographs with QPainter, encoding the barcodes with ZXing. Each public
 * picture method takes the same path: draw a flat document at its own size, get a fresh background
 * from Desk(), lay the document on it with Place(), then shade the result with Light(). Light()
 * has to come last so that desk, shadow and document are darkened together. The helpers share no
 * mutable state; images are passed by value or changed through a reference, and the random
 * generator is local to Desk().
 */
#include "SampleDocuments.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

namespace {

// A4 proportions, at the scale the camera sees the page.
constexpr int kPageWidth = 1180;
constexpr int kPageHeight = 1668;

QImage Desk()
{
    QImage desk(SampleDocuments::kWidth, SampleDocuments::kHeight, QImage::Format_RGB32);
    QPainter p(&desk);
    QLinearGradient wood(0, 0, desk.width(), desk.height());
    wood.setColorAt(0, QColor(74, 52, 38));
    wood.setColorAt(1, QColor(52, 36, 27));
    p.fillRect(desk.rect(), wood);
    // Grain: fixed seed, so every build draws the same picture.
    QRandomGenerator random(1326);
    // Each streak runs from the left edge to the right, bending by at most 40 pixels at two
    // control points. bounded(n) excludes n, so alpha is 20 to 49 and pen width 2 to 7. Adding or
    // removing a random call shifts the values of all later streaks.
    for (int i = 0; i < 220; ++i) {
        const int y = random.bounded(desk.height());
        p.setPen(QPen(QColor(30, 20, 14, 20 + random.bounded(30)), 2 + random.bounded(6)));
        QPainterPath grain;
        grain.moveTo(0, y);
        grain.cubicTo(desk.width() / 3.0, y + random.bounded(-40, 40), desk.width() * 2 / 3.0,
                      y + random.bounded(-40, 40), desk.width(), y + random.bounded(-30, 30));
        p.drawPath(grain);
    }
    return desk;
}

// Places a document on the desk, turned by `degrees` about the centre `at`, with a soft shadow.
void Place(QImage &desk, const QImage &document, QPointF at, double degrees)
{
    QPainter p(&desk);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Translate before rotate: the document then turns about its own centre, because box is
    // centred on the origin. The other order would swing `at` around the picture's top left
    // corner.
    p.translate(at);
    p.rotate(degrees);
    const QRectF box(-document.width() / 2.0, -document.height() / 2.0, document.width(), document.height());
    // Six faint rectangles shifted from (12, 18) down to (2, 3) overlap near the document and thin
    // out away from it, which makes the soft edge. Where all six overlap, the desk is darkened by
    // about 29 percent.
    for (int i = 6; i >= 1; --i)
        p.fillRect(box.translated(i * 2, i * 3), QColor(0, 0, 0, 14));
    p.drawImage(box.topLeft(), document);
}

// Light falling from the upper left: the far corner of the picture is darker.
void Light(QImage &picture)
{
    QPainter p(&picture);
    // Multiply scales each channel by the gradient colour over 255: white leaves a pixel alone,
    // while the end colour keeps about 67 percent of red but 63 percent of blue, so dark areas
    // also turn slightly warmer.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    QRadialGradient light(picture.width() * 0.25, picture.height() * 0.2, picture.width() * 0.95);
    light.setColorAt(0, QColor(255, 255, 255));
    light.setColorAt(1, QColor(170, 166, 160));
    p.fillRect(picture.rect(), light);
}

QImage Paper(int width, int height)
{
    QImage paper(width, height, QImage::Format_RGB32);
    paper.fill(QColor(246, 244, 238));
    return paper;
}

QFont Font(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setStyleHint(QFont::SansSerif);
    // Pixel size, not point size, keeps the text in step with the fixed pixel layout whatever
    // resolution the image reports.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Stretches the matrix over target, one rectangle per set cell; unset cells are skipped, so the
// paper serves as the light colour. Cells need not be square: a one-row matrix becomes full-height
// bars.
void DrawBarcode(QPainter &p, const ZXing::BitMatrix &matrix, QRectF target)
{
    const double cellW = target.width() / matrix.width();
    const double cellH = target.height() / matrix.height();
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                p.fillRect(QRectF(target.x() + x * cellW, target.y() + y * cellH, cellW, cellH), Qt::black);
}

// The commas separate paragraphs; adjacent literals without one are joined into a single
// paragraph. The text is read back as UTF-8.
const char *const kParagraphs[] = {
    "Tervio photographs documents with a USB document camera. Lay a page under the camera, "
    "press the capture button, and the picture is saved in the picture folder, named by the "
    "naming method chosen in the options.",
    "自动切边会找到桌面上的文档，把它拉正并裁剪；去底色会把纸张的底色变白，保留文字和图片。",
    "Automatic capture takes a picture by itself whenever a new document has been laid down "
    "and the scene has stayed still for a moment. Two-sided capture puts both faces of a card "
    "into one picture.",
    "录像可以保存为 WMV 或 AVI 文件，大小为 640 X 480 或 1600 X 1200。",
    "This page is a sample drawn by the program's build, so that the capture window has "
    "something to show on a machine without a camera.",
};

} // namespace

QString SampleDocuments::QrText()
{
    return QStringLiteral("https://example.org/tervio/sample");
}

// Encoded as bars and also printed beneath them by CodesPage(), so the two cannot differ. A longer
// text widens the barcode.
QString SampleDocuments::Code128Text()
{
    return QStringLiteral("TERVIO-0001");
}

QImage SampleDocuments::PrintedPage()
{
    QImage page = Paper(kPageWidth, kPageHeight);
    {
        // The inner block ends the painter before Place() reads the finished page.
        QPainter p(&page);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QColor(20, 20, 24));
        p.setFont(Font(64, true));
        p.drawText(QRectF(100, 90, kPageWidth - 200, 100), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("示例文档 Sample document"));
        p.fillRect(QRectF(100, 200, kPageWidth - 200, 4), QColor(40, 70, 140));
        p.setFont(Font(34));
        double y = 250;
        for (const char *paragraph : kParagraphs) {
            const QRectF box(100, y, kPageWidth - 200, 400);
            QRectF used;
            // `used` receives the rectangle the wrapped text really took, and y moves on by its
            // height plus a 40 pixel gap. A first paragraph 120 pixels high puts the second at 250
            // + 120 + 40 = 410.
            p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(paragraph), &used);
            y += used.height() + 40;
        }
        // A picture on the page, which background removal must keep.
        const QRectF figure(100, y + 20, 520, 340);
        QLinearGradient sky(figure.topLeft(), figure.bottomLeft());
        sky.setColorAt(0, QColor(70, 130, 200));
        sky.setColorAt(1, QColor(200, 220, 240));
        p.fillRect(figure, sky);
        // The ellipse starts 80 pixels left of the figure and reaches 140 below it; the clip trims
        // it to a hill inside the frame.
        p.setClipRect(figure);
        p.setBrush(QColor(60, 140, 70));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(figure.x() - 80, figure.bottom() - 120, 480, 260));
        // The caption and page number lie outside the figure and would vanish if the clip stayed
        // on.
        p.setClipping(false);
        p.setPen(QColor(20, 20, 24));
        p.setFont(Font(28));
        p.drawText(QRectF(660, y + 20, kPageWidth - 760, 340), Qt::TextWordWrap,
                   QStringLiteral("图 1：页面上的图片在去底色之后保持原样。\nFigure 1: a picture on the page keeps its "
                                  "colours when the background is removed."));
        p.setFont(Font(26));
        p.drawText(QRectF(100, kPageHeight - 110, kPageWidth - 200, 50), Qt::AlignCenter, QStringLiteral("— 1 —"));
    }
    QImage desk = Desk();
    // A negative angle turns the page anticlockwise. Turned by 6 degrees it is about 1782 pixels
    // high, leaving some 80 above and below within 1944.
    Place(desk, page, QPointF(kWidth / 2.0 + 40, kHeight / 2.0), -6.0);
    Light(desk);
    return desk;
}

QImage SampleDocuments::Card()
{
    // ID-1 card, 85.6 x 54 mm, seen at about 11.7 pixels per millimetre.
    const int w = 1000, h = 631;
    // An alpha channel is needed here, unlike for the pages: outside the rounded outline the card
    // stays transparent, so no square corners cover the desk.
    QImage card(w, h, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    {
        QPainter p(&card);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        QLinearGradient face(0, 0, w, h);
        face.setColorAt(0, QColor(222, 236, 248));
        face.setColorAt(1, QColor(178, 206, 232));
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, w, h), 38, 38);
        p.fillPath(outline, face);
        p.setPen(QColor(30, 50, 90));
        p.setFont(Font(44, true));
        p.drawText(QRectF(50, 30, w - 100, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("示例卡片  SAMPLE CARD"));
        p.setFont(Font(32));
        const char *const lines[] = {"姓名 Name: 示例 Sample", "性别 Sex: —", "出生 Born: 2000-01-01",
                                     "住址 Address: 示例路 1 号", "No. 0000 0000 0000 0000"};
        double y = 140;
        // Rows start at 140, 220, 300, 380 and 460. Their boxes end at x = 650, clear of the
        // photo, which starts at 710.
        for (const char *line : lines) {
            p.drawText(QRectF(50, y, 600, 50), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(line));
            y += 80;
        }
        const QRectF photo(w - 290, 130, 230, 290);
        p.fillRect(photo, QColor(236, 240, 244));
        p.setBrush(QColor(120, 130, 145));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(photo.center().x() - 60, photo.y() + 40, 120, 140));
        p.drawRoundedRect(QRectF(photo.x() + 30, photo.y() + 190, photo.width() - 60, 110), 50, 50);
    }
    QImage desk = Desk();
    Place(desk, card, QPointF(kWidth / 2.0, kHeight / 2.0 + 30), 4.0);
    Light(desk);
    return desk;
}

QImage SampleDocuments::CodesPage()
{
    QImage page = Paper(kPageWidth, kPageHeight);
    {
        QPainter p(&page);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(QColor(20, 20, 24));
        p.setFont(Font(60, true));
        p.drawText(QRectF(100, 90, kPageWidth - 200, 100), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("条码示例 Barcodes"));
        p.setFont(Font(32));
        p.drawText(QRectF(100, 210, kPageWidth - 200, 120), Qt::TextWordWrap,
                   QStringLiteral("A QR code and a Code 128 barcode, for the barcode reader."));
        // No margin is requested because the blank paper around the code already separates it from
        // the text. Size 0 leaves the scaling to DrawBarcode().
        const ZXing::BitMatrix qr =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(QrText().toStdString(), 0, 0);
        const double qrSide = 560;
        DrawBarcode(p, qr, QRectF((kPageWidth - qrSide) / 2, 380, qrSide, qrSide));
        const ZXing::BitMatrix code128 = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128)
                                             .setMargin(0)
                                             .encode(Code128Text().toStdString(), 0, 1);
        // Five pixels per module keeps the cell width a whole number, so narrow and wide bars keep
        // their proportions. Up to 236 modules fit across the 1180 pixel page.
        const double barWidth = code128.width() * 5.0;
        DrawBarcode(p, code128, QRectF((kPageWidth - barWidth) / 2, 1080, barWidth, 220));
        p.setFont(Font(36));
        p.drawText(QRectF(100, 1320, kPageWidth - 200, 60), Qt::AlignCenter, Code128Text());
    }
    QImage desk = Desk();
    Place(desk, page, QPointF(kWidth / 2.0 - 30, kHeight / 2.0 + 10), 3.0);
    Light(desk);
    return desk;
}
