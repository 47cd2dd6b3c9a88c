/*
 * Supplies the entries of the option lists and reads numbers back out of them. Entries stay in
 * their source form, which the parsing relies on; ShownText makes the translated text for display
 * only.
 */
#include "VideoOptionLists.h"

#include <QCoreApplication>

namespace videooptions {

namespace {
// The interval entries' form; the queries read the number from it.
const char kSeconds[] = QT_TRANSLATE_NOOP("VideoOptionLists", "%1 秒");

// Includes last when the steps land on it: 100 to 500 by 100 gives five entries. The step must be
// positive or the loop does not end.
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

// The order carries meaning, as the option page reports the mode as 0, 1 or 2.
QStringList ColourModes()
{
    return {QString::fromUtf8(QT_TRANSLATE_NOOP("VideoOptionLists", "黑白")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("VideoOptionLists", "灰度")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("VideoOptionLists", "彩色"))};
}

QStringList DpiTexts()
{
    return Numbers(100, 500, 100, QStringLiteral("%1"));
}

QStringList IntervalTexts()
{
    return Numbers(3, 60, 1, QString::fromUtf8(kSeconds));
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
    return {QString::fromUtf8(QT_TRANSLATE_NOOP("VideoOptionLists", "高质量")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("VideoOptionLists", "清晰")),
            QString::fromUtf8(QT_TRANSLATE_NOOP("VideoOptionLists", "一般"))};
}

QString ResolutionText(int width, int height)
{
    return QStringLiteral("%1 X %2").arg(width).arg(height);
}

// Stops at the first character that is not an ASCII digit, so "1600 X 1200" gives 1600. Nine
// digits at most always fit an int; no digits, or more than nine, give 0.
int LeadingNumber(const QString &text)
{
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 128)
        ++digits;
    return digits > 0 && digits <= 9 ? text.left(digits).toInt() : 0;
}

// Cuts off the last two characters, the space and the unit, so it needs an untranslated entry.
// Text that leaves no number gives 0.
int IntervalSeconds(const QString &text)
{
    return text.size() > 2 ? text.left(text.size() - 2).trimmed().toInt() : 0;
}

QString ShownText(const QString &entry)
{
    const QString seconds = QString::fromUtf8(kSeconds);
    // Rebuilding the entry rules out chance matches: "100" loses two characters and yields 1, but
    // "1 秒" is not "100". All intervals thus share one translation.
    if (const int n = IntervalSeconds(entry); n > 0 && entry == seconds.arg(n))
        return QCoreApplication::translate("VideoOptionLists", kSeconds).arg(n);
    // Qt returns the source text when it finds no translation, so "JPG" can pass through
    // unchanged.
    return QCoreApplication::translate("VideoOptionLists", entry.toUtf8().constData());
}

} // namespace videooptions
