/*
 * Holds one process-wide trace level, zero until it is first loaded from the settings, and drops
 * messages above it.
 */
#include <lumavex/Export/ModernizerTrace.h>

#include <lumavex/platform/base/Log.h>
#include <lumavex/platform/base/ZKUserDefaults.h>

#include <atomic>

namespace lumavex {
namespace {

std::atomic<int> traceLevel = 0;

} // namespace

void checkModernizeDebug()
{
    Value level = ZKUserDefaults("org.lumavex.media").objectForKey("lvmodernize_trace");
    // A missing or non-numeric setting counts as 0, which still lets level 0 messages through.
    traceLevel = level.isNumber() ? level.intValue() : 0;
}

int modernizerTraceLevel() { return traceLevel; }

void modernizerTrace(int level, std::string_view function, std::string_view message)
{
    if (traceLevel < level)
        return;
    std::string line = "<<<< LVMovieModernizer >>>> ";
    line += function;
    line += ": ";
    line += message;
    logLine(line);
}

} // namespace lumavex
