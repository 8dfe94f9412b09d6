// Exports a movie by preset.

#include "OpenedMovie.h"

#include <atomic>
#include <thread>

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-export",
    .usage = "usage: lumavex-export --list\n"
             "       lumavex-export PRESET IN OUT\n",
    .purpose = "Encodes a movie into a new file by a preset, which chooses the codecs, the size and the kind of file.",
    .arguments = {{"PRESET", "the identifier of a preset, as --list shows them"}, {"IN", "the movie to export"},
        {"OUT", "the file to write; its extension fits the preset"}},
    .options = {{"--list", "", "list the presets, an identifier and a name a line, separated by a tab"}},
    .examples
    = "  lumavex-export --list\n  lumavex-export LVExportOptionsKestraneMovie720p holiday.mp4 holiday-720p.mov\n",
    .destination = "An existing OUT",
};

int list()
{
    for (const std::string& identifier : LVExportOptions::allExportOptionsIdentifiers())
        std::cout << identifier << '\t' << LVExportOptions::localizedNameForExportOptionsIdentifier(identifier) << '\n';
    return 0;
}

/// The extensions of the kinds of file that a preset writes.
std::vector<std::string_view> extensionsFor(const LVExportOptions& options)
{
    static const std::pair<std::string_view, std::vector<std::string_view>> known[] = {
        {"org.lumavex.movie", {".mov"}},
        {"org.lumavex.mpeg-4", {".mp4", ".m4v"}},
        {"org.lumavex.mpeg-4-audio", {".m4a", ".m4b"}},
        {"org.lumavex.3gpp", {".3gp", ".3g2"}},
    };
    std::vector<std::string_view> extensions;
    for (const std::string& type :
        options.recommendedFileTypesForExportedFile().value_or(std::vector<std::string> {})) {
        for (const auto& [identifier, theirs] : known) {
            if (identifier == type)
                extensions.insert(extensions.end(), theirs.begin(), theirs.end());
        }
    }
    return extensions;
}

int exportMovie(const std::string& preset, const std::string& source, const std::string& destination)
{
    auto options = LVExportOptions::exportOptionsWithIdentifier(preset);
    auto extensions = extensionsFor(*options);
    if (auto refused
        = example::refusedDestination(destination, extensions.empty() ? example::movieExtensions : extensions))
        return *refused;
    auto movie = example::openedMovie(source, false);
    if (!movie)
        return 1;
    std::shared_ptr<ZKError> error;
    // The session writes the new file as the library replaces one: it has no name until it is whole. It
    // won't write over the movie that it reads, which is staged to be replaced once the new file is whole.
    std::error_code unknown;
    example::Staging file(destination, std::filesystem::equivalent(source, destination, unknown));
    if (!file.isReady())
        return 1;
    auto session = LVExportSession::initWithMovie(*movie, options, ZKURL::fileURLWithPath(file.written()), &error);
    if (error) {
        std::cerr << example::failureOf(destination, *error) << '\n';
        return 1;
    }
    // The last step is shown once the file is whole: a failure or a cancel may come after every
    // sample has been read.
    auto delegate = std::make_shared<LVExportSessionDelegate>();
    std::atomic<int> percent = -1;
    delegate->exportSessionDidReachProgress = [&](LVExportSession&, double progress) {
        if (int now = std::min(int(progress * 100), 99); example::showsProgress() && percent.exchange(now) != now)
            std::cerr << "\rexporting: " << now << "%" << std::flush;
    };
    session->setDelegate(delegate);

    example::Interruption interruption;
    session->run();
    while (!session->isFinished() && !interruption.happened())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (interruption.happened())
        session->cancel();
    bool succeeded = session->waitUntilFinished(&error);
    if (example::showsProgress())
        std::cerr << (succeeded && !session->isCancelled() ? "\rexporting: 100%\n" : "\r\033[K") << std::flush;
    if (session->isCancelled()) {
        std::cerr << "cancelled\n";
        file.discard();
        interruption.end();
    }
    if (!succeeded) {
        std::cerr << example::failureOf(destination, *error, {source}) << '\n';
        return 1;
    }
    return file.complete() ? 0 : 1;
}

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    const auto& arguments = command.operands;
    if (command.has("--list") && arguments.empty())
        return list();
    if (command.has("--list") || arguments.size() != 3)
        return command.failWithUsage();
    if (std::ranges::count(LVExportOptions::allExportOptionsIdentifiers(), arguments[0]) == 0)
        return command.fail(arguments[0] + ": no such preset; lumavex-export --list shows them");
    return exportMovie(arguments[0], arguments[1], arguments[2]);
}
