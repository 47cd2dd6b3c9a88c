/*
 * Gives the calling thread the C locale for a scope, and silences Leptonica once per process.
 */
#include "TesseractSetup.h"

#include <leptonica/allheaders.h>

#include <mutex>

ThreadCLocale::ThreadCLocale()
{
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (c)
        m_previous = ::uselocale(c);
}

ThreadCLocale::~ThreadCLocale()
{
    // Null when the constructor switched nothing; nested scopes each restore their predecessor's
    // locale.
    if (m_previous)
        ::uselocale(m_previous);
}

void QuietenImageLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        setMsgSeverity(L_SEVERITY_NONE);
        leptSetStderrHandler([](const char *) {});
    });
}
