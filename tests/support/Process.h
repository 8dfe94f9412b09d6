#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavex::test {

struct ProcessResult {
    /// The exit code, or 128 plus the signal that ended the process.
    int status = 0;
    std::string output;
    std::string errors;
    double wallSeconds = 0;
    /// User and system time, with that of the children that it waited for.
    double cpuSeconds = 0;
    long peakKilobytes = 0;
};

/// A running program, found on PATH, whose output is collected. It is killed if nobody waits for it.
class Process {
public:
    /// `environment` holds NAME=value entries that go over our own.
    explicit Process(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    [[nodiscard]] int pid() const { return _pid; }
    [[nodiscard]] std::string outputSoFar() const;
    [[nodiscard]] std::string errorsSoFar() const;
    void signal(int number) const;
    ProcessResult wait();

private:
    int _pid = 0;
    int _output;
    int _errors;
    double _startSeconds;
};

/// Runs a program to its end.
ProcessResult run(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});

/// The path of something in this build tree, such as "bin/lumavex-info".
std::string builtFile(std::string_view relativePath);

} // namespace lumavex::test
