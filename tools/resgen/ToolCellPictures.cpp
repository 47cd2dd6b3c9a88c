/*
 * Paints the tool bar pictures and the program icon as layered vector shapes; later shapes cover
 * earlier ones, so the drawing order matters. Painters that go through Canvas start with the
 * common outline pen and use fixed coordinates for a 128 x 128 image, while DrawProgramIcon sets
 * up its own painter and scales to the image's width. The two turn pictures share DrawTurnArrow,
 * and the four document pictures share DrawLabelledPage. A pen or brush stays set until it is
 * replaced, so the outline is switched off or put back between shapes.
 */
#include "ToolCellPictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kOutline(28, 44, 70);
const QColor kWhite(250, 252, 255);
const QColor kPaleBlue(214, 232, 250);
const QColor kBlue(52, 120, 200);
// A stroke is centred on its path, so 2.5 pixels lie outside the shape: a card starting at x = 6
// reaches out to 3.5. Keep that margin inside the image.
constexpr qreal kLine = 5;

// A painter over the picture with smooth edges and the common outline pen.
struct Canvas
{
    // The painter stays active until the Canvas goes out of scope, so the image must outlive it
    // and no second painter may be opened on it meanwhile.
    explicit Canvas(QImage &image) : painter(&image)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kOutline, kLine, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    // Changes the brush only; shapes keep their outline until the pen is replaced.
    void Fill(const QColor &colour) { painter.setBrush(colour); }
    QPainter painter;
};

// A round arrow of three quarters of a turn, pointing clockwise or counter-clockwise.
void DrawTurnArrow(QImage &image, bool clockwise)
{
    Canvas c(image);
    QPainter &p = c.painter;
    const QPointF centre(64, 68);
    const qreal radius = 38;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The arc starts at the bottom left (or right) and ends at the top, where the head sits.
    const qreal start = clockwise ? 225 : -45;
    const qreal span = clockwise ? -225 : 225;
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, span);
    p.setBrush(Qt::NoBrush);
    // The outline comes from stroking the same arc twice: 22 wide in dark, then 12 wide in blue,
    // which leaves (22 - 12) / 2 = 5 pixels of dark on either side, the same as kLine.
    p.setPen(QPen(kOutline, 22, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(arc);
    p.setPen(QPen(kBlue, 12, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(arc);
    // Arrow head at the end of the arc (the top of the circle), pointing along the turn.
    const qreal dir = clockwise ? 1 : -1;
    // The sign of dir mirrors the head about x = 64: clockwise puts the tip at (94, 30) and the
    // rear corners at x = 60, counter-clockwise the tip at (34, 30) and the corners at x = 68.
    const QPointF tip(centre.x() + dir * 30, centre.y() - radius);
    QPolygonF head;
    head << QPointF(centre.x() - dir * 4, centre.y() - radius - 22) << tip
         << QPointF(centre.x() - dir * 4, centre.y() - radius + 22);
    p.setPen(QPen(kOutline, kLine, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kBlue);
    p.drawPolygon(head);
}

} // namespace

void DrawFolderPicture(QImage &image)
{
    Canvas c(image);
    QPainter &p = c.painter;
    QPainterPath back;
    back.addRoundedRect(QRectF(12, 26, 104, 82), 8, 8);
    back.addRoundedRect(QRectF(12, 18, 44, 20), 6, 6);
    c.Fill(QColor(222, 160, 40));
    p.drawPath(back.simplified());
    // A sheet of paper standing in the folder.
    c.Fill(kWhite);
    // The sheet reaches down to y = 72 but the front flap starts at 50, so it must be drawn before
    // the flap to look tucked in.
    p.drawRect(QRectF(26, 32, 76, 40));
    QPainterPath front;
    front.moveTo(8, 50);
    front.lineTo(120, 50);
    front.lineTo(112, 108);
    front.lineTo(16, 108);
    front.closeSubpath();
    c.Fill(QColor(250, 200, 80));
    p.drawPath(front);
}

void DrawTurnLeftPicture(QImage &image)
{
    DrawTurnArrow(image, false);
}

void DrawTurnRightPicture(QImage &image)
{
    DrawTurnArrow(image, true);
}

void DrawCameraPicture(QImage &image)
{
    Canvas c(image);
    QPainter &p = c.painter;
    c.Fill(QColor(70, 80, 96));
    QPainterPath body;
    body.addRoundedRect(QRectF(10, 36, 108, 74), 12, 12);
    body.addRoundedRect(QRectF(40, 22, 48, 24), 6, 6);
    p.drawPath(body.simplified());
    c.Fill(QColor(235, 240, 246));
    p.drawEllipse(QPointF(64, 73), 28, 28);
    c.Fill(kBlue);
    p.drawEllipse(QPointF(64, 73), 17, 17);
    // The two small shapes that follow go without the outline, which at 5 pixels would swamp them.
    p.setPen(Qt::NoPen);
    c.Fill(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(57, 66), 6, 6);
    c.Fill(QColor(255, 200, 60));
    p.drawRoundedRect(QRectF(92, 46, 16, 9), 3, 3);
}

namespace {

// A page with lines of text and a coloured label naming the file kind: the PDF tool cell
// and the text recognition view's export buttons.
void DrawLabelledPage(QImage &image, const QColor &labelColour, const QString &label, const QRectF &labelBox)
{
    Canvas c(image);
    QPainter &p = c.painter;
    QPainterPath page;
    page.moveTo(24, 8);
    page.lineTo(84, 8);
    page.lineTo(108, 32);
    page.lineTo(108, 120);
    page.lineTo(24, 120);
    page.closeSubpath();
    c.Fill(kWhite);
    p.drawPath(page);
    c.Fill(kPaleBlue);
    QPolygonF fold;
    // These corners fill the notch cut from the page's top right, so the triangle looks like the
    // corner turned over.
    fold << QPointF(84, 8) << QPointF(84, 32) << QPointF(108, 32);
    p.drawPolygon(fold);
    p.setPen(QPen(QColor(150, 165, 185), 5, Qt::SolidLine, Qt::RoundCap));
    // Two lines are all that fit above the label, whose box starts at y = 68 for every caller.
    for (int y : {44, 56})
        p.drawLine(QPointF(36, y), QPointF(96, y));
    p.setPen(QPen(kOutline, kLine, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    c.Fill(labelColour);
    p.drawRoundedRect(labelBox, 6, 6);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(28);
    p.setFont(font);
    // Text is drawn in the pen's colour, not the brush's.
    p.setPen(kWhite);
    p.drawText(labelBox, Qt::AlignCenter, label);
}

} // namespace

void DrawPdfPicture(QImage &image)
{
    DrawLabelledPage(image, QColor(214, 48, 49), QStringLiteral("PDF"), QRectF(12, 68, 92, 38));
}

void DrawIdCardPicture(QImage &image)
{
    Canvas c(image);
    QPainter &p = c.painter;
    c.Fill(kPaleBlue);
    p.drawRoundedRect(QRectF(6, 24, 116, 80), 10, 10);
    c.Fill(kWhite);
    p.drawRoundedRect(QRectF(78, 38, 32, 40), 4, 4);
    // The holder's head and shoulders in the photo box.
    p.setPen(Qt::NoPen);
    c.Fill(QColor(110, 130, 160));
    p.drawEllipse(QPointF(94, 52), 7, 7);
    p.drawRoundedRect(QRectF(83, 62, 22, 14), 6, 6);
    p.setPen(QPen(kBlue, 6, Qt::SolidLine, Qt::RoundCap));
    for (int y : {44, 58, 72})
        p.drawLine(QPointF(20, y), QPointF(64, y));
    p.setPen(QPen(QColor(150, 165, 185), 5, Qt::SolidLine, Qt::RoundCap));
    // Runs the full width because the photo box above ends at y = 78.
    p.drawLine(QPointF(20, 90), QPointF(108, 90));
}

void DrawWorkspacePicture(QImage &image)
{
    Canvas c(image);
    QPainter &p = c.painter;
    c.Fill(kWhite);
    p.drawRoundedRect(QRectF(8, 14, 112, 100), 8, 8);
    c.Fill(kBlue);
    p.drawRoundedRect(QRectF(8, 14, 112, 20), 8, 8);
    // The tree on the left, the list above the preview on the right.
    c.Fill(kPaleBlue);
    // The two panes leave the area from (42, 68) to (120, 114) white, and the coloured lines below
    // are drawn there.
    p.drawRect(QRectF(8, 34, 34, 80));
    p.drawRect(QRectF(42, 34, 78, 34));
    p.setPen(QPen(QColor(222, 160, 40), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(58, 92), QPointF(104, 92));
    p.setPen(QPen(QColor(70, 150, 90), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(58, 80), QPointF(90, 80));
}

void DrawSettingsPicture(QImage &image)
{
    Canvas c(image);
    QPainter &p = c.painter;
    const QPointF centre(64, 64);
    constexpr int kTeeth = 8;
    QPainterPath gear;
    for (int i = 0; i < kTeeth * 4; ++i) {
        // Each tooth: two points on the outer ring, two on the inner ring.
        const qreal angle = (i - 0.5) * M_PI / (kTeeth * 2);
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? 54 : 42;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 16, 16);
    c.Fill(QColor(170, 182, 198));
    // Subtracting the hole keeps the middle transparent, which painting a circle over the gear
    // could not do.
    p.drawPath(gear.subtracted(hole));
    // With a brush still set, this ring would fill the hole again.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 30, 30);
}

void DrawProgramIcon(QImage &image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Pen widths scale along with the shapes: at 256 pixels s is 2, at 16 it is 0.125 and a 5-wide
    // outline becomes 0.625. Only the width is read, so the image has to be square.
    const qreal s = image.width() / 128.0;
    p.scale(s, s);
    // The tile.
    QLinearGradient tile(0, 0, 0, 128);
    tile.setColorAt(0, QColor(90, 160, 230));
    tile.setColorAt(1, QColor(30, 80, 150));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(4, 4, 120, 120), 24, 24);
    // A page, slightly turned, with lines of text.
    p.save();
    // Moving the origin first makes the page turn about (64, 74) instead of the tile's corner; the
    // negative angle tilts it counter-clockwise.
    p.translate(64, 74);
    p.rotate(-8);
    p.setBrush(kWhite);
    p.drawRoundedRect(QRectF(-34, -40, 68, 84), 4, 4);
    p.setPen(QPen(QColor(150, 170, 200), 6, Qt::SolidLine, Qt::RoundCap));
    // The last line stops at x = 4 instead of 22, like the end of a paragraph.
    for (int y : {-22, -8, 6, 20})
        p.drawLine(QPointF(-22, y), QPointF(y == 20 ? 4 : 22, y));
    // Drops the tilt and the shifted origin, so the lens is placed in tile coordinates again.
    p.restore();
    // The camera's lens looking down from the upper right.
    p.setPen(QPen(kOutline, 5));
    p.setBrush(QColor(60, 70, 86));
    p.drawEllipse(QPointF(92, 34), 24, 24);
    p.setBrush(QColor(120, 200, 255));
    p.drawEllipse(QPointF(92, 34), 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    p.drawEllipse(QPointF(87, 29), 4, 4);
}


void DrawExportSpreadsheetPicture(QImage &image)
{
    // This box spans x = 8 to 108, ending flush with the page's right edge, where the PDF label's
    // spans 12 to 104.
    DrawLabelledPage(image, QColor(33, 128, 72), QStringLiteral("XLS"), QRectF(8, 68, 100, 38));
}

void DrawExportRichTextPicture(QImage &image)
{
    DrawLabelledPage(image, QColor(43, 87, 170), QStringLiteral("RTF"), QRectF(8, 68, 100, 38));
}

void DrawExportTextPicture(QImage &image)
{
    DrawLabelledPage(image, QColor(96, 104, 116), QStringLiteral("TXT"), QRectF(8, 68, 100, 38));
}
