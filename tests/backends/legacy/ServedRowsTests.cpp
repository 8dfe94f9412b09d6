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

// The same for the properties, for their getters and their setters apart.
TEST(ServedRows, TheServerAnswersExactlyThePropertiesThatSayItDoes)
{
    Server server;
    bindMovies(server);
    std::string sentButUnanswered;
    std::string answeredButUnserved;
    auto check = [&](std::string_view name, const auto& row, bool isServed, const auto& routine) {
        bool answered = server.dispatcher().answers(routine.identifier(), row.code);
        if (isServed && !answered)
            (sentButUnanswered += name) += ' ';
        if (!isServed && answered)
            (answeredButUnserved += name) += ' ';
    };
    auto checkRow = [&](std::string_view name, const auto& row) {
        using Row = std::remove_cvref_t<decltype(row)>;
        constexpr auto carrier = Row::carriedBy;
        check(std::string(name) + ".get", row, Row::isGetterServed, CarrierRoutines<carrier>::reader);
        if constexpr (Writable<carrier>)
            check(std::string(name) + ".set", row, Row::isSetterServed, CarrierRoutines<carrier>::writer);
        else
            EXPECT_FALSE(Row::isSetterServed) << name << " has no routine that sets it";
    };
#define LV_SELECTOR(type, name, ...) checkRow(#name, selector::name);
#include <lumavex/protocol/Selectors.def>
    EXPECT_EQ(sentButUnanswered, "") << "The library sends these, and the server has no handler for them";
    EXPECT_EQ(answeredButUnserved, "") << "The server answers these, which the library never sends";
}

} // namespace
} // namespace lumavex::test
