/*
 * Turns measurements into rows of a table that say whether a claim was met. compare takes the two
 * figures alternately, so that a slow drift of the machine reaches both sides, and hands their
 * medians to report; runBench wraps the body of a whole program. A missed row is only printed and
 * doesn't change the exit status.
 */
#include <bench/Bench.h>
#include <tests/support/Process.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace lumavex::test {

double secondsFor(const std::function<void()>& work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(std::string_view claim, std::string_view unit, double ours, double peer, double mostRatio)
{
    std::printf("| %-66s | %9.3f | %9.3f | %-5s | %5.2f | %5.2f | %-6s |\n", std::string(claim).c_str(), ours, peer,
        std::string(unit).c_str(), ours / peer, mostRatio, ours <= peer * mostRatio ? "met" : "MISSED");
    std::fflush(stdout);
}

void compare(std::string_view claim, std::string_view unit, const std::function<double()>& ours,
    const std::function<double()>& peer, double mostRatio, int rounds)
{
    std::vector<double> ourFigures, peerFigures;
    for (int round = 0; round < rounds; ++round) {
        ourFigures.push_back(ours());
        peerFigures.push_back(peer());
    }
    std::ranges::sort(ourFigures);
    std::ranges::sort(peerFigures);
    // With 5 rounds this is the third smallest figure. An even count takes the upper of the two
    // middle ones, and rounds must be at least 1.
    report(claim, unit, ourFigures[rounds / 2], peerFigures[rounds / 2], mostRatio);
}

int runBench(const std::function<int()>& body) noexcept
{
    try {
        countDescendants();
        return body();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "bench failed\n");
    }
    return 1;
}

} // namespace lumavex::test
