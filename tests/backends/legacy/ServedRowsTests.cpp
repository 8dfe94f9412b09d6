// The routine table is a contract between the library and LumavexServer: each row says whether the server
// answers it, and the server's own table of handlers is held to that.

#include <lumavex/backends/legacy/LVClassicMovieControllerView.h>
#include <lumavex/backends/legacy/RemoteImageReceiver.h>
#include <lumavex/core/LVError.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Log.h>
#include <lumavex/protocol/ControllerRoutines.h>
#include <lumavex/protocol/ImageRoutines.h>
#include <services/server/Bindings.h>
#include <services/server/ImageSender.h>

#include <future>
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
                "The routine %@ for proxy 0 was refused: %@", number, LVDescriptionOfErrstat(errUnknownRoutine)));
    }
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

/// A request for the row that holds nothing: an end that serves the row calls it malformed, and one that doesn't
/// says that it doesn't know it.
template <class Row>
Errstat emptyRequestFor(const MachRight& port, const Row& row)
{
    return Routine<void()>(row.identifier() - RoutineFrame::firstIdentifier)(port).status;
}

/// The rows of an interface that the end answers, and that it doesn't, against what they say.
struct Disagreements {
    std::string sentButUnanswered;
    std::string answeredButUnserved;

    template <class Row>
    void check(std::string_view name, const Row& row, bool answered)
    {
        if (row.isServed() && !answered)
            (sentButUnanswered += name) += ' ';
        if (!row.isServed() && answered)
            (answeredButUnserved += name) += ' ';
    }
};

/// Hands each request that arrives to `serve`, as the end's own listener would.
bool answers(const std::function<void(MachMessage&)>& serve, const auto& row)
{
    auto inbox = MachPort::allocate();
    auto asked = std::async(std::launch::async, [&] { return emptyRequestFor(inbox.right, row); });
    MachMessage request;
    EXPECT_EQ(inbox.port.receive(request), noErr);
    serve(request);
    return asked.get() != errUnknownRoutine;
}

// The interfaces by which frames and the classic bar's redrawing cross, served by the server's image sender and by
// the client's image receiver and classic controller views.
TEST(ServedRows, EachEndOfTheImageAndControllerInterfacesAnswersExactlyItsServedRows)
{
    Disagreements sender;
    auto imageSender = ImageSender::create([] { });
    auto [senderPort, context] = imageSender->portAndContext();
#define LV_CHECK_SENDER(name, ...)                                                                                     \
    sender.check(#name, LVMachPortImageSender::name,                                                                   \
        emptyRequestFor(senderPort, LVMachPortImageSender::name) != errUnknownRoutine);
    LV_IMAGE_SENDER_ROUTINES(LV_CHECK_SENDER)
    EXPECT_EQ(sender.sentButUnanswered, "");
    EXPECT_EQ(sender.answeredButUnserved, "");

    Disagreements client;
    RemoteImageReceiver receiver(nullptr);
    auto serveFrames = [&](MachMessage& request) { receiver.serve(request); };
#define LV_CHECK_RECEIVER(name, ...)                                                                                   \
    client.check(#name, LVMachPortImageReceiver::name, answers(serveFrames, LVMachPortImageReceiver::name));
#define LV_CHECK_TASK(name, ...)                                                                                       \
    client.check(#name, LVMachPortImageTask::name, answers(serveFrames, LVMachPortImageTask::name));
#define LV_CHECK_CONTROLLER(name, ...)                                                                                 \
    client.check(#name, LVClassicMovieControllerViewCallback::name,                                                    \
        answers(&LVClassicMovieControllerView::serveCallback, LVClassicMovieControllerViewCallback::name));
    LV_IMAGE_RECEIVER_ROUTINES(LV_CHECK_RECEIVER)
    LV_IMAGE_TASK_ROUTINES(LV_CHECK_TASK)
    LV_CONTROLLER_CALLBACK_ROUTINES(LV_CHECK_CONTROLLER)
    EXPECT_EQ(client.sentButUnanswered, "");
    EXPECT_EQ(client.answeredButUnserved, "");
}

} // namespace
} // namespace lumavex::test
