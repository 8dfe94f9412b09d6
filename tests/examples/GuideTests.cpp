// The guides show commands, the usage lines of their programs, and what some of them print. A reader
// copies those: each must be what the programs do today.

#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace lumavex::test {
namespace {

/// A fenced block of a guide: its language ("sh", or empty for what a program prints) and its lines.
struct Block {
    std::string language;
    std::vector<std::string> lines;
};

std::vector<Block> blocksOf(const std::filesystem::path& guide)
{
    std::vector<Block> blocks;
    std::ifstream file(guide);
    bool inside = false;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("```")) {
            if (!inside)
                blocks.push_back({line.substr(3), {}});
            inside = !inside;
        } else if (inside) {
            blocks.back().lines.push_back(line);
        }
    }
    return blocks;
}

/// A command that a guide shows, as the program that `./run` would start.
struct Command {
    std::vector<std::string> environment;
    std::string program;
    std::vector<std::string> arguments;
    /// The lines that the guide shows it printing, if it shows any.
    std::vector<std::string> shown;
};

/// The words of a line, without the comment that may follow them; "\" at the end joins the next line.
std::vector<std::string> wordsOf(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream stream(line.substr(0, line.find(" #")));
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

/// What looks like the name of a file: a path, or a name with an extension, which a number isn't.
bool namesAFile(const std::string& word)
{
    static const std::regex extension(".*[A-Za-z_][^/]*\\.[A-Za-z0-9]+");
    return !word.starts_with("-") && (word.find('/') != std::string::npos || std::regex_match(word, extension));
}

struct Guide {
    std::filesystem::path path;
    std::vector<Command> commands;
    /// The usage lines of each program that the guide names, as --help begins.
    std::vector<std::pair<std::string, std::string>> usages;
    /// Comments that seem to give a usage, but not in the form that --help gives it.
    std::vector<std::string> garbled;
};

Guide read(const std::filesystem::path& path)
{
    Guide guide {path};
    for (const Block& block : blocksOf(path)) {
        if (block.language.empty()) {
            // What the program printed, shown after the command that printed it.
            if (!guide.commands.empty() && guide.commands.back().shown.empty())
                guide.commands.back().shown = block.lines;
            continue;
        }
        if (block.language != "sh")
            continue;
        std::vector<std::string> words;
        for (const std::string& line : block.lines) {
            if (line.starts_with("# usage: ")) {
                guide.usages.emplace_back(wordsOf(line.substr(9)).at(0), line.substr(2) + "\n");
            } else if (line.starts_with("#        ") && !guide.usages.empty()) {
                guide.usages.back().second += line.substr(2) + "\n";
            } else if (line.starts_with("#") && line.find("usage") != std::string::npos) {
                guide.garbled.push_back(line);
            } else if (!line.starts_with("#")) {
                std::vector<std::string> more = wordsOf(line);
                const bool goesOn = !more.empty() && more.back() == "\\";
                if (goesOn)
                    more.pop_back();
                words.insert(words.end(), more.begin(), more.end());
                if (goesOn)
                    continue;
                Command command;
                auto word = words.begin();
                for (; word != words.end() && word->find('=') != std::string::npos; ++word)
                    command.environment.push_back(*word);
                if (word != words.end() && *word == "./run" && word + 1 != words.end()) {
                    command.program = "lumavex-" + *(word + 1);
                    command.arguments.assign(word + 2, words.end());
                    guide.commands.push_back(command);
                }
                words.clear();
            }
        }
    }
    return guide;
}

std::vector<Guide> guides()
{
    std::vector<Guide> all;
    for (const auto& entry : std::filesystem::directory_iterator(LUMAVEX_GUIDES))
        if (entry.path().extension() == ".md")
            all.push_back(read(entry.path()));
    std::ranges::sort(all, {}, &Guide::path);
    return all;
}

TEST(Guides, BeginWithTheirTitle)
{
    for (const Guide& guide : guides()) {
        std::ifstream file(guide.path);
        std::string first;
        std::getline(file, first);
        EXPECT_THAT(first, testing::MatchesRegex("# [A-Z][^#]+")) << guide.path.filename();
    }
}

TEST(Guides, ShowTheUsageThatEachProgramGives)
{
    int count = 0;
    for (const Guide& guide : guides()) {
        EXPECT_THAT(guide.garbled, testing::IsEmpty()) << guide.path.filename();
        for (const auto& [program, usage] : guide.usages) {
            SCOPED_TRACE(guide.path.filename().string() + ": " + program);
            ++count;
            const ProcessResult help = run({builtFile("bin/" + program), "--help"});
            EXPECT_EQ(help.status, 0) << help.errors;
            EXPECT_EQ(help.output.substr(0, usage.size()), usage);
        }
    }
    // Every program has its guide, which shows how it is used.
    EXPECT_GE(count, 8);
}

TEST(Guides, ShowWhatTheirCommandsPrint)
{
    // In a folder of its own, where the names that a guide makes up stand for files that aren't there.
    TemporaryDirectory directory;
    int compared = 0;
    for (const Guide& guide : guides()) {
        for (const Command& command : guide.commands) {
            if (command.shown.empty())
                continue;
            std::string trace = guide.path.filename().string() + ": " + command.program;
            for (const std::string& argument : command.arguments)
                trace += " " + argument;
            SCOPED_TRACE(trace);
            const bool hasItsFiles = std::ranges::all_of(command.arguments, [&](const std::string& argument) {
                return !namesAFile(argument) || std::filesystem::exists(directory.path() / argument);
            });
            if (!hasItsFiles)
                continue;
            std::vector<std::string> line {"sh", "-c", "cd \"$0\" && exec \"$@\"", directory.path().string(), "timeout",
                "60", builtFile("bin/" + command.program)};
            line.insert(line.end(), command.arguments.begin(), command.arguments.end());
            const ProcessResult result = run(line, command.environment);
            EXPECT_EQ(result.status, 0) << result.errors;
            // Each line that the guide shows is one that the program printed, in the same order; a program
            // may print more, such as the devices of this machine beside those that any machine has.
            std::vector<std::string> printed;
            std::istringstream stream(result.output);
            for (std::string each; std::getline(stream, each);)
                printed.push_back(each);
            auto next = printed.begin();
            for (const std::string& shown : command.shown) {
                next = std::find(next, printed.end(), shown);
                EXPECT_NE(next, printed.end()) << "the guide shows '" << shown << "', which wasn't printed:\n"
                                               << result.output;
                if (next == printed.end())
                    break;
                ++next;
            }
            ++compared;
        }
    }
    // The export presets and the virtual devices need nothing, and inspecting needs the sample movies that
    // the packages bring.
    EXPECT_GE(compared, 2);
}

} // namespace
} // namespace lumavex::test
