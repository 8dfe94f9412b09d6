#include <tests/support/Process.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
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

} // namespace

Process::Process(const std::vector<std::string>& command, const std::vector<std::string>& environment)
    : _output(memfd_create("output", MFD_CLOEXEC))
    , _errors(memfd_create("errors", MFD_CLOEXEC))
    , _startSeconds(secondsNow())
{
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
    posix_spawn_file_actions_adddup2(&actions, _errors, STDERR_FILENO);
    int failure = posix_spawnp(&_pid, arguments[0], &actions, nullptr, arguments.data(), environ);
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
}

std::string Process::outputSoFar() const { return contents(_output); }
std::string Process::errorsSoFar() const { return contents(_errors); }

void Process::signal(int number) const
{
    if (_pid)
        kill(_pid, number);
}

ProcessResult Process::wait()
{
    int status = 0;
    rusage usage {};
    while (wait4(_pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    _pid = 0;
    return {
        .status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
        .output = contents(_output),
        .errors = contents(_errors),
        .wallSeconds = secondsNow() - _startSeconds,
        .cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime),
        .peakKilobytes = usage.ru_maxrss,
    };
}

ProcessResult run(const std::vector<std::string>& command, const std::vector<std::string>& environment)
{
    return Process(command, environment).wait();
}

std::string builtFile(std::string_view relativePath)
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / relativePath;
}

} // namespace lumavex::test
