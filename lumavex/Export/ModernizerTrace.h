#pragma once

#include <lumavex/platform/base/Format.h>

namespace lumavex {

/// How much the modernizer writes to the log. Each level adds to those below it; the level only
/// changes what is written, never what is done.
enum ModernizerTraceLevel : int {
    /// Only what should never happen, and failures.
    kModernizerTraceAlways = 0,
    /// The outcome and the progress of each run.
    kModernizerTraceProgress = 1,
    /// What is decided for each track.
    kModernizerTraceTracks = 3,
    /// Every sample, and the polling of the authoring sessions.
    kModernizerTraceSamples = 4,
};

/// Re-reads the level from the setting "lvmodernize_trace" of the media settings.
void checkModernizeDebug();
[[nodiscard]] int modernizerTraceLevel();

/// Writes "<<<< LVMovieModernizer >>>> function: message" when the level asks for it.
void modernizerTrace(int level, std::string_view function, std::string_view message);

/// The same, formatting the message only when it is written.
template <class... Arguments>
void modernizerTracef(int level, std::string_view function, std::string_view format, const Arguments&... arguments)
{
    if (modernizerTraceLevel() >= level)
        modernizerTrace(level, function, formatString(format, arguments...));
}

} // namespace lumavex
