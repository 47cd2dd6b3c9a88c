#pragma once

#include "ZadidIrur.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

namespace ocrtest {

// Paints lines of text black on white into a grey picture of the given size with a
// 300 DPI mark, saved as PNG. The font has Latin and CJK glyphs. Returns the path.
QString RenderTextPicture(
    const QString &path, const QStringList &lines, int width = 900, int height = 260, int pixelSize = 36);

// Runs a program (no shell) with a generous time limit; returns its standard output,
// or a null array when it could not run or failed.
QByteArray RunProgram(const QString &program, const QStringList &arguments, int timeoutMs = 120000);

// True when the program is found on PATH.
bool HasProgram(const QString &program);

// What the tesseract command prints for the picture with these languages, the page
// separator it ends with removed.
QByteArray TesseractCommandText(const QString &picture, const QString &languages);

// Converts files with LibreOffice (headless, a private profile) into outFolder, e.g.
// format "txt:Text (encoded):UTF8" or "csv:Text - txt - csv (StarCalc):44,34,76".
bool LibreOfficeConvert(const QStringList &files, const QString &format, const QString &outFolder);

// The lines of a text, '\r' removed, trailing empty lines dropped.
QStringList Lines(const QString &text);

// A TvWindow whose post callback records every message, from any thread.
class RecordingWindow
{
public:
    struct Message
    {
        int number;
        intptr_t wparam;
        QString text;
    };

    RecordingWindow();
    TvWindow *Window() { return &m_window; }
    std::vector<Message> Messages() const;
    size_t Count() const;

private:
    static void Post(void *host, int message, intptr_t wparam, const char *text);

    TvWindow m_window {};
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};

} // namespace ocrtest
