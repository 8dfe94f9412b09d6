// Joins ranges of movies into a new file, exact to the frame and without encoding anything.

#include "OpenedMovie.h"

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-cut",
    .usage = "usage: lumavex-cut [--reference] OUT IN START DURATION [IN START DURATION]...\n",
    .purpose = "Joins ranges of movies into a new movie file, exact to the frame and without encoding anything.\n"
               "The new movie keeps the metadata and user data of the movie that its first range comes from.",
    .arguments
    = {{"OUT", "the movie file to write: .mov, .mp4, .m4v, .m4a or .3gp"}, {"IN", "a movie file to take a range from"},
        {"START", "where the range starts, in decimal seconds"}, {"DURATION", "how long it is, in decimal seconds"}},
    .options = {{"--reference", "", "write a movie that refers to the sources' samples instead of holding them"}},
    .examples = "  lumavex-cut short.mov holiday.mp4 1 2 holiday.mp4 5 1    (1 s to 3 s, then 5 s to 6 s)\n",
    .destination = "An existing OUT, even one of the INs,",
};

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
        // A movie whose server has gone answers a duration of 0, which is no reason to blame the range.
        if (auto lost = source->loadStateError()) {
            std::cerr << example::failureOf(path, *lost) << '\n';
            return false;
        }
        std::cerr << path << ": The movie ends before that range starts.\n";
        return false;
    }
    // A range may end on the last sample's end, however the seconds round; not after it.
    if (double past = 0; LVGetTimeInterval(&past, LVTimeDecrement(to, source->duration())) && past > 0.001) {
        std::cerr << path << ": the movie ends at " << example::secondsText(source->duration())
                  << " seconds, before that range does\n";
        return false;
    }
    if (LVTimeCompare(to, source->duration()) > 0)
        to = source->duration();
    result.insertSegmentOfMovie(source, {from, LVTimeDecrement(to, from)}, result.duration());
    // The insert reports nothing itself: a refusal is kept for the movie's status. Samples that a reference
    // can't reach are no refusal of the insert; the save names the reference and why it can't be followed.
    if (Errstat status = result.status(); status != noErr && status != errUnresolvedReference) {
        std::cerr << path << ": " << LVErrorFromErrstat(status)->localizedDescription() << "\n";
        return false;
    }
    return true;
}

/// Shows how far the save has gone, on a terminal, and stops it at Ctrl-C.
std::shared_ptr<LVMovieDelegate> savingDelegate()
{
    auto delegate = std::make_shared<LVMovieDelegate>();
    delegate->movieShouldContinueOperation = [percent = -1](LVMovie&, const std::string&, LVMovieOperationPhase phase,
                                                 double fraction, const Dictionary&) mutable {
        if (int now = int(fraction * 100);
            example::showsProgress() && phase == LVMovieOperationPhase::UpdatePercent && now != percent && now < 100)
            std::cerr << "\rsaving: " << (percent = now) << "%" << std::flush;
        return !example::Interruption::happened();
    };
    return delegate;
}

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    const auto& arguments = command.operands;
    if (arguments.size() < 4 || arguments.size() % 3 != 1)
        return command.failWithUsage();
    if (auto refused = example::refusedDestination(arguments[0], example::movieExtensions))
        return *refused;
    for (std::size_t index = 1; index < arguments.size(); index += 3) {
        for (auto [text, least] :
            {std::pair(arguments[index + 1], "0 or more"), {arguments[index + 2], "more than 0"}}) {
            auto time = example::timeFromText(text);
            if (!time || time->timeValue < 0 || (time->timeValue == 0 && least[0] == 'm'))
                return command.fail(text + ": not a time; give decimal seconds, " + least + ", such as 1.5");
        }
    }

    std::shared_ptr<ZKError> error;
    auto result = LVMovie::movie(&error);
    if (!result) {
        std::cerr << error->localizedDescription() << '\n';
        return 1;
    }
    result->setEditable(true);
    for (std::size_t index = 1; index < arguments.size(); index += 3) {
        if (!append(*result, arguments[index], *example::timeFromText(arguments[index + 1]),
                *example::timeFromText(arguments[index + 2])))
            return 1;
    }
    auto delegate = savingDelegate();
    result->setDelegate(delegate);
    example::Interruption interruption;
    bool isSaved = result->writeToFile(arguments[0], {{LVMovieFlatten, !command.has("--reference")}}, &error);
    if (example::showsProgress())
        std::cerr << "\r\033[K" << std::flush;
    if (isSaved)
        return 0;
    if (interruption.happened()) {
        std::cerr << "cancelled\n";
        interruption.end();
    }
    // A source that is damaged where the cut reaches it refuses the save, and is named for it.
    std::vector<std::string> sources;
    for (std::size_t index = 1; index < arguments.size(); index += 3)
        sources.push_back(arguments[index]);
    std::cerr << example::failureOf(arguments[0], *error, sources) << '\n';
    return 1;
}
