#pragma once

#include <QString>
#include <QStringList>

// The entries of the video option page's lists and how its answers are read from the
// chosen entry's text. The entries are the same in every interface language; the page
// shows them translated (ShownText). No window involved.
namespace videooptions {

QStringList PictureFormats();   // "JPG", "BMP", "TIF", "PNG"
QStringList QualityTexts();     // "10" .. "100"
QStringList ColourModes();      // "黑白", "灰度", "彩色"
QStringList DpiTexts();         // "100" .. "500"
QStringList IntervalTexts();    // "3 秒" .. "60 秒"
QStringList RecordingSizes();   // "640 X 480", "1600 X 1200"
QStringList RecordingFormats(); // "WMV", "AVI"
QStringList RecordingQualities(); // "高质量", "清晰", "一般"

// Indexes selected when the page opens.
inline constexpr int kDefaultPictureFormat = 0;   // JPG
inline constexpr int kDefaultQualityIndex = 65;   // "75"
inline constexpr int kDefaultColourMode = 2;      // colour
inline constexpr int kDefaultDpiIndex = 1;        // "200"
inline constexpr int kDefaultIntervalIndex = 0;   // "3 秒"
inline constexpr int kDefaultRecordingSize = 1;   // 1600 x 1200
inline constexpr int kDefaultRecordingFormat = 0; // WMV
inline constexpr int kDefaultRecordingQuality = 1; // "清晰"

// "%d X %d": an entry of the camera resolution list.
QString ResolutionText(int width, int height);
// The quality of the entry at index of the quality list.
inline int QualityOfIndex(int index)
{
    return index + 10;
}
// The number at the start of a text ("200" -> 200, "300dpi" -> 300); 0 without one.
int LeadingNumber(const QString &text);
// An interval entry without its last two characters (" 秒"), read as seconds; 0 when
// that is not a number.
int IntervalSeconds(const QString &text);

// An entry as the user reads it, in the interface's language ("彩色" is "Colour" in
// English, "15 秒" is "15 s"); numbers and formats stay as they are. The entries
// themselves are what the queries read, whatever the language.
QString ShownText(const QString &entry);

} // namespace videooptions
