#pragma once

#include <functional>
#include <string_view>

namespace lumavex::test {

/// Seconds that `work` takes.
[[nodiscard]] double secondsFor(const std::function<void()>& work);

/// Prints one row of the table: the claim holds when `ours` is at most `mostRatio` times `peer`.
void report(std::string_view claim, std::string_view unit, double ours, double peer, double mostRatio);
/// Measures both sides in turn, `rounds` times, and reports their medians.
void compare(std::string_view claim, std::string_view unit, const std::function<double()>& ours,
    const std::function<double()>& peer, double mostRatio, int rounds = 5);

/// Runs a bench's main body and gives its exit status. What it throws is printed and fails the bench
/// with status 1, after the body's temporary folders are gone: an exception that left main would end
/// the program without removing them.
int runBench(const std::function<int()>& body) noexcept;

} // namespace lumavex::test
