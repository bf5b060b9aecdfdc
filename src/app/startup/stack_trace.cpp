/*
 * Walks the stack through execinfo where that header exists and returns an empty string elsewhere.
 */
#include "app/startup/stack_trace.h"

#include <QStringList>
#include <cstdlib>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define ORVEL_HAS_EXECINFO 1
#endif

namespace orvel {

QString currentStackTrace()
{
#ifdef ORVEL_HAS_EXECINFO
    void *frames[64];
    // Frames beyond the 64th are cut off.
    const int count = backtrace(frames, 64);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 1; i < count; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // The array and its strings are one allocation, already copied into lines.
    std::free(symbols);
    return lines.join(u'\n');
#else
    return {};
#endif
}

} // namespace orvel
