// Turns a legacy movie into one that the modern engine plays.

#include "OpenedMovie.h"

#include <atomic>
#include <csignal>

using namespace lumavex;

namespace {

std::atomic<bool> wasInterrupted = false;

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    bool wantsHelp = example::takeFlag(arguments, "--help");
    if (wantsHelp || arguments.size() != 2) {
        (wantsHelp ? std::cout : std::cerr) << "usage: lumavex-modernize IN OUT\n";
        return wantsHelp ? 0 : 2;
    }
    auto modernizer = LVMovieModernizer::initWithSourceURL(
        ZKURL::fileURLWithPath(arguments[0]), ZKURL::fileURLWithPath(arguments[1]));
    std::atomic<bool> isDone = false;
    std::signal(SIGINT, [](int) { wasInterrupted = true; });
    modernizer->modernizeWithCompletionHandler([&] { isDone = true; });
    // The run reports its progress on the main run loop.
    int percent = -1;
    while (!ZKRunLoop::currentRunLoop()->runUntil([&] { return bool(isDone); }, 0.1)) {
        if (wasInterrupted)
            modernizer->cancel();
        if (int now = int(modernizer->modernizerProgress()->fractionCompleted() * 100); now != percent)
            std::cerr << "\rmodernizing: " << (percent = now) << "%" << std::flush;
    }
    std::cerr << '\n';
    switch (modernizer->status()) {
    case LVMovieModernizerStatusCompleted:
        std::cout << "modernized\n";
        return 0;
    case LVMovieModernizerStatusNotRequired:
        std::cout << "not required\n";
        return 0;
    case LVMovieModernizerStatusCancelled:
        std::cerr << "cancelled\n";
        return 130;
    default:
        auto error = modernizer->error();
        std::cerr << arguments[0] << ": " << (error ? error->localizedDescription() : "failed") << '\n';
        return 1;
    }
}
