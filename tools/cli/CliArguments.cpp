#include "CliArguments.h"

#include "core/JpegCheck.h"
#include "core/PictureCodec.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

namespace {

// Splits the operands from --help and a leading "--"; false for an unknown option.
bool Operands(const QStringList &arguments, QStringList &operands, bool &help)
{
    help = false;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && IsHelp(argument)) {
            help = true;
        } else if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            std::fprintf(stderr, "tervio-cli: unknown option '%s'\n", qPrintable(argument));
            return false;
        } else {
            operands << argument;
        }
    }
    return true;
}

// Takes "--NAME VALUE" options out of the arguments (before a "--"), into values;
// false with a message for one without its value.
bool TakeValueOptions(QStringList &arguments, const QStringList &names, QMap<QString, QString> &values)
{
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        if (!names.contains(arguments[i]))
            continue;
        if (i + 1 >= arguments.size()) {
            std::fprintf(stderr, "tervio-cli: option '%s' needs a value\n", qPrintable(arguments[i]));
            return false;
        }
        values[arguments[i]] = arguments[i + 1];
        arguments.remove(i, 2);
        --i;
    }
    return true;
}

} // namespace

std::optional<int> ReadArguments(QStringList arguments, const QStringList &valueOptions, const char *usage,
                                 QMap<QString, QString> &values, QStringList &operands)
{
    bool help = false;
    if (!TakeValueOptions(arguments, valueOptions, values) || !Operands(arguments, operands, help))
        return 2;
    if (help) {
        std::fputs(usage, stdout);
        return 0;
    }
    return std::nullopt;
}

QString EscapeField(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': escaped += QLatin1String("\\\\"); break;
        case '\t': escaped += QLatin1String("\\t"); break;
        case '\n': escaped += QLatin1String("\\n"); break;
        case '\r': escaped += QLatin1String("\\r"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Separator_Line
                || c.category() == QChar::Separator_Paragraph)
                escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                escaped += c;
        }
    }
    return escaped;
}

QString WhyUnreadable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    errno = ENOENT;
    if (path.isEmpty() || ::stat(name.constData(), &info) != 0)
        return errno == EACCES ? QStringLiteral("no permission to reach it") : QStringLiteral("no such file");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("a folder, not a picture");
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("not a regular file");
    // Opened without waiting, as the picture readers do; a regular file never blocks.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == EACCES ? QStringLiteral("no permission to read it") : QString::fromLocal8Bit(std::strerror(errno));
    unsigned char start[3] = {};
    const ssize_t n = ::read(fd, start, sizeof start);
    ::close(fd);
    if (info.st_size == 0 || n == 0)
        return QStringLiteral("the file is empty");
    // Judged from the header, before any library is asked to decode the picture.
    if (const std::string problem = core::PictureFileProblem(name.toStdString()); !problem.empty())
        return QStringLiteral("too large to decode: ") + QString::fromStdString(problem);
    // A JPEG cut short still decodes to what it holds, the rest mid grey: its codes or
    // text would be reported as if the picture were whole.
    if (n == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF && !core::JpegFileIsSound(name.toStdString()))
        return QStringLiteral("the JPEG data is damaged or cut short");
    return {};
}

void ReportSkipped(const QString &path, const QString &reason)
{
    std::fprintf(stderr, "tervio-cli: skipped %s: %s\n", qPrintable(EscapeField(path)), qPrintable(reason));
}
