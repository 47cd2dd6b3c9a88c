// Recognition cost of the engine against Tesseract itself: one A4 page at 300 DPI
// with 40 lines of text, recognised through libZadidIrur.so (queue, recognition, the
// four result files, the finished message) and by the tesseract command with the
// same languages, alternating, several rounds; the median of each is compared.
// Also how long destroying the engine takes while it is in the middle of the page
// (the design: within 1 s), as when the program closes during a recognition.
// Usage: bench_ocr [language key, default English] [rounds, default 3]
// Last line: RESULT ocr ratio=<engine time / command time>.
#include "OcrLanguages.h"
#include "camera/CameraEngine.h"
#include "imagekit/Picture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Carries the finished message from the engine's callback to the waiting main function. The count
// is changed under the mutex, and each measurement makes its own instance, so a count above zero
// can only come from that measurement's page.
struct Finished
{
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;
};

// The callback handed to the engine in TvWindow; host is the Finished given beside it. Other
// messages are dropped, so they neither wake the waiter nor raise the count.
void Post(void *host, int message, intptr_t, const char *)
{
    auto *finished = static_cast<Finished *>(host);
    if (message != TV_MSG_OCR_FINISHED)
        return;
    std::lock_guard lock(finished->mutex);
    ++finished->count;
    finished->done.notify_all();
}

// Draws the page and saves it as a PNG, returning the path, or an empty string when saving fails.
// The last baseline is 300 + 39 * 78 = 3342, still inside the 3508 rows.
QString RenderPage(const QString &path)
{
    static const char *const kWords[] = {"document", "camera", "recognition", "the", "of", "page", "text", "quality",
        "light", "and", "paper", "scan", "result", "line"};
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted below.
        QPainter painter(&image);
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(46); // 11 pt at 300 DPI
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int line = 0; line < 40; ++line) {
            QString text = QStringLiteral("%1.").arg(line + 1);
            for (int w = 0; w < 11; ++w)
                text += QLatin1Char(' ') + QLatin1String(kWords[(line * 7 + w * 3) % std::size(kWords)]);
            painter.drawText(236, 300 + line * 78, text);
        }
    }
    imagekit::Picture picture(image.convertToFormat(QImage::Format_Grayscale8), 300, 300);
    return picture.Save(path, core::ImageType::Png) ? path : QString();
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value:
// index 2 of 4. The list must not be empty, which the minimum of one round ensures.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed. A
    // platform already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray key = argc > 1 ? QByteArray(argv[1]) : QByteArray("English");
    // Text that is not a number becomes 0 in atoi and is then raised to one round.
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::optional<OcrLanguage> language = FindOcrLanguage(key.toStdString());
    const QString languages
        = language ? QString::fromLatin1(language->tesseract.data(), qsizetype(language->tesseract.size())) : QString();
    if (languages.isEmpty()) {
        std::fprintf(stderr, "unknown language key %s\n", key.constData());
        return 2;
    }

    CameraEngine engine;
    if (!engine.BindPath(QCoreApplication::applicationDirPath() + QStringLiteral("/libZadidIrur.so"))) {
        std::fprintf(stderr, "libZadidIrur.so not found beside the program\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString page = RenderPage(folder.filePath(QStringLiteral("page.png")));
    if (page.isEmpty())
        return 2;

    std::vector<double> engineMs, commandMs;
    for (int round = 0; round < rounds; ++round) {
        Finished finished;
        TvWindow window {&finished, &Post, nullptr};
        // A base path without extension; the engine's text is read back below from this name plus
        // .txt.
        const QByteArray base = folder.filePath(QStringLiteral("engine%1").arg(round)).toUtf8();
        QElapsedTimer timer;
        // The clock covers creating and destroying the engine too, as the command's time includes
        // starting and ending its process.
        timer.start();
        const TvOcrEngine ocr = engine.CreateOcrEngine(&window);
        engine.SetCurrentLOCRanguage(ocr, key.constData());
        engine.AddOCRList(ocr, page.toUtf8().constData(), base.constData());
        {
            std::unique_lock lock(finished.mutex);
            // The predicate also covers a message that arrived before this wait began; without it
            // that wake-up would be lost.
            finished.done.wait(lock, [&] { return finished.count > 0; });
        }
        // Destroyed while finished is still in scope, because Post writes through a pointer to it.
        engine.DestoryOcrEngine(ocr);
        engineMs.push_back(double(timer.nsecsElapsed()) / 1e6);

        timer.restart();
        QProcess command;
        command.setStandardOutputFile(QProcess::nullDevice());
        command.setStandardErrorFile(QProcess::nullDevice());
        command.start(QStringLiteral("tesseract"),
            {page, folder.filePath(QStringLiteral("command%1").arg(round)), QStringLiteral("-l"), languages});
        // Waits without a time limit; a command that cannot be started also ends here.
        if (!command.waitForFinished(-1) || command.exitCode() != 0) {
            std::fprintf(stderr, "the tesseract command failed\n");
            return 2;
        }
        commandMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        // The texts are compared after both times are taken, so reading them costs neither side.
        QFile engineText(QString::fromUtf8(base) + QStringLiteral(".txt"));
        QFile commandText(folder.filePath(QStringLiteral("command%1.txt").arg(round)));
        engineText.open(QIODevice::ReadOnly);
        commandText.open(QIODevice::ReadOnly);
        QByteArray expected = commandText.readAll();
        if (expected.endsWith('\f'))
            expected.chop(1); // the command's page separator
        // A difference in text is only printed; it changes neither the ratio nor the exit code.
        std::printf("round %d: engine %.0f ms, tesseract command %.0f ms, same text: %s\n", round + 1, engineMs.back(),
            commandMs.back(), engineText.readAll() == expected ? "yes" : "NO");
        std::fflush(stdout);
    }

    {
        Finished finished;
        TvWindow window {&finished, &Post, nullptr};
        const TvOcrEngine ocr = engine.CreateOcrEngine(&window);
        engine.SetCurrentLOCRanguage(ocr, key.constData());
        engine.AddOCRList(ocr, page.toUtf8().constData(), folder.filePath(QStringLiteral("abandoned")).toUtf8().constData());
        // A fixed delay, so a fast machine may complete the page first; the line printed below
        // then says FINISHED, and the time is not that of an interrupted recognition.
        QThread::msleep(1500); // well inside the page
        QElapsedTimer timer;
        timer.start();
        engine.DestoryOcrEngine(ocr);
        std::printf("destroying the engine in the middle of the page: %.0f ms (design: within 1000 ms), page %s\n",
            double(timer.nsecsElapsed()) / 1e6, finished.count == 0 ? "abandoned" : "FINISHED");
    }
    const double engineMedian = Median(engineMs);
    const double commandMedian = Median(commandMs);
    std::printf("language %s (%s), median engine %.0f ms, median command %.0f ms\n", key.constData(),
        languages.toUtf8().constData(), engineMedian, commandMedian);
    // Below 1 the engine is faster: 1800 ms against 2000 ms gives 0.900.
    std::printf("RESULT ocr ratio=%.3f\n", engineMedian / commandMedian);
    return 0;
}
