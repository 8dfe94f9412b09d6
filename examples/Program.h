#pragma once

// What the example programs share: their options, --help and --version, the reading of times, the
// check of the names they write, and keeping the library's own log off the terminal.
//
// It needs only the installed library, whose headers also give the version that --version prints.

#include <lumavex/lumavex.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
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
            } else if (word.starts_with("--")) {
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
                .append(" is replaced only once the new file is complete;\nuntil then, and after a failure or a "
                        "cancel, it stays as it was.\n");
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
    const bool isTheSystems = error.domain() == lumavex::ZKPOSIXErrorDomain;
    return subject + ": " + (isTheSystems ? std::strerror(int(error.code())) : error.localizedDescription());
}

/// The extensions of the movie files that the library writes.
inline const std::vector<std::string_view> movieExtensions {".mov", ".mp4", ".m4v", ".m4a", ".3gp"};

/// Whether a program may write `path`: in a folder that exists and that it may write in, not itself a
/// folder, with a name that ends in one of `extensions`. When it can't, says why in one line.
inline bool isWritableName(std::string_view path, const std::vector<std::string_view>& extensions)
{
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder)) {
        std::cerr << path << ": the folder " << folder.string() << " doesn't exist\n";
        return false;
    }
    if (std::filesystem::is_directory(std::filesystem::path(path))) {
        std::cerr << path << ": is a folder; give the name of a file to write\n";
        return false;
    }
    std::string extension = extensionOf(path);
    if (std::ranges::count(extensions, extension) > 0) {
        // The new file is made in the folder, beside any old one that it replaces.
        const std::string place = folder.empty() ? "." : folder.string();
        if (faccessat(AT_FDCWD, place.c_str(), W_OK | X_OK, AT_EACCESS) == 0)
            return true;
        std::cerr << path << ": " << std::strerror(errno) << '\n';
        return false;
    }
    std::string list;
    for (std::string_view each : extensions)
        list.append(list.empty() ? "" : ", ").append(each);
    std::cerr << path << ": can't write " << (extension.empty() ? "a file without an extension" : extension + " files")
              << "; the name must end in " << list << '\n';
    return false;
}

/// Where a program writes the file that is to stand at `path`. A new name is written as it is. Over a
/// file that is there already, the new one goes to a private name beside it, with the same extension,
/// which says what kind of file to write, and takes the old one's place only once it is complete: until
/// then, and whenever it isn't completed, the old file stays as it was.
class Replacement {
public:
    explicit Replacement(std::string path)
        : _path(std::move(path))
        , _written(_path)
    {
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(_path, ignored)))
            return;
        const std::filesystem::path name(_path);
        const std::string extension = name.extension();
        std::string unique = (name.parent_path() / ("." + name.stem().string() + ".XXXXXX")).string() + extension;
        // Only the name is wanted: the writer makes the file, and refuses one that is there.
        if (int descriptor = mkstemps(unique.data(), int(extension.size())); descriptor >= 0) {
            close(descriptor);
            std::filesystem::remove(unique, ignored);
            _written = unique;
        }
    }
    ~Replacement()
    {
        std::error_code ignored;
        if (_written != _path)
            std::filesystem::remove(_written, ignored);
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    /// Where the new file is to be written.
    [[nodiscard]] const std::string& written() const { return _written; }
    /// Whether a file was there already, which the new one is to replace.
    [[nodiscard]] bool replaces() const { return _written != _path; }

    /// Puts the complete new file in the old one's place. When it can't, says why in one line.
    bool complete()
    {
        if (_written == _path)
            return true;
        if (std::rename(_written.c_str(), _path.c_str()) != 0) {
            std::cerr << _path << ": " << std::strerror(errno) << '\n';
            return false;
        }
        _written = _path;
        return true;
    }

private:
    const std::string _path;
    std::string _written;
};

} // namespace example
