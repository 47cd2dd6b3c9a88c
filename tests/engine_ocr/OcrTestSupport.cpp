/*
 * Helpers the OCR tests share: they paint pictures of known text, run outside programs and catch
 * what these print, and record posted window messages. TesseractCommandText and LibreOfficeConvert
 * both go through RunProgram, where a null array means failure and an empty but non-null one means
 * success without output. RecordingWindow gives its own address to the TvWindow as host, so the
 * static callback can find the object again; a mutex guards the message list between posting
 * threads and the reading test.
 */
#include "OcrTestSupport.h"

#include "common/TestSupport.h"
#include "imagekit/Picture.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace ocrtest {

QString RenderTextPicture(const QString &path, const QStringList &lines, int width, int height, int pixelSize)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted and saved, so no drawing
        // is still in progress on it.
        QPainter painter(&image);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(pixelSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int y = pixelSize * 2;
        for (const QString &line : lines) {
            painter.drawText(pixelSize, y, line);
            y += pixelSize * 2;
        }
    }
    imagekit::Picture picture(image.convertToFormat(QImage::Format_Grayscale8), 300, 300);
    return picture.Save(path, core::ImageType::Png) ? path : QString();
}

QByteArray RunProgram(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    // A program that never started and one that ran out of time end the same way: killed, then
    // waited for, so the QProcess is not destroyed while its child still runs.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    // Reading no output can give a null array, which callers take for failure, so a silent success
    // is turned into an empty, non-null one.
    QByteArray out = process.readAllStandardOutput();
    if (out.isNull())
        out = QByteArray("");
    return out;
}

bool HasProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray TesseractCommandText(const QString &picture, const QString &languages)
{
    QByteArray text
        = RunProgram(QStringLiteral("tesseract"), {picture, QStringLiteral("stdout"), QStringLiteral("-l"), languages});
    if (text.endsWith('\f'))
        text.chop(1);
    return text;
}

bool LibreOfficeConvert(const QStringList &files, const QString &format, const QString &outFolder)
{
    // With a user installation of its own, soffice does not share a profile with an instance
    // already running.
    const QString profile = testsupport::MakeTempFolder(QStringLiteral("lo-profile"));
    QStringList arguments {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), format,
        QStringLiteral("--outdir"), outFolder};
    arguments += files;
    return !RunProgram(QStringLiteral("soffice"), arguments, 240000).isNull();
}

QStringList Lines(const QString &text)
{
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    QStringList lines = clean.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

RecordingWindow::RecordingWindow()
{
    // The window keeps a pointer to this object; the mutex member rules out copying, so that
    // pointer cannot end up naming another recorder.
    m_window.host = this;
    m_window.post = &RecordingWindow::Post;
}

void RecordingWindow::Post(void *host, int message, intptr_t wparam, const char *text)
{
    auto *self = static_cast<RecordingWindow *>(host);
    std::lock_guard lock(self->m_mutex);
    self->m_messages.push_back({message, wparam, text ? QString::fromUtf8(text) : QString()});
}

std::vector<RecordingWindow::Message> RecordingWindow::Messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

size_t RecordingWindow::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

} // namespace ocrtest
