// Turns a legacy movie into one that the modern engine plays.

#include <examples/OpenedMovie.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <thread>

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
    std::mutex mutex;
    std::condition_variable ended;
    bool isDone = false;
    std::signal(SIGINT, [](int) { wasInterrupted = true; });
    modernizer->modernizeWithCompletionHandler([&] {
        std::lock_guard lock(mutex);
        isDone = true;
        ended.notify_all();
    });
    std::unique_lock lock(mutex);
    int percent = -1;
    while (!ended.wait_for(lock, std::chrono::milliseconds(100), [&] { return isDone; })) {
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
