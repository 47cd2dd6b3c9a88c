#pragma once

#include <locale.h>

// What every user of Tesseract in the engine sets up around its calls.

// Tesseract reads its data and parameters with the C library's number parsing, which
// follows the locale; the program runs with the user's. The C locale is set for the
// calling thread only, for the duration of a Tesseract call.
class ThreadCLocale
{
public:
    ThreadCLocale();
    ~ThreadCLocale();
    ThreadCLocale(const ThreadCLocale &) = delete;
    ThreadCLocale &operator=(const ThreadCLocale &) = delete;

private:
    locale_t m_previous = locale_t(0);
};

// Leptonica, the image library under Tesseract, writes its own complaints straight to
// the process's standard error ("Error in boxClipToRectangle: box outside rectangle"
// while a photograph is read perfectly well). They tell the user nothing, and the
// command line's standard error is for its own lines: the severity is set so that none
// is made, and whatever it still writes goes to a handler that drops it. Process-wide,
// like Leptonica's own settings; done once, before the first Tesseract call. Any thread.
void QuietenImageLibrary();
