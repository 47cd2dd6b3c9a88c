/*
 * Paints a two-sided sample card at fixed pixel coordinates without scaling, so it expects the 400
 * x 506 image its table row asks for. One painter works from the front face to the back: DrawFace
 * lays down a background, then shapes and labels go over it. Pen, brush and font are shared state;
 * Label draws with whatever was set last, so set them before calling it.
 */
#include "IdCardTemplate.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

const QColor kCardEdge(120, 140, 165);
const QColor kFrontTop(236, 242, 250);
const QColor kFrontBottom(214, 226, 240);
const QColor kBackTop(240, 236, 226);
const QColor kBackBottom(226, 218, 200);
const QColor kLabel(40, 90, 150);
const QColor kPattern(200, 212, 228);

QFont LabelFont(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Sized in pixels rather than points, so the text does not change with the image's DPI.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// One face: a rounded card with a soft vertical shade and a fine wave pattern.
void DrawFace(QPainter &p, const QRectF &face, const QColor &top, const QColor &bottom)
{
    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, top);
    shade.setColorAt(1, bottom);
    p.setPen(QPen(kCardEdge, 1.5));
    p.setBrush(shade);
    p.drawRoundedRect(face, 12, 12);
    // The clip must end with this face; left on, it would cut away the back face drawn later. The
    // edge pen and shade brush are in force again after the restore.
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(face.adjusted(2, 2, -2, -2), 10, 10);
    p.setClipPath(clip);
    p.setPen(QPen(kPattern, 1));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 9; ++i) {
        QPainterPath wave;
        const qreal y = face.top() + 20 + i * 26;
        wave.moveTo(face.left(), y);
        // Each pass adds one 40-pixel ripple. On a face from x = 3 to 397 the tenth pass starts at
        // 363 and ends at 403; the clip trims the overshoot.
        for (qreal x = face.left(); x < face.right(); x += 40)
            wave.quadTo(x + 10, y - 6, x + 20, y), wave.quadTo(x + 30, y + 6, x + 40, y);
        p.drawPath(wave);
    }
    p.restore();
}

// A label whose right end is `right`, on the line of a field box (top, 20 pixels high).
void Label(QPainter &p, const QString &text, int right, int top, int width = 60)
{
    p.drawText(QRect(right - width, top, width, 20), Qt::AlignRight | Qt::AlignVCenter, text);
}

} // namespace

void DrawIdCardTemplate(QImage &image)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Front face: the holder's fields and the photo area.
    const QRectF front(3, 3, 394, 246);
    DrawFace(p, front, kFrontTop, kFrontBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 252, 255));
    p.drawRoundedRect(QRectF(268, 52, 104, 136), 4, 4); // the photo area, left empty
    p.setPen(kLabel);
    p.setFont(LabelFont(13));
    Label(p, QStringLiteral("姓名"), 68, 38);
    Label(p, QStringLiteral("性别"), 68, 65);
    Label(p, QStringLiteral("民族"), 154, 65, 36);
    Label(p, QStringLiteral("出生"), 68, 95);
    Label(p, QStringLiteral("年"), 133, 95, 16);
    Label(p, QStringLiteral("月"), 170, 95, 12);
    Label(p, QStringLiteral("日"), 207, 95, 14);
    Label(p, QStringLiteral("住址"), 68, 125);
    Label(p, QStringLiteral("公民身份号码"), 126, 205, 110);

    // Back face: a made-up seal and title, the office and the validity.
    const QRectF back(3, 256, 394, 246);
    DrawFace(p, back, kBackTop, kBackBottom);
    const QPointF seal(70, 320);
    p.setPen(QPen(QColor(190, 60, 50), 3));
    // DrawFace leaves its shade as the brush; without this the rings would be filled with it.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(seal, 34, 34);
    p.drawEllipse(seal, 24, 24);
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        // Outer and inner points alternate, 36 degrees apart, starting straight up because y grows
        // downwards: i = 0 gives (70, 304), i = 1 about (74.1, 314.3).
        const qreal radius = (i % 2) ? 7 : 16;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        star << seal + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    p.setBrush(QColor(190, 60, 50));
    p.drawPolygon(star);
    p.setPen(QColor(60, 60, 70));
    p.setFont(LabelFont(22, true));
    p.drawText(QRect(120, 296, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("居民身份证"));
    p.setFont(LabelFont(12));
    p.drawText(QRect(120, 330, 260, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("样式卡片 · 仅供显示"));
    p.setPen(kLabel);
    p.setFont(LabelFont(13));
    Label(p, QStringLiteral("签发机关"), 148, 430, 80);
    Label(p, QStringLiteral("有效期限"), 148, 465, 80);
}
