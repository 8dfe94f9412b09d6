// The routine table is a contract between the library and LumavexServer: each row says whether the server
// answers it, and the server's own table of handlers is held to that.

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <services/server/Bindings.h>

#include <gtest/gtest.h>

namespace lumavex::test {
namespace {

TEST(ServedRows, TheServerAnswersExactlyTheRowsThatSayItDoes)
{
    Server server;
    bindMovies(server);
    std::string sentButUnanswered;
    std::string answeredButUnserved;
    auto check = [&](std::string_view name, const auto& row) {
        bool answered = server.dispatcher().answers(row.identifier());
        if (row.isServed() && !answered)
            (sentButUnanswered += name) += ' ';
        if (!row.isServed() && answered)
            (answeredButUnserved += name) += ' ';
    };
#define LV_ROUTINE(name, ...) check(#name, routine::name);
#define LV_ROUTINE_UNANSWERED(name, ...) check(#name, routine::name);
#include <lumavex/protocol/Routines.def>
    EXPECT_EQ(sentButUnanswered, "") << "The library sends these, and the server has no handler for them";
    EXPECT_EQ(answeredButUnserved, "") << "The server answers these, which the library never sends";
}

// A peer may send any identifier; the log names the routine by its number, counted from the first routine's.
TEST(ServedRows, ARefusedOneWayRequestIsLoggedByItsNumberWhateverItsIdentifier)
{
    Server server;
    std::vector<std::string> lines;
    const Subscription capture = captureLog([&](std::string_view line) { lines.emplace_back(line); });
    const std::pair<std::int32_t, std::string_view> numbers[]
        = {{INT32_MIN, "-2158515603"}, {INT32_MAX, "2136451692"}, {RoutineFrame::firstIdentifier - 1, "-1"}};
    for (auto [identifier, number] : numbers) {
        MachMessage request;
        request.identifier = identifier;
        server.dispatcher().serve(request);
        EXPECT_EQ(lines.back(),
            formatString(
                "Refused the one-way routine %@ for proxy 0 with status %d", number, std::int32_t(errUnknownRoutine)));
    }
}

} // namespace
} // namespace lumavex::test
