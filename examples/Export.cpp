// Exports a movie by preset.

#include "OpenedMovie.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

using namespace lumavex;

namespace {

std::atomic<bool> wasInterrupted = false;

int list()
{
    for (const std::string& identifier : LVExportOptions::allExportOptionsIdentifiers())
        std::cout << identifier << ' ' << LVExportOptions::localizedNameForExportOptionsIdentifier(identifier) << '\n';
    return 0;
}

int exportMovie(const std::string& preset, const std::string& source, const std::string& destination)
{
    auto movie = example::openedMovie(source, false);
    if (!movie)
        return 1;
    std::shared_ptr<ZKError> error;
    auto session = LVExportSession::initWithMovie(
        *movie, LVExportOptions::exportOptionsWithIdentifier(preset), ZKURL::fileURLWithPath(destination), &error);
    if (error) {
        std::cerr << destination << ": " << error->localizedDescription() << '\n';
        return 1;
    }
    auto delegate = std::make_shared<LVExportSessionDelegate>();
    std::atomic<int> percent = -1;
    delegate->exportSessionDidReachProgress = [&](LVExportSession&, double progress) {
        if (int now = int(progress * 100); percent.exchange(now) != now)
            std::cerr << "\rexporting: " << now << "%" << std::flush;
    };
    session->setDelegate(delegate);

    std::signal(SIGINT, [](int) { wasInterrupted = true; });
    session->run();
    while (!session->isFinished() && !wasInterrupted)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (wasInterrupted)
        session->cancel();
    bool succeeded = session->waitUntilFinished(&error);
    std::cerr << '\n';
    if (session->isCancelled()) {
        std::cerr << "cancelled\n";
        return 130;
    }
    if (!succeeded) {
        std::cerr << destination << ": " << error->localizedDescription() << '\n';
        return 1;
    }
    return 0;
}

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    if (example::takeFlag(arguments, "--list") && arguments.empty())
        return list();
    bool wantsHelp = example::takeFlag(arguments, "--help");
    if (wantsHelp || arguments.size() != 3) {
        (wantsHelp ? std::cout : std::cerr) << "usage: lumavex-export --list\n"
                                            << "       lumavex-export PRESET IN OUT\n";
        return wantsHelp ? 0 : 2;
    }
    if (std::ranges::count(LVExportOptions::allExportOptionsIdentifiers(), arguments[0]) == 0) {
        std::cerr << arguments[0] << ": no such preset; lumavex-export --list shows them\n";
        return 2;
    }
    return exportMovie(arguments[0], arguments[1], arguments[2]);
}
