#include "PagePhotographs.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QString>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace pagephotos {

namespace {

const char *const kEnglish[] = {
    "The camera stood above the desk on a thin arm, and every morning the clerk laid the ledgers under it one "
    "after another. Nobody had asked for the old books to be kept, yet nobody had dared to throw them away.",
    "Each page told of a harvest, a debt or a wedding, written in a careful hand that grew smaller towards the "
    "bottom of the sheet, as if the writer had feared that paper would run out before the year did.",
    "When the river rose in the spring of that year, the lower rooms of the office were flooded and the clerk "
    "carried the books upstairs in the dark, counting them twice so that none would be left behind.",
    "Reading them now is slow work. The bindings are stiff, the pages will not lie flat, and the light from "
    "the window falls across the desk so that one side of every picture is brighter than the other.",
    "A good photograph of a book keeps the words straight and sharp from the outer edge to the spine. It shows "
    "the page as it was printed, not as it happens to bend under the weight of the cover.",
    "Some volumes hold maps folded into the back, others receipts pinned to the margins with rusted needles. "
    "The clerk photographs these separately and writes a short note about where each one was found.",
    "By the end of the week the shelves were half empty and the folder on the computer held several thousand "
    "pictures, each named by the date on which it was taken and the number of the page it showed.",
    "Visitors sometimes ask why the work is done by hand when machines exist that turn the pages themselves. "
    "The answer is simple: the books are too fragile, and the office has only one camera and one clerk.",
};

const char *const kChinese[] = {
    "每天早上，办事员把旧账本一本一本地放在桌上的摄像头下面。没有人要求保留这些旧书，但也没有人敢把它们扔掉。",
    "每一页都记录着一次收成、一笔债务或者一场婚礼，字迹工整，越到页底写得越小，好像写字的人担心纸张会比年份先用完。",
    "那年春天河水上涨，办公室的楼下被淹了，办事员在黑暗中把账本搬到楼上，数了两遍，生怕落下一本。",
    "现在读这些书是很慢的工作。书脊很硬，书页不肯平放，窗外的光斜照在桌面上，每张照片都是一边亮一边暗。",
    "一张好的书页照片，从外边到书脊，文字都应该笔直清楚。它应该显示书页印刷时的样子，而不是在封面重压下弯曲的样子。",
    "有些书的后面夹着折叠的地图，有些在页边用生锈的针别着收据。办事员把这些单独拍下来，并写下每一件是在哪里找到的。",
    "到周末的时候，书架空了一半，电脑里的文件夹存了几千张照片，每张都以拍摄的日期和所拍页码命名。",
    "来访的人有时会问，既然有能自动翻页的机器，为什么还要用手工来做。答案很简单：这些书太脆弱了，而办公室只有一台摄像头"
    "和一个办事员。",
};

QFont FontFor(Script script, int pixelSize)
{
    QFont font(script == Script::Chinese ? QStringLiteral("Noto Serif CJK SC") : QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixelSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int Margin(cv::Size size)
{
    return std::max(8, size.width / 10);
}

} // namespace

std::string PageText::Squeezed() const
{
    std::string out;
    for (const std::string &line : lines)
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\n')
                out += c;
    return out;
}

PageText Compose(Script script, int first, cv::Size size, int pixelSize)
{
    PageText text;
    text.script = script;
    const QFontMetricsF metrics(FontFor(script, pixelSize));
    const double width = size.width - 2.0 * Margin(size);
    const int lineCount = int((size.height - 2.0 * Margin(size)) / (metrics.lineSpacing() * 1.25));
    const int paragraphs = script == Script::Chinese ? int(std::size(kChinese)) : int(std::size(kEnglish));
    QString line;
    for (int p = first; int(text.lines.size()) < lineCount; ++p) {
        const QString paragraph
            = QString::fromUtf8(script == Script::Chinese ? kChinese[p % paragraphs] : kEnglish[p % paragraphs]);
        // Words for Latin text, characters for Chinese.
        const QStringList pieces = script == Script::Chinese ? paragraph.split(QString(), Qt::SkipEmptyParts)
                                                             : paragraph.split(QLatin1Char(' '));
        for (const QString &piece : pieces) {
            const QString candidate = line.isEmpty() ? piece
                : script == Script::Chinese          ? line + piece
                                                     : line + QLatin1Char(' ') + piece;
            if (metrics.horizontalAdvance(candidate) > width && !line.isEmpty()) {
                text.lines.push_back(line.toStdString());
                line = piece;
                if (int(text.lines.size()) >= lineCount)
                    break;
            } else {
                line = candidate;
            }
        }
        if (int(text.lines.size()) < lineCount && !line.isEmpty()) {
            text.lines.push_back(line.toStdString()); // a paragraph ends its line
            line.clear();
        }
    }
    return text;
}

cv::Mat Print(const PageText &text, cv::Size size, int pixelSize)
{
    QImage image(size.width, size.height, QImage::Format_RGB888);
    image.fill(QColor(250, 248, 243));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = FontFor(text.script, pixelSize);
    painter.setFont(font);
    painter.setPen(QColor(25, 25, 30));
    const QFontMetricsF metrics(font);
    const int margin = Margin(size);
    double y = margin + metrics.ascent();
    for (const std::string &line : text.lines) {
        painter.drawText(QPointF(margin, y), QString::fromStdString(line));
        y += metrics.lineSpacing() * 1.25;
    }
    painter.end();
    cv::Mat page(size.height, size.width, CV_8UC3);
    for (int r = 0; r < size.height; ++r)
        std::memcpy(page.ptr(r), image.constScanLine(r), size_t(size.width) * 3);
    return page;
}

namespace {

// A wooden desk: brown with grain along the frame and slow changes of tone.
cv::Mat Desk(cv::Size frame, double level, bool grey, std::mt19937 &random)
{
    cv::Mat noise(std::max(2, frame.height / 40), std::max(2, frame.width / 8), CV_32F);
    cv::randn(noise, 0, 1);
    cv::Mat grain;
    cv::resize(noise, grain, frame, 0, 0, cv::INTER_CUBIC);
    cv::Mat coarse(4, 6, CV_32F);
    cv::randn(coarse, 0, 1);
    cv::Mat tone;
    cv::resize(coarse, tone, frame, 0, 0, cv::INTER_CUBIC);
    cv::Mat desk(frame, CV_8UC3);
    std::uniform_real_distribution<double> jitter(-6, 6);
    const double base = level + jitter(random);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double level = base + 14 * grain.at<float>(y, x) + 10 * tone.at<float>(y, x);
            desk.at<cv::Vec3b>(y, x) = grey ? cv::Vec3b::all(cv::saturate_cast<uchar>(base + (level - base) / 4))
                                            : cv::Vec3b(cv::saturate_cast<uchar>(level * 1.15),
                                                cv::saturate_cast<uchar>(level * 0.82),
                                                cv::saturate_cast<uchar>(level * 0.55));
        }
    }
    return desk;
}

// Light across the frame: full at the left, `far` at the right, a little dimmer at the
// top and bottom.
double Light(const Scene &scene, double x, double y)
{
    const double t = x / scene.frame.width, r = (y - scene.frame.height / 2.0) / scene.frame.height;
    return (1 - (1 - scene.light) * t) * (1 - 0.15 * r * r * 4);
}

void Finish(cv::Mat &photo, const Scene &scene, std::mt19937 &random)
{
    cv::GaussianBlur(photo, photo, cv::Size(3, 3), 0.6);
    cv::Mat noise(photo.size(), CV_16SC3);
    cv::randn(noise, 0, 3);
    cv::Mat wide;
    photo.convertTo(wide, CV_16SC3);
    wide += noise;
    wide.convertTo(photo, CV_8UC3);
    (void)scene;
    (void)random;
}

} // namespace

cv::Mat EmptyDesk(const Scene &scene)
{
    std::mt19937 random(scene.seed);
    cv::Mat photo = Desk(scene.frame, scene.desk, scene.greyDesk, random);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            const double light = Light(scene, x, y);
            cv::Vec3b &p = photo.at<cv::Vec3b>(y, x);
            for (int ch = 0; ch < 3; ++ch)
                p[ch] = cv::saturate_cast<uchar>(p[ch] * light);
        }
    Finish(photo, scene, random);
    return photo;
}

cv::Mat Photograph(const std::vector<cv::Mat> &pages, const Scene &scene)
{
    std::mt19937 random(scene.seed);
    cv::Mat photo = Desk(scene.frame, scene.desk, scene.greyDesk, random);
    const bool spread = pages.size() == 2;
    const int pageWidth = pages[0].cols, pageHeight = pages[0].rows;
    const double k = scene.pageScale; // desk pixels per printed pixel
    const double widthOnDesk = pageWidth * k, heightOnDesk = pageHeight * k;
    const double rise = scene.rise * widthOnDesk, curl = scene.curl * widthOnDesk;
    const double focal = scene.focal * std::max(scene.frame.width, scene.frame.height);
    const cv::Point2d c((scene.frame.width - 1) / 2.0, (scene.frame.height - 1) / 2.0);

    // Across one page, from its spine: the height of the sheet above the desk at a
    // distance d from the spine (measured on the desk), and the length of the sheet up
    // to there. Tabulated finely along the desk.
    const int samples = 8000;
    const double reach = widthOnDesk; // the sheet never reaches further than flat
    std::vector<double> along(samples + 1), height(samples + 1), length(samples + 1);
    for (int i = 0; i <= samples; ++i) {
        const double d = reach * i / samples;
        along[size_t(i)] = d;
        const double t = std::max(0.0, 1 - d / curl);
        height[size_t(i)] = rise * t * t;
        if (i > 0)
            length[size_t(i)] = length[size_t(i) - 1]
                + std::hypot(d - along[size_t(i) - 1], height[size_t(i)] - height[size_t(i) - 1]);
    }
    // Where the sheet of width widthOnDesk ends on the desk.
    int end = samples;
    while (end > 0 && length[size_t(end)] > widthOnDesk)
        --end;

    // The sheet's frame: x across (spine at x = 0), y down from the top edge; turned about
    // the frame's centre by `degrees`; the sheet's middle at c + offset.
    const double angle = -scene.degrees * CV_PI / 180; // anticlockwise as seen, y down
    const double cs = std::cos(angle), sn = std::sin(angle);
    // A point of the sheet at desk position (X, Y) in the sheet's frame, lifted by z:
    // turned, placed, and projected from the camera above the frame's centre.
    // Inverse, per photograph pixel: undo the projection needs z, which depends on X;
    // so go through each page's columns: for a desk X, the photograph's position along
    // the sheet's x axis is fixed, whatever Y is.
    const double spineX = spread ? 0 : (scene.spineOnLeft ? -widthOnDesk / 2 : widthOnDesk / 2);
    // Sheet-frame desk coordinates relative to the sheet's middle; the photograph is the
    // turned sheet frame around c + offset.
    cv::Mat mapX(scene.frame, CV_32F, cv::Scalar(-1)), mapY(scene.frame, CV_32F, cv::Scalar(-1));
    cv::Mat shade(scene.frame, CV_32F, cv::Scalar(1));
    std::vector<cv::Mat> textures;
    for (const cv::Mat &page : pages) {
        cv::Mat soft;
        cv::GaussianBlur(page, soft, cv::Size(0, 0), 0.45 / k);
        textures.push_back(soft);
    }
    for (size_t p = 0; p < pages.size(); ++p) {
        // Direction away from the spine in the sheet's frame: right page +1, left page -1.
        const double side = spread ? (p == 0 ? -1 : 1) : (scene.spineOnLeft ? 1 : -1);
        // Per desk sample along this page: the photograph's coordinate across the sheet
        // (in the turned frame, relative to the projection centre) and the magnification.
        // The sheet's middle sits at c + offset; in the turned frame the centre of
        // projection is at `centreInSheet`.
        const cv::Point2d toCentre(-scene.offset.x, -scene.offset.y);
        // The projection centre in sheet coordinates (undo the turn).
        const cv::Point2d centreInSheet(cs * toCentre.x + sn * toCentre.y, -sn * toCentre.x + cs * toCentre.y);
        std::vector<double> across(size_t(end) + 1), magnification(size_t(end) + 1);
        for (int i = 0; i <= end; ++i) {
            const double X = spineX + side * along[size_t(i)];
            const double m = focal / (focal - height[size_t(i)]);
            magnification[size_t(i)] = m;
            across[size_t(i)] = centreInSheet.x + (X - centreInSheet.x) * m;
        }
        const bool increasing = across[size_t(end)] > across[0];
        for (int y = 0; y < scene.frame.height; ++y) {
            for (int x = 0; x < scene.frame.width; ++x) {
                // Into the sheet's frame (turned back), relative to the sheet's middle.
                const double dx = x - c.x - scene.offset.x, dy = y - c.y - scene.offset.y;
                const double sx = cs * dx + sn * dy, sy = -sn * dx + cs * dy;
                // Find the desk sample whose image lies at sx.
                int lo = 0, hi = end;
                const auto before = [&](int i) { return increasing ? across[size_t(i)] < sx : across[size_t(i)] > sx; };
                if (before(hi) || (!before(lo) && across[0] != sx))
                    continue;
                while (hi - lo > 1) {
                    const int mid = (lo + hi) / 2;
                    if (before(mid))
                        lo = mid;
                    else
                        hi = mid;
                }
                const double span = across[size_t(hi)] - across[size_t(lo)];
                const double t = span != 0 ? (sx - across[size_t(lo)]) / span : 0;
                const double m = magnification[size_t(lo)] * (1 - t) + magnification[size_t(hi)] * t;
                const double u = length[size_t(lo)] * (1 - t) + length[size_t(hi)] * t; // from the spine
                const double deskY = centreInSheet.y + (sy - centreInSheet.y) / m;
                const double v = deskY + heightOnDesk / 2;
                if (v < 0 || v >= heightOnDesk)
                    continue;
                // Printed pixel: distance from the spine side of the printed page.
                const double fromSpine = u / k;
                const double px = side > 0 ? fromSpine : pageWidth - 1 - fromSpine;
                const double py = v / k;
                if (px < 0 || px > pageWidth - 1 || py < 0 || py > pageHeight - 1)
                    continue;
                // Only the page nearer the camera at this pixel counts (both pages never
                // overlap when seen from above).
                mapX.at<float>(y, x) = float(px + (p == 1 ? pageWidth + 4 : 0));
                mapY.at<float>(y, x) = float(py);
                const double slope = (height[size_t(std::min(hi, end))] - height[size_t(lo)])
                    / std::max(1e-9, along[size_t(hi)] - along[size_t(lo)]);
                shade.at<float>(y, x) = float(1 - 0.22 * (1 - 1 / std::sqrt(1 + slope * slope)));
            }
        }
    }
    // Both pages side by side as one picture to sample from.
    cv::Mat sheet(pageHeight, pages.size() == 2 ? 2 * pageWidth + 4 : pageWidth, CV_8UC3, cv::Scalar(250, 248, 243));
    textures[0].copyTo(sheet(cv::Rect(0, 0, pageWidth, pageHeight)));
    if (pages.size() == 2)
        textures[1].copyTo(sheet(cv::Rect(pageWidth + 4, 0, pageWidth, pageHeight)));
    cv::Mat printed;
    cv::remap(sheet, printed, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0));
    // The cover lies flat on the desk under the pages, a board of grey-brown cloth.
    const double coverHalfWidth = (pages.size() == 2 ? widthOnDesk : widthOnDesk / 2) + scene.cover * widthOnDesk;
    const double coverHalfHeight = heightOnDesk / 2 + scene.cover * widthOnDesk;
    const cv::Vec3b coverColour(150, 135, 115);
    for (int y = 0; y < photo.rows; ++y) {
        for (int x = 0; x < photo.cols; ++x) {
            cv::Vec3b &out = photo.at<cv::Vec3b>(y, x);
            const float s = shade.at<float>(y, x);
            const bool onSheet = mapX.at<float>(y, x) >= 0;
            const double light = Light(scene, x, y) * (onSheet ? s : 1.0);
            const double dx = x - c.x - scene.offset.x, dy = y - c.y - scene.offset.y;
            const bool onCover = scene.cover > 0 && std::abs(cs * dx + sn * dy) < coverHalfWidth
                && std::abs(-sn * dx + cs * dy) < coverHalfHeight;
            const cv::Vec3b from = onSheet ? printed.at<cv::Vec3b>(y, x) : onCover ? coverColour : out;
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = cv::saturate_cast<uchar>(from[ch] * light);
        }
    }
    Finish(photo, scene, random);
    return photo;
}

namespace {

std::vector<char32_t> CodePoints(const std::string &text)
{
    std::vector<char32_t> points;
    const std::u32string wide = QString::fromStdString(text).toStdU32String();
    for (char32_t c : wide)
        if (c != U' ' && c != U'\t' && c != U'\n' && c != U'\r' && c != U'\f' && c != 0x3000)
            points.push_back(c);
    return points;
}

} // namespace

double CharacterErrorRate(const std::string &recognised, const std::string &truth)
{
    const std::vector<char32_t> a = CodePoints(recognised), b = CodePoints(truth);
    if (b.empty())
        return a.empty() ? 0 : 1;
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            current[j]
                = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return double(previous[b.size()]) / double(b.size());
}

} // namespace pagephotos
