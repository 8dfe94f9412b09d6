// Turns a legacy movie into one that the modern engine plays.

#include "OpenedMovie.h"

#include <atomic>

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-modernize",
    .usage = "usage: lumavex-modernize IN OUT\n",
    .purpose = "Turns a movie that only the legacy engine plays into a movie file that the modern engine plays.\n"
               "Prints \"modernized\", or \"not required\" (writing nothing) for a movie that needs no change.",
    .arguments = {{"IN", "the movie file to modernize"}, {"OUT", "the movie file to write"}},
    .options = {},
    .examples = "  lumavex-modernize old.mov new.mov\n",
    .destination = "An existing OUT",
};

/// Says in one line why a source isn't a movie, which the run would only tell in its own terms.
bool isMovie(const std::string& path) { return example::openedMovie(path, false) != nullptr; }

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    const auto& arguments = command.operands;
    if (arguments.size() != 2)
        return command.failWithUsage();
    if (auto refused = example::refusedDestination(arguments[1], example::movieExtensions))
        return *refused;
    if (!isMovie(arguments[0]))
        return 1;
    // The modernizer makes a new file only, and refuses one that is there.
    example::Staging file(arguments[1], example::Staging::isThere(arguments[1]));
    if (!file.isReady())
        return 1;
    auto modernizer = LVMovieModernizer::initWithSourceURL(
        ZKURL::fileURLWithPath(arguments[0]), ZKURL::fileURLWithPath(file.written()));
    std::atomic<bool> isDone = false;
    example::Interruption interruption;
    modernizer->modernizeWithCompletionHandler([&] { isDone = true; });
    // The run reports its progress on the main run loop.
    int percent = -1;
    while (!ZKRunLoop::currentRunLoop()->runUntil([&] { return bool(isDone); }, 0.1)) {
        if (interruption.happened())
            modernizer->cancel();
        if (int now = std::min(int(modernizer->modernizerProgress()->fractionCompleted() * 100), 99);
            example::showsProgress() && now != percent)
            std::cerr << "\rmodernizing: " << (percent = now) << "%" << std::flush;
    }
    if (example::showsProgress())
        std::cerr << "\r\033[K" << std::flush;
    switch (modernizer->status()) {
    case LVMovieModernizerStatusCompleted:
        if (!file.complete())
            return 1;
        std::cout << "modernized\n";
        return 0;
    case LVMovieModernizerStatusNotRequired:
        std::cout << "not required\n";
        return 0;
    case LVMovieModernizerStatusCancelled:
        // A run cancelled while it writes keeps what it had written, a whole movie only shorter, unless
        // that would take the place of a file that was there. Its progress comes to the end only once
        // every track is written whole, so a cancel that came later than that finds the movie complete;
        // the last steps of progress are still on their way.
        ZKRunLoop::currentRunLoop()->runUntil([] { return false; }, 0.05);
        if (struct stat status {}; file.replaces() || lstat(arguments[1].c_str(), &status) != 0)
            std::cerr << "cancelled\n";
        else if (modernizer->modernizerProgress()->fractionCompleted() >= 1)
            std::cerr << "cancelled after " << arguments[1] << " was complete\n";
        else
            std::cerr << "cancelled; " << arguments[1] << " holds what was done by then\n";
        file.discard();
        interruption.end();
    default:
        // The source was read whole before the run began, so what the system refuses is the destination.
        auto error = modernizer->error();
        if (error && error->domain() == ZKPOSIXErrorDomain)
            std::cerr << example::failureOf(arguments[1], *error) << '\n';
        else
            std::cerr << arguments[0] << ": " << (error ? error->localizedDescription() : "failed") << '\n';
        return 1;
    }
}
