#include <tests/support/Process.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace lumavex::test {
namespace {

double secondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double seconds(timeval time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

std::string contents(int descriptor)
{
    std::string text;
    char block[65536];
    while (true) {
        ssize_t count = pread(descriptor, block, sizeof block, off_t(text.size()));
        if (count <= 0)
            return text;
        text.append(block, size_t(count));
    }
}

/// A terminal that passes Ctrl-C on as SIGINT and doesn't echo it; the test holds the side that is
/// returned, and the program opens the one whose name is `name`.
int openTerminal(std::string& name)
{
    int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0)
        throw std::system_error(errno, std::generic_category(), "no terminal for the program");
    name = ptsname(terminal);
    // Settings belong to the program's side, so it is opened for a moment to set them.
    int side = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings {};
    tcgetattr(side, &settings);
    settings.c_lflag &= ~tcflag_t(ECHO | ECHOCTL);
    tcsetattr(side, TCSANOW, &settings);
    close(side);
    return terminal;
}

/// Set once by `countDescendants`; a caller that only makes itself a subreaper reaps its orphans itself.
std::atomic<bool> countsDescendants = false;

} // namespace

void countDescendants()
{
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        throw std::system_error(errno, std::generic_category(), "no subreaper");
    countsDescendants = true;
}

Process::Process(const std::vector<std::string>& command, const std::vector<std::string>& environment)
    : Process(command, environment, false)
{
}

Process::Process(const std::vector<std::string>& command, const std::vector<std::string>& environment, OnATerminal)
    : Process(command, environment, true)
{
}

Process::Process(const std::vector<std::string>& command, const std::vector<std::string>& environment, bool onATerminal)
    : _output(memfd_create("output", MFD_CLOEXEC))
    , _errors(memfd_create("errors", MFD_CLOEXEC))
    , _startSeconds(secondsNow())
{
    if ((_countsDescendants = countsDescendants))
        _childrenBefore = childrenOf(getpid());
    std::vector<std::string> words;
    if (!environment.empty())
        words.emplace_back("env");
    words.insert(words.end(), environment.begin(), environment.end());
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (auto& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, _output, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    std::string terminalName;
    if (onATerminal) {
        _terminal = openTerminal(terminalName);
        // A new session's leader takes the first terminal that it opens for its own.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, terminalName.c_str(), O_RDWR, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, _errors, STDERR_FILENO);
    }
    int failure = posix_spawnp(&_pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure)
        throw std::system_error(failure, std::generic_category(), words[0]);
}

Process::~Process()
{
    if (_pid) {
        signal(SIGKILL);
        wait();
    }
    close(_output);
    close(_errors);
    if (_terminal >= 0)
        close(_terminal);
}

std::string Process::outputSoFar() const { return contents(_output); }

std::string Process::errorsSoFar() const
{
    readTerminal();
    return contents(_errors);
}

bool Process::readTerminal() const
{
    char block[4096];
    ssize_t count = 0;
    // The program doesn't share this file, whose offset is then always at its end.
    while (_terminal >= 0 && (count = read(_terminal, block, sizeof block)) > 0) {
        if (write(_errors, block, size_t(count)) != count)
            return true;
    }
    return !(count < 0 && errno == EIO);
}

bool Process::isTerminalClosed() const { return _terminal >= 0 && !readTerminal(); }

void Process::signal(int number) const
{
    if (_pid)
        kill(_pid, number);
}

void Process::pressCtrlC() const
{
    constexpr char endOfText = 0x03;
    if (_terminal < 0 || write(_terminal, &endOfText, 1) != 1)
        throw std::logic_error("The program has no terminal to type on.");
}

ProcessResult Process::wait() { return waitAtMost(std::numeric_limits<double>::infinity()); }

ProcessResult Process::waitAtMost(double longest) { return waitAtMost(longest, 0); }

ProcessResult Process::stop(int number, double longest) { return waitAtMost(longest, number); }

ProcessResult Process::waitAtMost(double longest, int repeatedSignal)
{
    const double deadline = secondsNow() + longest;
    constexpr double signalInterval = 0.25;
    double nextSignal = secondsNow();
    int status = 0;
    rusage usage {};
    // A program on a terminal would stop once the terminal's buffer is full, so it is read meanwhile.
    // The wait ends with the program, not once its children have let go of the terminal too.
    constexpr auto pollingInterval = std::chrono::milliseconds(5);
    const bool polls = _terminal >= 0 || std::isfinite(longest);
    for (int ended = 0; ended != _pid;) {
        if (repeatedSignal && secondsNow() >= nextSignal) {
            kill(_pid, repeatedSignal);
            nextSignal = secondsNow() + signalInterval;
        }
        ended = int(wait4(_pid, &status, polls ? WNOHANG : 0, &usage));
        if (ended < 0 && errno != EINTR)
            break;
        readTerminal();
        if (ended == 0 && secondsNow() > deadline)
            kill(_pid, SIGKILL);
        if (ended == 0)
            std::this_thread::sleep_for(pollingInterval);
    }
    _pid = 0;
    double cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    long peakKilobytes = usage.ru_maxrss;
    if (_countsDescendants)
        waitForDescendants(deadline, cpuSeconds, peakKilobytes);
    return {
        .status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
        .signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0,
        .output = contents(_output),
        .errors = contents(_errors),
        .wallSeconds = secondsNow() - _startSeconds,
        .cpuSeconds = cpuSeconds,
        .peakKilobytes = peakKilobytes,
    };
}

void Process::waitForDescendants(double deadline, double& cpuSeconds, long& peakKilobytes) const
{
    // The orphans of a program are this process's children by the time that the program can be
    // waited for, and theirs come to it as they end in turn, so the list is read again each time.
    constexpr auto pollingInterval = std::chrono::milliseconds(2);
    while (true) {
        std::vector<int> left = childrenOf(getpid());
        std::erase_if(
            left, [&](int child) { return std::ranges::find(_childrenBefore, child) != _childrenBefore.end(); });
        if (left.empty())
            return;
        for (int child : left) {
            int status = 0;
            rusage usage {};
            if (secondsNow() > deadline)
                kill(child, SIGKILL);
            if (wait4(child, &status, WNOHANG, &usage) == child) {
                cpuSeconds += seconds(usage.ru_utime) + seconds(usage.ru_stime);
                peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
            }
        }
        std::this_thread::sleep_for(pollingInterval);
    }
}

ProcessResult run(const std::vector<std::string>& command, const std::vector<std::string>& environment)
{
    return Process(command, environment).wait();
}

std::vector<int> childrenOf(int parent)
{
    std::vector<int> children;
    std::error_code ended;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ended)) {
        std::ifstream list(task.path() / "children");
        for (int child = 0; list >> child;)
            children.push_back(child);
    }
    return children;
}

std::string builtFile(std::string_view relativePath)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / relativePath;
}

} // namespace lumavex::test
