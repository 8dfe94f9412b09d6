#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumavex::test {

struct ProcessResult {
    /// The exit code, or 128 plus the signal that ended the process.
    int status = 0;
    /// The signal that ended the process; 0 when it ended itself, even with the status that a signal gives.
    int signal = 0;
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
    /// Started as a shell starts a job in the foreground: its standard error is a terminal of its own, whose
    /// foreground process group it leads, so that it shows what it shows a person and `pressCtrlC` reaches it
    /// and whatever it leaves in its group, as the keyboard's Ctrl-C would. The terminal doesn't echo.
    struct OnATerminal { };
    Process(const std::vector<std::string>& command, const std::vector<std::string>& environment, OnATerminal);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    [[nodiscard]] int pid() const { return _pid; }
    [[nodiscard]] std::string outputSoFar() const;
    [[nodiscard]] std::string errorsSoFar() const;
    void signal(int number) const;
    /// Types Ctrl-C on the terminal of a program started on one.
    void pressCtrlC() const;
    /// Whether nothing has that terminal open any more: neither the program nor what it started, which
    /// inherits it.
    [[nodiscard]] bool isTerminalClosed() const;
    ProcessResult wait();
    /// Waits `longest` seconds at most, and then kills the program; its status then says so.
    ProcessResult waitAtMost(double longest);
    /// Sends the signal until the program ends, and kills it after `longest` seconds. A program that checks
    /// for a signal only between waits, as an X server does, may miss one that comes just before it sleeps.
    ProcessResult stop(int number, double longest = 10);

private:
    Process(const std::vector<std::string>& command, const std::vector<std::string>& environment, bool onATerminal);
    /// Keeps what the terminal has shown since the last call, without waiting. False once nothing has it open.
    bool readTerminal() const;
    /// Sends `repeatedSignal`, unless it is 0, now and then while it waits.
    ProcessResult waitAtMost(double longest, int repeatedSignal);
    /// Reaps what the program left behind, adding each one's figures to its own.
    void waitForDescendants(double deadline, double& cpuSeconds, long& peakKilobytes) const;

    int _pid = 0;
    /// This process's children when the program started, where it counts descendants: any other child
    /// that it has after the program ends is one that the program left behind.
    std::vector<int> _childrenBefore;
    bool _countsDescendants = false;
    int _output;
    int _errors;
    /// The terminal's side that the test holds, or -1; what it showed goes to `_errors`.
    int _terminal = -1;
    double _startSeconds;
};

/// Makes every program that this process runs from now on count whole: what a program starts and leaves
/// behind falls to this process when it ends, and waiting for the program waits for those too and adds
/// their time and memory to its figures. For measurements, whose peers may hand work to other processes.
void countDescendants();

/// Runs a program to its end.
ProcessResult run(const std::vector<std::string>& command, const std::vector<std::string>& environment = {});

/// The processes that `parent` has started and that are still there, by their identifiers; none once
/// `parent` has gone.
std::vector<int> childrenOf(int parent);

/// The path of something in this build tree, such as "bin/lumavex-info".
std::string builtFile(std::string_view relativePath);

} // namespace lumavex::test
