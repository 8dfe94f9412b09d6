#pragma once

// What the example programs share: their options, --help and --version, the reading of times, the
// check of the names they write, ending at a signal, and keeping the library's own log off the terminal.
//
// It needs only the installed library, whose headers also give the version that --version prints.

#include <lumavex/lumavex.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace example {

/// "--name", or "--name VALUE" when `value` names its argument.
struct Option {
    std::string_view name;
    std::string_view value;
    std::string_view help;
};

/// What --help says, and what the command line may hold.
struct Description {
    std::string_view name;
    /// Whole lines, each ending in a newline.
    std::string_view usage;
    std::string_view purpose;
    /// The arguments that aren't options, with what each is.
    std::vector<std::pair<std::string_view, std::string_view>> arguments;
    std::vector<Option> options;
    /// Whole lines.
    std::string_view examples;
    /// The words that name the file that the program writes, as they begin the rule that --help gives
    /// for an existing one: "An existing OUT". Empty for a program that writes nothing.
    std::string_view destination = {};
    /// What Ctrl-C means, where it doesn't end the program as a signal does.
    std::string_view interruption = "Ctrl-C (SIGINT) or SIGTERM ends it, once it has cleaned up, by that signal.\n";
};

/// The library writes what it traces to standard error. A program shows it only when a developer
/// asks, with the library's setting "lumavexLogsToStandardError", or a modernizer trace level
/// ("lvmodernize_trace" in the media settings) above nothing.
inline bool asksForLibraryLog()
{
    using lumavex::ZKUserDefaults;
    return ZKUserDefaults::libraryDefaults().objectForKey("lumavexLogsToStandardError").boolValue()
        || ZKUserDefaults("org.lumavex.media").objectForKey("lvmodernize_trace").intValue() > 0;
}

/// Progress goes to a terminal only: in a file or a pipe it would stand between the lines that count.
inline bool showsProgress() { return isatty(STDERR_FILENO) == 1; }

/// Whether a word is meant as an option: "--name", or "-x" for any letter. A lone "-" (standard input or
/// output where a program takes it) and a negative number such as "-1.5" are arguments.
inline bool isOption(std::string_view word)
{
    if (word.size() < 2 || word[0] != '-')
        return false;
    const char next = word[1];
    return next == '-' || (std::isdigit(static_cast<unsigned char>(next)) == 0 && next != '.');
}

/// The command line, read against a description. `status` is set when the program should end at
/// once: after --help or --version, or for a mistake, which it has then named on standard error.
class CommandLine {
public:
    CommandLine(Description description, int count, char** words)
        : _description(std::move(description))
    {
        if (!asksForLibraryLog())
            _log = lumavex::captureLog([](std::string_view) { });
        std::vector<std::string> all(words + 1, words + count);
        bool hasOptions = true;
        for (std::size_t index = 0; index < all.size() && !status; ++index) {
            const std::string& word = all[index];
            if (!hasOptions) {
                operands.push_back(word);
            } else if (word == "--") {
                // What follows is taken as it stands, so that a file may be named "-h.mp4" or "--x.mov".
                hasOptions = false;
            } else if (word == "--help" || word == "-h") {
                std::cout << help();
                status = 0;
            } else if (word == "--version") {
                std::cout << _description.name << ' ' << LUMAVEX_VERSION << '\n';
                status = 0;
            } else if (isOption(word)) {
                auto option = std::ranges::find(_description.options, word, &Option::name);
                if (option == _description.options.end())
                    fail("unknown option " + word + " (" + std::string(_description.name) + " --help lists them)");
                else if (option->value.empty())
                    _values.emplace_back(word, "");
                else if (index + 1 == all.size())
                    fail(word + " needs a value: " + word + ' ' + std::string(option->value));
                else
                    _values.emplace_back(word, all[++index]);
            } else {
                operands.push_back(word);
            }
        }
    }

    [[nodiscard]] bool has(std::string_view option) const
    {
        return std::ranges::count(_values, option, &std::pair<std::string, std::string>::first) > 0;
    }

    /// The last value given for an option.
    [[nodiscard]] std::optional<std::string> value(std::string_view option) const
    {
        for (auto each = _values.rbegin(); each != _values.rend(); ++each) {
            if (each->first == option)
                return each->second;
        }
        return std::nullopt;
    }

    /// Names a mistake in the command line in one line, and gives the status for it.
    int fail(std::string_view message)
    {
        std::cerr << _description.name << ": " << message << '\n';
        return *(status = 2);
    }

    /// Shows how the program is used, for a command line of the wrong shape.
    int failWithUsage()
    {
        std::cerr << _description.usage;
        return *(status = 2);
    }

    [[nodiscard]] std::string help() const
    {
        std::string text(_description.usage);
        text.append(_description.purpose).append("\n\n");
        auto line = [&](std::string_view left, std::string_view right) {
            std::string start = "  " + std::string(left);
            start.resize(std::max<std::size_t>(start.size() + 2, 26), ' ');
            text.append(start).append(right).append("\n");
        };
        for (auto [argument, what] : _description.arguments)
            line(argument, what);
        for (const Option& option : _description.options)
            line(std::string(option.name) + (option.value.empty() ? "" : " " + std::string(option.value)), option.help);
        line("-h, --help", "show this help");
        line("--version", "show the version of Lumavex");
        line("--", "take what follows as arguments, even if it begins with -");
        if (!_description.destination.empty())
            text.append("\n")
                .append(_description.destination)
                .append(
                    " is replaced only once the new file is complete, and keeps its permissions;\nuntil then, "
                    "and after a failure or a cancel, it stays as it was. A link is written\nthrough, except one that "
                    "another user left in a shared folder such as /tmp.\n");
        text.append("\nexit status:\n")
            .append("  0  it did what was asked\n")
            .append("  1  it failed, and said why: a file that it couldn't read, or a failure as it worked,\n")
            .append("     such as a full disk\n")
            .append("  2  it was asked what it can't do, and said so before it began: an unknown option, an\n")
            .append("     argument missing or too many, a time that isn't a number, or a file that it may not write\n")
            .append(_description.interruption);
        return text.append("\nexample:\n").append(_description.examples);
    }

    std::vector<std::string> operands;
    std::optional<int> status;

private:
    Description _description;
    std::vector<std::pair<std::string, std::string>> _values;
    lumavex::Subscription _log;
};

/// Decimal seconds, or nothing for what isn't a number.
inline std::optional<lumavex::LVTime> timeFromText(std::string_view text)
{
    double seconds = 0;
    auto [end, failure] = std::from_chars(text.begin(), text.end(), seconds);
    bool isNumber = failure == std::errc() && end == text.end() && std::isfinite(seconds);
    return isNumber ? std::optional(lumavex::LVMakeTimeWithTimeInterval(seconds)) : std::nullopt;
}

/// Decimal seconds with three places, or "indefinite".
inline std::string secondsText(lumavex::LVTime time)
{
    double interval = 0;
    if (!lumavex::LVGetTimeInterval(&interval, time))
        return "indefinite";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", interval);
    return text;
}

/// The extension of a path, lowercased, with its dot: ".mov".
inline std::string extensionOf(std::string_view path)
{
    std::string extension = std::filesystem::path(path).extension();
    std::ranges::transform(extension, extension.begin(), [](unsigned char letter) { return std::tolower(letter); });
    return extension;
}

/// Why something failed, without the name of what failed: the system's errors name a path themselves,
/// perhaps in another form, so only their cause is kept, or the library's words for it when it has some.
inline std::string causeOf(const lumavex::ZKError& error)
{
    if (error.domain() != lumavex::ZKPOSIXErrorDomain)
        return error.localizedDescription();
    auto reason = error.userInfo()[lumavex::ZKLocalizedFailureReasonErrorKey].as<std::string>();
    return reason && !reason->empty() ? *reason : std::strerror(int(error.code()));
}

/// One line for a failure to do with `path`, such as "ro/out.mov: Permission denied". The system's errors
/// name a path themselves, perhaps in another form or a private one beside it, so only their cause is kept.
/// A failure that lies in another file, such as damage in a source that a save copies from, names that file
/// instead: as the program was given it, when it is one of `sources`.
inline std::string failureOf(
    std::string_view path, const lumavex::ZKError& error, const std::vector<std::string>& sources = {})
{
    std::string subject(path);
    if (auto own = error.userInfo()[lumavex::ZKFilePathErrorKey].as<std::string>(); own && !own->empty()) {
        auto isOwn = [&](const std::string& source) {
            std::error_code unknown;
            return std::filesystem::equivalent(source, *own, unknown);
        };
        auto given = std::ranges::find_if(sources, isOwn);
        subject = given != sources.end() ? *given : *own;
    }
    return subject + ": " + causeOf(error);
}

/// The extensions of the movie files that the library writes.
inline const std::vector<std::string_view> movieExtensions {".mov", ".mp4", ".m4v", ".m4a", ".3gp"};

/// The folder that holds `path`, as a name to look up.
inline std::string folderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder;
}

/// Whether a program may write `path`, which it checks before it does anything else: a name that ends in
/// one of `extensions`, in a folder that is there and that it may write in, and not a folder or a file
/// that it may not replace. A link is followed as the library follows it when it writes, and the file
/// that it leads to must have such a name too. When it can't, says why in one line and gives the status
/// to end with, 2, as for any other mistake in what the program was asked: the same whether the name, its
/// folder or the file that is there stops it.
inline std::optional<int> refusedDestination(const std::string& path, const std::vector<std::string_view>& extensions)
{
    auto refuse = [&](std::string_view why) {
        std::cerr << path << ": " << why << '\n';
        return std::optional(2);
    };
    std::shared_ptr<lumavex::ZKError> error;
    auto target = lumavex::fileReplacedByWriting(path, &error);
    if (!target)
        return refuse(causeOf(*error));
    for (const std::string& name : {path, *target}) {
        std::string extension = extensionOf(name);
        if (std::ranges::count(extensions, extension) > 0)
            continue;
        std::string list;
        for (std::string_view each : extensions)
            list.append(list.empty() ? "" : ", ").append(each);
        return refuse(std::string(name == path ? "" : "a link to " + name + ", and ") + "can't write "
            + (extension.empty() ? "a file without an extension" : extension + " files") + "; the name must end in "
            + list);
    }
    struct stat status {};
    if (stat(target->c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return refuse("is a folder; give the name of a file to write");
        if (!S_ISREG(status.st_mode))
            return refuse("isn't a file that can be replaced");
        if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
            return refuse(std::strerror(errno));
    } else if (errno != ENOENT) {
        return refuse(std::strerror(errno));
    }
    // The new file is made in the folder, beside any old one that it replaces.
    const std::string folder = folderOf(*target);
    if (stat(folder.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return refuse("the folder " + folder + " doesn't exist");
    if (faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return refuse(std::strerror(errno));
    return std::nullopt;
}

/// Ctrl-C, or SIGTERM as a logout or a service's stop sends it, which a program that writes a file
/// notices so that it can stop and leave nothing half done; then it ends by the same signal, as it would
/// have without stopping to clean up, so that a shell or a loop that runs it knows that it was stopped.
class Interruption {
public:
    /// A signal that was ignored when the program started, as a shell ignores Ctrl-C for a job that
    /// it runs in the background, stays ignored.
    Interruption()
    {
        for (int number : {SIGINT, SIGTERM}) {
            if (std::signal(number, [](int received) { _received = received; }) == SIG_IGN)
                std::signal(number, SIG_IGN);
        }
    }
    [[nodiscard]] static bool happened() { return _received != 0; }
    /// Ends the program by the signal that came.
    [[noreturn]] static void end()
    {
        const int number = _received != 0 ? int(_received) : SIGINT;
        std::signal(number, SIG_DFL);
        std::raise(number);
        std::_Exit(128 + number);
    }

private:
    static inline std::atomic<int> _received = 0;
};

/// Where a program writes a file for a writer that won't write it where it is to stand: one that refuses
/// a file that is there, or one that reads it while it writes. That file is written in a private folder of
/// the temporary files', and the library's replacement puts a copy in its place once it is complete, as it
/// does for any file that it writes; until then, and whenever it isn't completed, the old file stays as it
/// was. Otherwise the writer writes the destination itself.
class Staging {
public:
    Staging(const std::string& path, bool isStaged)
        : _path(path)
        , _written(path)
        , _isStaged(isStaged)
    {
        using namespace lumavex;
        if (!isStaged)
            return;
        std::shared_ptr<ZKError> error;
        _replacing = ReplacingFile::create(path, &error);
        if (!_replacing) {
            std::cerr << failureOf(path, *error) << '\n';
            return;
        }
        std::string folder = lumavex::ZKTemporaryDirectory().value_or("/tmp") + "/lumavex-staging.XXXXXX";
        if (!mkdtemp(folder.data())) {
            std::cerr << folder << ": " << std::strerror(errno) << '\n';
            _replacing.reset();
            return;
        }
        _folder = folder;
        _written = (std::filesystem::path(folder) / std::filesystem::path(path).filename()).string();
    }
    ~Staging() { discard(); }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    /// Whether anything is at `path`, even a link that leads nowhere.
    [[nodiscard]] static bool isThere(const std::string& path)
    {
        struct stat status {};
        return lstat(path.c_str(), &status) == 0;
    }

    /// Drops what was written, as before a program ends by a signal, which runs no destructors.
    void discard()
    {
        std::error_code ignored;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ignored);
        _folder.clear();
        _replacing.reset();
    }

    /// Whether the writer may begin: a staged file has its place and its replacement.
    [[nodiscard]] bool isReady() const { return !_isStaged || _replacing; }
    /// Where the writer writes.
    [[nodiscard]] const std::string& written() const { return _written; }
    /// Whether the new file is staged, to replace the one that is there.
    [[nodiscard]] bool replaces() const { return _isStaged; }

    /// Puts the complete new file in the old one's place. When it can't, says why in one line.
    bool complete()
    {
        if (!_isStaged)
            return true;
        if (!_replacing)
            return false;
        std::shared_ptr<lumavex::ZKError> error;
        if (!copy(_written, _replacing->descriptor()))
            error = lumavex::ZKError::errorWithErrno(errno, _path);
        if (!error && _replacing->commit(&error))
            return true;
        std::cerr << failureOf(_path, *error) << '\n';
        return false;
    }

private:
    /// Copies the file at `from` into `into`, a block at a time. On failure `errno` says why.
    static bool copy(const std::string& from, int into)
    {
        const int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
        if (source < 0)
            return false;
        std::vector<std::uint8_t> block(1 << 20);
        std::uint64_t offset = 0;
        ssize_t count = 0;
        while ((count = read(source, block.data(), block.size())) != 0) {
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0 || !lumavex::writeFully(into, lumavex::Bytes(block.data(), std::size_t(count)), offset))
                break;
            offset += std::uint64_t(count);
        }
        const int cause = errno;
        close(source);
        errno = cause;
        return count == 0;
    }

    const std::string _path;
    std::string _written;
    const bool _isStaged;
    std::string _folder;
    std::unique_ptr<lumavex::ReplacingFile> _replacing;
};

} // namespace example
