// Joins ranges of movies into a new file, exact to the frame and without encoding anything.

#include "OpenedMovie.h"

using namespace lumavex;

namespace {

/// Decimal seconds can't name every frame's start, so a time within a millisecond of one means it.
LVTime onFrameBoundary(const LVMovie& movie, LVTime time)
{
    for (LVTime boundary : {movie.frameStartTime(time), movie.frameEndTime(time)}) {
        if (double gap = 0;
            movie.hasVideo() && LVGetTimeInterval(&gap, LVTimeDecrement(boundary, time)) && std::abs(gap) < 0.001)
            return boundary;
    }
    return time;
}

bool append(LVMovie& result, const std::string& path, LVTime start, LVTime duration)
{
    auto source = example::openedMovie(path, true);
    if (!source)
        return false;
    LVTime from = onFrameBoundary(*source, start);
    LVTime to = onFrameBoundary(*source, LVTimeIncrement(start, duration));
    if (LVTimeCompare(from, source->duration()) >= 0) {
        std::cerr << path << ": The movie ends before that range starts.\n";
        return false;
    }
    result.insertSegmentOfMovie(source, {from, LVTimeDecrement(to, from)}, result.duration());
    return true;
}

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    bool wantsHelp = example::takeFlag(arguments, "--help");
    bool isReference = example::takeFlag(arguments, "--reference");
    auto usage = [wantsHelp] {
        (wantsHelp ? std::cout : std::cerr)
            << "usage: lumavex-cut [--reference] OUT IN START DURATION [IN START DURATION]...\n";
        return wantsHelp ? 0 : 2;
    };
    if (wantsHelp || arguments.size() < 4 || arguments.size() % 3 != 1)
        return usage();

    std::shared_ptr<ZKError> error;
    auto result = LVMovie::movie(&error);
    if (!result) {
        std::cerr << error->localizedDescription() << '\n';
        return 1;
    }
    result->setEditable(true);
    for (std::size_t index = 1; index < arguments.size(); index += 3) {
        auto start = example::timeFromText(arguments[index + 1]);
        auto duration = example::timeFromText(arguments[index + 2]);
        if (!start || !duration || start->timeValue < 0 || duration->timeValue <= 0)
            return usage();
        if (!append(*result, arguments[index], *start, *duration))
            return 1;
    }
    if (result->writeToFile(arguments[0], {{LVMovieFlatten, !isReference}}, &error))
        return 0;
    std::cerr << error->localizedDescription() << '\n';
    return 1;
}
