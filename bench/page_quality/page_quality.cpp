// Page quality on real photographs: each photograph in a folder (default: the folder
// photos/ in ../shared beside the source tree, or TERVIO_PHOTOS) is laid flat by
// tervio-cli pages (a name starting with "spread-" is an open book: --book, two pages
// expected), and read by tervio-cli ocr; the tesseract command (English) reads the
// photograph as stored and Tervio's pages. For each photograph it prints
//   pages     pages written (the reason when none)
//   words     dictionary words (/usr/share/dict/words) tesseract reads from the photograph
//             and from Tervio's pages, and those tervio-cli ocr reads from the photograph
//   straight  how straight and level the pages' text lines are: the sharpness of the
//             row profile of the ink (the page evened by its own blurred background, made
//             black and white by Otsu's threshold; the root mean square step between
//             neighbouring rows over their mean, between the first and last row with
//             ink); higher is straighter; the photograph's own figure beside it
//   seconds   tervio-cli pages, process start included
// Without the folder it says so and prints RESULT page_quality skipped.
// Last line: RESULT page_quality pages=P/N words=W (photo X) ocr_words=O straight=S (photo T) seconds_max=M
#include "common/BenchFolder.h"
#include "common/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

QSet<QString> Dictionary()
{
    QSet<QString> words;
    QFile file(QStringLiteral("/usr/share/dict/words"));
    if (!file.open(QIODevice::ReadOnly))
        return words;
    QTextStream in(&file);
    while (!in.atEnd())
        words.insert(in.readLine().trimmed().toLower());
    return words;
}

// Words of at least two letters found in the dictionary, after their punctuation is cut
// off (and a possessive 's); a hyphenated word counts when its parts do.
int DictionaryWords(const QString &text, const QSet<QString> &dictionary)
{
    static const QString kPunctuation = QString::fromUtf8("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~“”‘’„«»—–…·•■□|");
    int count = 0;
    for (QString word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        word.replace(QChar(0x2019), QLatin1Char('\''));
        int from = 0, to = int(word.size());
        while (from < to && kPunctuation.contains(word[from]))
            ++from;
        while (to > from && kPunctuation.contains(word[to - 1]))
            --to;
        word = word.mid(from, to - from);
        if (word.endsWith(QLatin1String("'s")))
            word.chop(2);
        word = word.toLower();
        if (std::count_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }) < 2)
            continue;
        bool known = dictionary.contains(word);
        if (!known && word.contains(QLatin1Char('-'))) {
            known = true;
            for (const QString &part : word.split(QLatin1Char('-'), Qt::SkipEmptyParts))
                known = known && dictionary.contains(part);
        }
        count += known ? 1 : 0;
    }
    return count;
}

int TesseractWords(const QString &picture, const QSet<QString> &dictionary)
{
    qputenv("OMP_THREAD_LIMIT", "1");
    const ChildRun run = RunChild({"tesseract", QFile::encodeName(picture).toStdString(), "stdout", "-l", "eng"});
    return DictionaryWords(QString::fromStdString(run.out), dictionary);
}

double Straightness(const QString &path)
{
    QImage image(path);
    if (image.isNull())
        return 0;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat grey(image.height(), image.width(), CV_8U, image.bits(), size_t(image.bytesPerLine()));
    grey = grey.clone();
    if (grey.rows > 1600)
        cv::resize(grey, grey, cv::Size(std::max(1, grey.cols * 1600 / grey.rows), 1600), 0, 0, cv::INTER_AREA);
    const int k = std::max(15, (std::min(grey.cols, grey.rows) / 20) | 1);
    cv::Mat background;
    cv::dilate(grey, background, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k)));
    cv::GaussianBlur(background, background, cv::Size(k, k), 0);
    cv::Mat even;
    cv::divide(grey, cv::max(background, 1), even, 255);
    cv::Mat ink;
    cv::threshold(even, ink, 0, 1, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
    cv::Mat profile;
    cv::reduce(ink, profile, 1, cv::REDUCE_SUM, CV_64F);
    double most = 0;
    cv::minMaxLoc(profile, nullptr, &most);
    int first = 0, last = profile.rows - 1;
    while (first < last && profile.at<double>(first) <= 0.02 * most)
        ++first;
    while (last > first && profile.at<double>(last) <= 0.02 * most)
        --last;
    double sum = 0, steps = 0;
    for (int y = first; y <= last; ++y) {
        sum += profile.at<double>(y);
        if (y > first) {
            const double step = profile.at<double>(y) - profile.at<double>(y - 1);
            steps += step * step;
        }
    }
    const int rows = last - first + 1;
    if (rows < 2 || sum <= 0)
        return 0;
    return std::sqrt(steps / (rows - 1)) / std::max(1e-9, sum / rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv); // QImage reads the pages without a display
    QString photos = qEnvironmentVariable("TERVIO_PHOTOS");
    if (photos.isEmpty())
        photos = QStringLiteral(TERVIO_SOURCE_DIR "/../shared/photos");
    const QStringList names
        = QDir(photos).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.png")},
            QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::printf("no photographs in %s (set TERVIO_PHOTOS to a folder of them)\n", qPrintable(photos));
        std::printf("RESULT page_quality skipped\n");
        return 0;
    }
    const QSet<QString> dictionary = Dictionary();
    if (dictionary.isEmpty() || RunChild({"tesseract", "--version"}).exitCode != 0) {
        std::printf("needs the tesseract command and /usr/share/dict/words (wamerican)\n");
        std::printf("RESULT page_quality skipped\n");
        return 0;
    }
    return RunInBenchFolder(1, argv, [&](const QDir &folder) {
        int pages = 0, wanted = 0, words = 0, photoWords = 0, ocrWords = 0;
        double straight = 0, photoStraight = 0, slowest = 0;
        std::printf("%-34s %5s %12s %6s %5s %16s %6s %6s\n", "photo", "pages", "words: photo", "tervio", "ocr",
            "straight: tervio", "photo", "s");
        for (const QString &name : names) {
            const QString photo = QDir(photos).filePath(name);
            const QString stem = QFileInfo(name).completeBaseName();
            const bool book = name.startsWith(QLatin1String("spread-"));
            const QString out = folder.filePath(stem);
            QDir().mkpath(out);
            std::vector<std::string> command {CliPath(), "pages"};
            if (book)
                command.push_back("--book");
            command.insert(command.end(), {"--output", QFile::encodeName(out).toStdString(),
                                              QFile::encodeName(photo).toStdString()});
            const ChildRun run = RunChild(command);
            const QStringList written = QString::fromStdString(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            const ChildRun ocr = RunChild({CliPath(), "ocr", "--lang", "eng", "--format", "txt", "--output", "-",
                QFile::encodeName(photo).toStdString()});
            int pageWords = 0;
            double pageStraight = 0;
            for (const QString &page : written) {
                pageWords += TesseractWords(page, dictionary);
                pageStraight += Straightness(page);
            }
            pageStraight = written.isEmpty() ? 0 : pageStraight / double(written.size());
            const int shownWords = TesseractWords(photo, dictionary);
            const int readWords = DictionaryWords(QString::fromStdString(ocr.out), dictionary);
            const double shownStraight = Straightness(photo);
            pages += int(written.size());
            wanted += book ? 2 : 1;
            words += pageWords;
            photoWords += shownWords;
            ocrWords += readWords;
            straight += pageStraight;
            photoStraight += shownStraight;
            slowest = std::max(slowest, run.seconds);
            std::printf("%-34s %5d %12d %6d %5d %16.3f %6.3f %6.2f\n", qPrintable(stem), int(written.size()),
                shownWords, pageWords, readWords, pageStraight, shownStraight, run.seconds);
        }
        const double n = double(names.size());
        std::printf("RESULT page_quality pages=%d/%d words=%d (photo %d) ocr_words=%d straight=%.3f (photo %.3f) "
                    "seconds_max=%.2f\n",
            pages, wanted, words, photoWords, ocrWords, straight / n, photoStraight / n, slowest);
        return 0;
    });
}
