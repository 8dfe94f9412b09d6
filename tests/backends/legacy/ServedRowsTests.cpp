// The routine table is a contract between the library and LumavexServer: each row says whether the server
// answers it, and the server's own table of handlers is held to that.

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

} // namespace
} // namespace lumavex::test
