/*
 * Draws grey pictures of surfaces that hold no barcode, for checking that the readers find nothing
 * on them. Noise, grain, wood and cloth are computed pixel by pixel, text pages and desks are
 * painted with QPainter and then turned grey, and a final function collects them in one list. Each
 * picture starts its own random generator from a seed, and every draw advances it, so adding,
 * removing or reordering draws changes the rest of that picture.
 */
#include "CodelessPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <random>

namespace codeless {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest grey and limits it to 0 .. 255, so 300 becomes 255; a bare cast could wrap
// bright spots to dark ones.
uint8_t Clamp(double value)
{
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

QImage Blank(int width, int height, int value)
{
    QImage grey(width, height, QImage::Format_Grayscale8);
    // An 8-bit image takes the low byte of the pixel value, which is the blue part of qRgb and so
    // equals value.
    grey.fill(qRgb(value, value, value));
    return grey;
}

// A roughly normally distributed value (mean 0, deviation 1) from the sum of the four
// bytes of one random number: close enough for camera noise, and the same on every
// standard library.
double Normal(std::mt19937 &random)
{
    const uint32_t bits = random();
    const int sum = int(bits & 0xFF) + int((bits >> 8) & 0xFF) + int((bits >> 16) & 0xFF) + int(bits >> 24);
    // Four bytes average 4 * 127.5 = 510 together. One byte deviates by about 73.9, and four
    // independent ones by twice that, 147.8. Results stay within about -3.45 .. 3.45.
    return (sum - 510) / 147.8;
}

// Works on one byte per pixel, so the image must be 8-bit grey. It takes one random number per
// pixel, row by row.
void AddNoise(QImage &grey, double sigma, std::mt19937 &random)
{
    for (int y = 0; y < grey.height(); ++y) {
        uint8_t *row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = Clamp(row[x] + sigma * Normal(random));
    }
}

// Smooth random values on a grid `cell` pixels apart, interpolated between them.
class ValueNoise
{
public:
    // The three extra grid points leave a right and a lower neighbour for every cell that At can
    // pick: width 100 with cell 30 gives 6 columns, and At starts from column 4 at most.
    ValueNoise(int width, int height, double cell, std::mt19937 &random)
        : m_cell(cell), m_columns(int(width / cell) + 3), m_rows(int(height / cell) + 3)
    {
        m_values.resize(size_t(m_columns) * size_t(m_rows));
        for (double &value : m_values)
            value = double(random()) / double(std::mt19937::max());
    }

    // 0 .. 1
    double At(double x, double y) const
    {
        // Positions outside the grid take the value at its edge, so callers may pass stretched or
        // turned coordinates.
        const double gx = std::clamp(x / m_cell, 0.0, double(m_columns - 2)), gy = std::clamp(y / m_cell, 0.0, double(m_rows - 2));
        const int ix = std::min(int(gx), m_columns - 2), iy = std::min(int(gy), m_rows - 2);
        const double fx = Smooth(gx - ix), fy = Smooth(gy - iy);
        const double top = Value(ix, iy) * (1 - fx) + Value(ix + 1, iy) * fx;
        const double bottom = Value(ix, iy + 1) * (1 - fx) + Value(ix + 1, iy + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }

private:
    // Eases between 0 and 1 with zero slope at both ends, so no creases show along the grid lines;
    // 0.25 becomes about 0.16.
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double Value(int x, int y) const { return m_values[size_t(y) * size_t(m_columns) + size_t(x)]; }

    double m_cell;
    int m_columns, m_rows;
    std::vector<double> m_values;
};

// Box blur of radius rx across and ry down, by running sums.
void BoxBlur(std::vector<double> &values, int width, int height, int rx, int ry)
{
    // One line of `count` values `step` apart, blurred in place with radius r.
    std::vector<double> line;
    // The averages go to a separate line first, because the running sum must later subtract
    // original values that writing in place would have replaced. Near the ends only the values
    // inside count: 3, 6, 9 with radius 1 become 4.5, 6, 7.5.
    const auto blur = [&line](double *first, int count, ptrdiff_t step, int r) {
        line.assign(size_t(count), 0);
        double sum = 0;
        int inside = 0;
        // Loads the first r values, so that the loop below only adds the one entering on the right
        // and drops the one leaving on the left.
        for (int k = 0; k < std::min(r, count); ++k, ++inside)
            sum += first[k * step];
        for (int i = 0; i < count; ++i) {
            if (i + r < count) {
                sum += first[(i + r) * step];
                ++inside;
            }
            if (i - r - 1 >= 0) {
                sum -= first[(i - r - 1) * step];
                --inside;
            }
            line[size_t(i)] = sum / inside;
        }
        for (int i = 0; i < count; ++i)
            first[i * step] = line[size_t(i)];
    };
    if (rx > 0)
        for (int y = 0; y < height; ++y)
            blur(values.data() + size_t(y) * size_t(width), width, 1, rx);
    // Columns are blurred after the rows, on their results, which together gives the full box.
    // Neighbours in a column lie width values apart.
    if (ry > 0)
        for (int x = 0; x < width; ++x)
            blur(values.data() + x, height, width, ry);
}

// Returns at least the asked number of characters, because the last word is finished even if it
// runs over.
QString Words(std::mt19937 &random, int letters)
{
    static const char kLetters[] = "etaoinshrdlucmfwypvbgkqjxz";
    QString text;
    while (text.size() < letters) {
        const int length = 1 + int(random() % 9);
        // The letters stand roughly from common to rare in English, and the smaller of two draws
        // favours the front: the first comes up in 51 of 676 cases, the last in 1.
        for (int i = 0; i < length; ++i)
            text += QLatin1Char(kLetters[std::min<unsigned>(random() % 26, random() % 26)]);
        text += random() % 9 == 0 ? QStringLiteral(", ") : QStringLiteral(" ");
    }
    return text;
}

// Lines of text on a sheet of `sheet` size, drawn in the painter's current frame.
void DrawText(QPainter &painter, const QSizeF &sheet, int pointSize, std::mt19937 &random)
{
    QFont font(random() % 2 ? QStringLiteral("Serif") : QStringLiteral("Sans"));
    // Despite its name, pointSize is in pixels, so the text doesn't depend on the screen's
    // resolution.
    font.setPixelSize(pointSize);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 30));
    const double margin = sheet.width() * 0.08;
    const double leading = pointSize * 1.4;
    for (double y = margin + pointSize; y < sheet.height() - margin; y += leading) {
        if (random() % 7 == 0)
            continue;   // a paragraph break
        // Takes a letter as half the font size wide on average: a sheet 1024 wide with size 12
        // gets 143 letters a line. It is an estimate, so lines end unevenly.
        const int letters = int((sheet.width() - 2 * margin) / (pointSize * 0.5));
        painter.drawText(QPointF(margin, y), Words(random, letters));
    }
}

} // namespace

QImage GaussianNoise(int width, int height, int mean, int sigma, unsigned seed)
{
    std::mt19937 random(seed);
    QImage grey = Blank(width, height, mean);
    AddNoise(grey, sigma, random);
    return grey;
}

QImage SaltAndPepper(int width, int height, int percent, unsigned seed)
{
    std::mt19937 random(seed);
    // The grey ground uses another seed, so its noise and the choice of specks don't come from the
    // same sequence.
    QImage grey = GaussianNoise(width, height, 170, 6, seed + 1);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = grey.scanLine(y);
        for (int x = 0; x < width; ++x)
            if (int(random() % 100) < percent)
                row[x] = random() % 2 ? 0 : 255;
    }
    return grey;
}

// Unequal radii stretch the grain into streaks: rx 0 with ry 40 averages 81 pixels down each
// column but none across, which leaves thin upright stripes much like bars.
QImage Grain(int width, int height, int rx, int ry, int contrast, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<double> values(size_t(width) * size_t(height));
    for (double &value : values)
        value = Normal(random);
    BoxBlur(values, width, height, rx, ry);
    // Blurring shrinks the spread by about the square root of the box's area.
    const double gain = contrast * std::sqrt(double((2 * rx + 1) * (2 * ry + 1)));
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = grey.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = Clamp(128 + gain * values[size_t(y) * size_t(width) + size_t(x)] + 4 * Normal(random));
    }
    return grey;
}

// Dark rings about `period` pixels apart. At 0 degrees they run up and down the picture, at 90
// across it.
QImage Wood(int width, int height, double period, double degrees, unsigned seed)
{
    std::mt19937 random(seed);
    // The turned coordinates reach further than either side of the picture, so the noise covers
    // width + height both ways.
    const ValueNoise warp(width + height, width + height, period * 6, random);
    const ValueNoise fine(width + height, width + height, period / 3, random);
    const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // u runs across the grain, v along it; the grain drifts slowly along v.
            const double u = x * c + y * s + height, v = -x * s + y * c + width;
            // One unit of phase is one ring. The warp shifts rings by up to 2.5 units, and the
            // small factors on v stretch the changes along the grain.
            const double phase = u / period + 2.5 * warp.At(u * 0.3, v * 0.05) + 0.4 * fine.At(u, v * 0.1);
            const double ring = 0.5 + 0.5 * std::sin(2 * kPi * phase);
            // Late wood is dark and narrow: sharpen the ring profile.
            const double late = ring * ring * ring;
            // The cube turns a middle ring value of 0.5 into 0.125, so only the peaks get really
            // dark. Before the noise, greys run from 175 down to 70.
            row[x] = Clamp(175 - 85 * late - 20 * fine.At(u * 0.5, v * 0.02) + 5 * Normal(random));
        }
    }
    return grey;
}

// Thread is the width of one thread in pixels and a divisor below, so it must be at least 1.
QImage Fabric(int width, int height, int thread, unsigned seed)
{
    std::mt19937 random(seed);
    const ValueNoise fibre(width, height, 3, random);
    const ValueNoise fold(width, height, 120, random);
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int tx = x / thread, ty = y / thread;
            // Plain weave: the warp lies on top where the cell parity is even.
            const bool warpOnTop = (tx + ty) % 2 == 0;
            // Position across the thread on top: a warp thread runs down the picture, so its shade
            // changes with x, while a weft thread's changes with y. With thread 3 the steps are 0,
            // 1/3 and 2/3, giving shades 0, 0.87 and 0.87.
            const double along = warpOnTop ? double(x % thread) / thread : double(y % thread) / thread;
            const double shade = std::sin(kPi * along);   // a thread is round: bright in its middle
            // Broad folds dim the cloth to between 0.6 and 1 of its brightness.
            const double light = 0.6 + 0.4 * fold.At(x, y);
            row[x] = Clamp(light * (90 + 110 * shade) + 25 * (fibre.At(x, y) - 0.5) + 6 * Normal(random));
        }
    }
    return grey;
}

QImage TextPage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(QColor(238, 236, 230));
    {
        // The painter lives only in this block, so it has finished with the page before the
        // conversion to grey reads it.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(width / 2.0, height / 2.0);
        // Turns the sheet by -3 .. 3 degrees about its centre, thanks to the two shifts around it.
        // The cast to int comes before the subtraction, which would wrap in unsigned arithmetic.
        painter.rotate(double(int(random() % 7) - 3));
        painter.translate(-width / 2.0, -height / 2.0);
        DrawText(painter, QSizeF(width, height), 11 + int(random() % 10), random);
    }
    QImage grey = page.convertToFormat(QImage::Format_Grayscale8);
    AddNoise(grey, 5, random);
    return grey;
}

// Things are painted from back to front: wood, keyboard, sheet, pen. Light and noise follow on the
// finished grey picture, so they affect everything alike.
QImage Desk(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    const QImage wood = Wood(width, height, 9 + random() % 8, double(int(random() % 40) - 20), seed + 1);
    QImage photo(width, height, QImage::Format_RGB32);
    {
        QPainter painter(&photo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.drawImage(0, 0, wood.convertToFormat(QImage::Format_RGB32));

        // A keyboard: rows of keys with their letters, turned a little.
        painter.save();
        // Sizes and places are shares of the picture, so the scene keeps its layout at other
        // sizes. Save and restore confine each object's shift and turn to that object.
        painter.translate(width * 0.05, height * 0.62);
        painter.rotate(double(int(random() % 9) - 4));
        const double key = width * 0.035;
        painter.fillRect(QRectF(0, 0, key * 15, key * 5.2), QColor(40, 40, 44));
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(int(key * 0.4));
        painter.setFont(font);
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 14; ++k) {
                // Every second row is shifted by 0.3 of a key. The last key ends at 14.3 keys
                // across and 5 down, inside the 15 x 5.2 base. The gap of 0.15 between faces
                // leaves dark lines.
                const QRectF face(key * (0.15 + k + 0.3 * (r % 2)), key * (0.15 + r), key * 0.85, key * 0.85);
                painter.fillRect(face, QColor(70, 70, 76));
                painter.setPen(QColor(200, 200, 200));
                // Letters run on from row to row and start again after Z: the 13th key of the
                // second row is number 26, an A again.
                painter.drawText(face, Qt::AlignCenter, QString(QLatin1Char(char('A' + (r * 14 + k) % 26))));
            }
        painter.restore();

        // A sheet of text with its shadow.
        painter.save();
        painter.translate(width * 0.35, height * 0.08);
        painter.rotate(double(int(random() % 15) - 7));
        const QSizeF sheet(width * 0.45, height * 0.6);
        // The half-transparent shadow goes first, so the sheet covers it except along the right
        // and lower edges.
        painter.fillRect(QRectF(QPointF(8, 10), sheet), QColor(0, 0, 0, 90));
        painter.fillRect(QRectF(QPointF(0, 0), sheet), QColor(240, 238, 232));
        DrawText(painter, sheet, int(height * 0.018) + 6, random);
        painter.restore();

        // A pen.
        painter.setPen(QPen(QColor(20, 30, 90), width * 0.012, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(width * 0.85, height * 0.2), QPointF(width * 0.7, height * 0.75));
    }
    QImage grey = photo.convertToFormat(QImage::Format_Grayscale8);
    // A lamp on one side: light falls off across the desk.
    const double lampX = width * (random() % 2 ? 0.1 : 0.9), lampY = -height * 0.2;
    const double reach = double(width + height);
    for (int y = 0; y < height; ++y) {
        uint8_t *row = grey.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double distance = std::hypot(x - lampX, y - lampY) / reach;
            // At 1024 x 768 the factor falls from about 1.09 below the lamp to about 0.64 in the
            // far corner, so no single threshold suits the whole desk.
            row[x] = Clamp(row[x] * (1.15 - 0.7 * distance));
        }
    }
    // Noise comes after the light, so dark corners are as noisy as bright ones.
    AddNoise(grey, 7, random);
    return grey;
}

// The size applies to every picture in the list. Names carry the settings, so a test can report
// which surface it was reading.
std::vector<Picture> Corpus(int width, int height)
{
    std::vector<Picture> corpus;
    const auto add = [&corpus](std::string name, QImage grey) { corpus.push_back({std::move(name), std::move(grey)}); };
    // Counts up by one for each picture, so an entry added in the middle changes the seeds, and
    // with them the pictures, of those after it; add new ones at the end to keep the rest.
    unsigned seed = 100;
    for (int sigma : {8, 25, 50, 90})
        add("gaussian noise sigma " + std::to_string(sigma), GaussianNoise(width, height, 128, sigma, ++seed));
    for (int percent : {5, 20, 50})
        add("salt and pepper " + std::to_string(percent) + "%", SaltAndPepper(width, height, percent, ++seed));
    struct GrainRow
    {
        int rx, ry, contrast;
    };
    // Radii, not sizes: 1x8 averages 3 by 17 pixels. The rows go from even grain to long streaks
    // in both directions.
    for (const GrainRow &row : {GrainRow{1, 1, 30}, GrainRow{2, 2, 40}, GrainRow{1, 8, 40}, GrainRow{8, 1, 40},
                                GrainRow{1, 25, 60}, GrainRow{0, 40, 70}}) {
        add("grain " + std::to_string(row.rx) + "x" + std::to_string(row.ry),
            Grain(width, height, row.rx, row.ry, row.contrast, ++seed));
    }
    struct WoodRow
    {
        double period, degrees;
    };
    for (const WoodRow &row : {WoodRow{4, 0}, WoodRow{7, 90}, WoodRow{7, 30}, WoodRow{12, 0}, WoodRow{20, 90},
                               WoodRow{20, 10}}) {
        add("wood period " + std::to_string(int(row.period)) + " at " + std::to_string(int(row.degrees)),
            Wood(width, height, row.period, row.degrees, ++seed));
    }
    for (int thread : {3, 7})
        add("fabric thread " + std::to_string(thread), Fabric(width, height, thread, ++seed));
    // These differ only in their seed, which sets the font, text size, angle and words.
    for (int i = 0; i < 3; ++i)
        add("text page " + std::to_string(i), TextPage(width, height, ++seed));
    for (int i = 0; i < 3; ++i)
        add("desk " + std::to_string(i), Desk(width, height, ++seed));
    return corpus;
}

} // namespace codeless
