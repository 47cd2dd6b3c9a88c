/*
 * Points file descriptor 2 at a temporary file while the work runs, then puts the old descriptor
 * back and returns the file's text.
 */
#include "StandardErrorOf.h"

#include "common/TestSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::string StandardErrorOf(const std::function<void()> &work)
{
    const std::string path =
        (testsupport::MakeTempFolder(QStringLiteral("stderr")) + QStringLiteral("/stderr.txt")).toStdString();
    std::fflush(stderr);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Stays -1 if the file did not open, so the work still runs, uncaptured.
    const int saved = file < 0 ? -1 : dup(STDERR_FILENO);
    if (saved >= 0)
        dup2(file, STDERR_FILENO);
    if (file >= 0)
        close(file);
    work();
    if (saved < 0)
        return "(standard error could not be captured)";
    // Flushed before descriptor 2 is pointed back, or buffered text would miss the file.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string text;
    if (FILE *written = std::fopen(path.c_str(), "r")) {
        for (int c; (c = std::fgetc(written)) != EOF;)
            text += char(c);
        std::fclose(written);
    }
    return text;
}
