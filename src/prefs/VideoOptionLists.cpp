#include "VideoOptionLists.h"

namespace videooptions {

namespace {
QStringList Numbers(int first, int last, int step, const QString &format)
{
    QStringList texts;
    for (int n = first; n <= last; n += step)
        texts << format.arg(n);
    return texts;
}
} // namespace

QStringList PictureFormats()
{
    return {QStringLiteral("JPG"), QStringLiteral("BMP"), QStringLiteral("TIF"), QStringLiteral("PNG")};
}

QStringList QualityTexts()
{
    return Numbers(10, 100, 1, QStringLiteral("%1"));
}

QStringList ColourModes()
{
    return {QStringLiteral("黑白"), QStringLiteral("灰度"), QStringLiteral("彩色")};
}

QStringList DpiTexts()
{
    return Numbers(100, 500, 100, QStringLiteral("%1"));
}

QStringList IntervalTexts()
{
    return Numbers(3, 60, 1, QStringLiteral("%1 秒"));
}

QStringList RecordingSizes()
{
    return {QStringLiteral("640 X 480"), QStringLiteral("1600 X 1200")};
}

QStringList RecordingFormats()
{
    return {QStringLiteral("WMV"), QStringLiteral("AVI")};
}

QStringList RecordingQualities()
{
    return {QStringLiteral("高质量"), QStringLiteral("清晰"), QStringLiteral("一般")};
}

QString ResolutionText(int width, int height)
{
    return QStringLiteral("%1 X %2").arg(width).arg(height);
}

int LeadingNumber(const QString &text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    return digits > 0 && digits <= 9 ? text.left(digits).toInt() : 0;
}

int IntervalSeconds(const QString &text)
{
    return text.size() > 2 ? text.left(text.size() - 2).trimmed().toInt() : 0;
}

} // namespace videooptions
