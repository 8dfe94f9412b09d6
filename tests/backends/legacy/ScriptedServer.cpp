// The real frame of the server around toy movies, whose routines do what the tests of the link need.

#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/ZKThread.h>
#include <services/server/ImageSender.h>
#include <services/server/Server.h>
#include <tests/support/Frames.h>

#include <csignal>
#include <unistd.h>

using namespace lumavex;

namespace {

struct ToyTrack : ServerObject { };

struct ToyMovie : ServerObject {
    [[nodiscard]] float rate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    std::shared_ptr<ToyTrack> track = std::make_shared<ToyTrack>();
    std::shared_ptr<ImageSender> images;
    PXPixelBufferPool pool {PXPixelBufferPool::Memory::Shared};

private:
    float _rate = 0;
};

void bindObjects(Server& server)
{
    Dispatcher& dispatcher = server.dispatcher();
    dispatcher.on(routine::initWithError, [] { return std::tuple(nullptr, std::make_shared<ToyMovie>()); });
    dispatcher.on(routine::initWithAttributes, [](const Dictionary& attributes) {
        return std::tuple(ZKError::errorWithStatus(errFileNotFound, attributes["name"].stringValue()), 0);
    });
    dispatcher.property(selector::rate, &ToyMovie::rate, &ToyMovie::setRate);
    dispatcher.get(selector::displayName, [](ToyMovie&) { return "movie"; });
    dispatcher.get(selector::displayName, [](ToyTrack&) { return "track"; });
    dispatcher.get(selector::transportPort, [&server](ServerItself) { return server.objects().size(); });
    dispatcher.on(
        routine::tracksOfMediaType, [](ToyMovie& movie, const std::string&) { return std::vector {movie.track}; });
    dispatcher.on(routine::removeChapters, [](ToyMovie&) -> bool { throw RoutineFailure {errUnsupported}; });
    dispatcher.on(routine::updateMovieFile, [](ToyMovie&) { return raise(SIGKILL); });
    dispatcher.on(routine::autoplay, [](ToyMovie&) {
        ZKThread::setCurrentName("asleep");
        sleep(1000);
    });
    dispatcher.set(selector::currentTime, [&server](ToyMovie& movie, LVTime time) {
        server.postNotification(movie, "time", {{LVMovieCurrentTimeAttribute, time}});
    });
}

/// `executeCommand` asks the question of the given type; `nudge` does so without being waited for.
void bindQuestions(Server& server)
{
    auto ask = [&server](ToyMovie& movie, DelegateQuestionType type) {
        DelegateAnswer answer = server.askDelegate(movie,
            {.type = type,
                .attributes {{"key", 1}},
                .operation = "save",
                .phase = 1,
                .percent = 0.5,
                .url = ZKURL::fileURLWithPath("/link")});
        server.postNotification(movie, "answer", {{"value", answer.value}, {"wasCalled", answer.wasCalled}});
        return answer.value;
    };
    server.dispatcher().on(routine::executeCommand, ask);
    server.dispatcher().on(routine::nudge, ask);
}

void bindFrames(Dispatcher& dispatcher)
{
    dispatcher.on(routine::imageSenderPortAndContext, [](ToyMovie& movie) {
        movie.images = ImageSender::create([] { });
        return movie.images->portAndContext();
    });
    // Frame n is due at host time n. Even ones are in shared memory from the start.
    dispatcher.on(routine::step, [](ToyMovie& movie, int number) {
        auto frame = test::barCodeFrame(number, kPXPixelFormatType_420YpCbCr8Planar);
        if (number % 2 == 0) {
            auto shared = movie.pool.createPixelBuffer(frame->width(), frame->height(), kPXPixelFormatType_32BGRA);
            PixelTransfer().transfer(*frame, *shared);
            frame = shared;
        }
        PictureTraits traits = frame->traits();
        traits.pixelAspectRatio = {4, 3};
        frame->setTraits(traits);
        frame->setAttachment("number", number);
        movie.images->setImageBuffer(frame, number);
    });
    dispatcher.on(routine::stop, [](ToyMovie& movie) { movie.images->flushImageBuffersAfterHostTime(0); });
    // A still of the size that the attributes ask for, whatever its bytes can hold.
    dispatcher.on(routine::frameImageAtTimeWithAttributes, [](ToyMovie&, LVTime, const Dictionary& asked) {
        std::vector<std::uint8_t> pixels(asked["bytes"].integerValue(), 0xFF);
        return wire::FrameImage(Data::copying(pixels.data(), pixels.size()), nullptr, asked["width"].intValue(),
            asked["height"].intValue(), asked["bytesPerRow"].intValue());
    });
}

} // namespace

int main()
{
    Server server;
    bindObjects(server);
    bindQuestions(server);
    bindFrames(server.dispatcher());
    return server.run();
}
