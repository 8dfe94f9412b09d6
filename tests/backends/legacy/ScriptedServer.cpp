// The real frame of the server around toy movies, whose routines do what the tests of the link need.

#include <lumavex/core/LVMetadataKeys.h>
#include <lumavex/movie/LVMetadataItem.h>
#include <lumavex/movie/LVMovieConstants.h>
#include <lumavex/platform/base/ByteWriter.h>
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/base/ZKThread.h>
#include <lumavex/platform/media/AudioFormat.h>
#include <services/server/ImageSender.h>
#include <services/server/Server.h>
#include <tests/support/Frames.h>
#include <tests/support/Require.h>

#include <csignal>
#include <unistd.h>

using namespace lumavex;

namespace {

/// What has been invalidated, in order, by name.
std::string invalidated;

// Each object notes its own end in the shared log: the name and a space, so an unnamed one leaves
// just the space. Tests read that log through nodeComments to see what was invalidated and in what
// order.
struct Named : ServerObject {
    explicit Named(std::string name, int index = 0)
        : name(std::move(name))
        , index(index)
    {
    }
    void invalidate() override { invalidated += name + " "; }

    std::string name;
    int index;
};

struct ToyHotspot : Named {
    using Named::Named;
    bool isEnabled = true;
};

struct ToyNode : Named {
    using Named::Named;
    std::vector<std::shared_ptr<ToyHotspot>> hotspots;
};

struct ToyStream : Named {
    ToyStream(int index, std::uint32_t depth)
        : Named("stream", index)
        , depth(depth)
    {
    }
    std::uint32_t depth;
};

// Null for an index past the end, which the handlers for nodes, hotspots and streams pass on as
// their answer.
template <class T>
std::shared_ptr<T> at(const std::vector<std::shared_ptr<T>>& list, std::size_t index)
{
    return index < list.size() ? list[index] : nullptr;
}

struct ToyTrack : ServerObject {
    /// At indexes 1 and 2.
    std::vector<std::shared_ptr<ToyStream>> streams {
        std::make_shared<ToyStream>(1, 40), std::make_shared<ToyStream>(2, 32)};
};

// The rate doubles as a switch: the handlers in bindRecords give fitting records at 0 and
// ill-fitting or overlong ones at 1, so a test changes the server's behaviour with an ordinary
// setRate.
struct ToyMovie : ServerObject {
    [[nodiscard]] float rate() const { return _rate; }
    void setRate(float rate) { _rate = rate; }

    std::shared_ptr<ToyTrack> track = std::make_shared<ToyTrack>();
    /// One named, with two hotspots, and one not.
    std::vector<std::shared_ptr<ToyNode>> nodes = [] {
        auto hall = std::make_shared<ToyNode>("hall", 0);
        hall->hotspots = {std::make_shared<ToyHotspot>("door", 0), std::make_shared<ToyHotspot>("window", 1)};
        return std::vector {hall, std::make_shared<ToyNode>("", 1)};
    }();
    // Empty until imageSenderPortAndContext is served, which has to come before step and stop, as
    // both go straight through this pointer.
    std::shared_ptr<ImageSender> images;
    PXPixelBufferPool pool {PXPixelBufferPool::Memory::Shared};

private:
    float _rate = 0;
};

/// Set by an open of "the next new movie dies".
bool diesAtTheNextNewMovie = false;

void bindObjects(Server& server)
{
    Dispatcher& dispatcher = server.dispatcher();
    // SIGKILL can't be caught, so the process goes without a reply and the client finds its server
    // gone in the middle of the call.
    dispatcher.on(routine::initWithError, [] {
        if (diesAtTheNextNewMovie)
            raise(SIGKILL);
        return std::tuple(nullptr, std::make_shared<ToyMovie>());
    });
    // An open of "dies" ends the server before it answers.
    dispatcher.on(routine::initWithAttributes, [](const Dictionary& attributes) {
        if (attributes["name"].stringValue() == "dies")
            raise(SIGKILL);
        // Assigned at each open that gets here, so an open of another name takes the order back.
        // The open itself fails with errFileNotFound either way; it is the next initWithError that
        // dies.
        diesAtTheNextNewMovie = attributes["name"].stringValue() == "the next new movie dies";
        return std::tuple(ZKError::errorWithStatus(errFileNotFound, attributes["name"].stringValue()), 0);
    });
    // So does a reference to a file named so, the first thing that opening a file asks for; any other gets none.
    dispatcher.on(routine::initWithReferenceToFile, [](const std::string& path) {
        if (path.ends_with("/dies"))
            raise(SIGKILL);
        return wire::Proxy(0);
    });
    dispatcher.property(selector::rate, &ToyMovie::rate, &ToyMovie::setRate);
    // Movie and track share this selector; the handler's parameter type decides which objects it
    // answers for.
    dispatcher.get(selector::displayName, [](ToyMovie&) { return "movie"; });
    dispatcher.get(selector::displayName, [](ToyTrack&) { return "track"; });
    // Counts the server's objects, so a test can tell whether releasing a proxy, or lending
    // frames, leaves any behind.
    dispatcher.get(selector::transportPort, [&server](ServerItself) { return server.objects().size(); });
    dispatcher.on(
        routine::tracksOfMediaType, [](ToyMovie& movie, const std::string&) { return std::vector {movie.track}; });
    // The return type is spelled out because a body that only throws would be deduced as void, and
    // the handler would lose its bool.
    dispatcher.on(routine::removeChapters, [](ToyMovie&) -> bool { throw Errstat {errUnsupported}; });
    dispatcher.on(routine::updateMovieFile, [](ToyMovie&) { return raise(SIGKILL); });
    // A save ends the server before it answers, once it has put a file named "placed" in place.
    dispatcher.on(routine::writeToFileWithError, [](ToyMovie&, const std::string& path, const Dictionary&) {
        // The file is written before the kill, so the client loses the server although its movie
        // is in place. With any other name nothing is written, and the same loss means a failed
        // save.
        if (path.ends_with("/placed.mov"))
            std::ignore = writeFile(path, Data::copying(std::string_view("new")));
        raise(SIGKILL);
        return std::tuple(nullptr, false);
    });
    // The thread takes its name before it sleeps, so the name shows that the request is being
    // served and not still on its way.
    dispatcher.on(routine::autoplay, [](ToyMovie&) {
        ZKThread::setCurrentName("asleep");
        sleep(1000);
    });
    // Stores nothing: the time goes back in a notification, which shows the client what arrived.
    dispatcher.set(selector::currentTime, [&server](ToyMovie& movie, LVTime time) {
        server.postNotification(movie, "time", {{LVMovieCurrentTimeAttribute, time}});
    });
}

/// Nodes, hotspots and streams, whose values are their names, indexes and depths.
void bindPanoramas(Dispatcher& dispatcher)
{
    dispatcher.on(routine::nodeCount, [](ToyMovie& movie) { return std::uint32_t(movie.nodes.size()); });
    dispatcher.on(routine::nodeAtIndex, [](ToyMovie& movie, std::uint32_t index) { return at(movie.nodes, index); });
    dispatcher.on(routine::currentNode, [](ToyMovie& movie) { return movie.nodes.front(); });
    dispatcher.on(routine::hotspotAtIndex, [](ToyNode& node, std::uint32_t index) { return at(node.hotspots, index); });
    // Index 1 is the first stream, of depth 40, and 2 the second, of 32; 0 and 3 get null.
    dispatcher.on(routine::streamAtIndex,
        [](ToyTrack& track, std::uint32_t index) { return index == 0 ? nullptr : at(track.streams, index - 1); });
    dispatcher.get(selector::nodeName, [](ToyNode& node) { return node.name; });
    dispatcher.get(selector::nodeUniqueID, [](ToyNode& node) { return 100 + node.index; });
    dispatcher.get(selector::hotspotCount, [](ToyNode& node) { return node.hotspots.size(); });
    dispatcher.get(selector::hotspotName, [](ToyHotspot& hotspot) { return hotspot.name; });
    dispatcher.get(selector::hotspotType, [](ToyHotspot&) { return "link"; });
    dispatcher.get(selector::hotspotIndex, [](ToyHotspot& hotspot) { return hotspot.index; });
    dispatcher.property(
        selector::enabled, [](ToyHotspot& hotspot) { return hotspot.isEnabled; },
        [](ToyHotspot& hotspot, bool flag) { hotspot.isEnabled = flag; });
    // Goes into the same log as the invalidations, so the text shows which came first.
    dispatcher.on(
        routine::triggerHotspot, [](ToyHotspot& hotspot) { invalidated += "triggered " + hotspot.name + " "; });
    dispatcher.get(selector::depth, [](ToyStream& stream) { return stream.depth; });
    dispatcher.get(selector::streamIndex, [](ToyStream& stream) { return stream.index; });
    dispatcher.get(selector::averageFrameRate, [](ToyStream&) { return std::uint32_t(0x1E8000); });
    dispatcher.get(selector::audioSampleRate, [](ToyStream&) { return 48000.0f; });
    // What the server has seen of them, for the tests to ask.
    dispatcher.get(selector::nodeComments, [](ServerItself) { return invalidated; });
}

/// Counts, then floats: 0.5 for each that the counts make.
Data levelRecord(std::initializer_list<std::uint32_t> counts)
{
    ByteWriter record;
    // Starts at 1 for the product: counts 2 and 3 give 8 bytes of counts, then 6 floats in 24
    // bytes, all in the machine's own byte order.
    std::uint32_t total = 1;
    for (std::uint32_t count : counts) {
        record.bytes({reinterpret_cast<const std::uint8_t*>(&count), sizeof count});
        total *= count;
    }
    for (std::uint32_t index = 0; index < total; ++index) {
        float level = 0.5;
        record.bytes({reinterpret_cast<const std::uint8_t*>(&level), sizeof level});
    }
    return record.take();
}

/// Records that answer more than was asked, or less than they say, while the movie's rate is 1.
void bindRecords(Dispatcher& dispatcher)
{
    // At rate 1 a request for 2 channels is answered with 3, each with its float, so the record
    // agrees with itself and is wrong only for the caller.
    dispatcher.on(routine::powerLevelsOnMix, [](ToyMovie& movie, std::uint32_t channels, std::uint32_t) {
        return levelRecord({channels + std::uint32_t(movie.rate())});
    });
    dispatcher.on(routine::eqBandLevels, [](ToyMovie& movie, std::uint32_t channels, std::uint32_t bands) {
        return levelRecord({channels, bands + std::uint32_t(movie.rate())});
    });
    dispatcher.on(routine::audioChannelLayout, [](ToyMovie& movie) {
        AudioChannelLayout layout {.mChannelDescriptions = {{1}, {2}}};
        Data bytes = layout.bytes();
        // One byte short at any rate but 0, so the last description is cut off.
        return movie.rate() == 0 ? bytes : bytes.slice(0, bytes.size() - 1);
    });
    dispatcher.on(routine::metadataForFormat, [](ToyMovie& movie, const std::string&) {
        std::string text = "Cam";
        if (movie.rate() != 0) {
            // Each é is two bytes in UTF-8, so the text stops at 70,000 bytes, more than a length
            // of two bytes can state.
            for (text.clear(); text.size() < 70'000;)
                text += "é";
        }
        // Comes first, so that taking the first item instead of the one with the right key gives
        // the wrong text.
        auto other = std::make_shared<LVMutableMetadataItem>();
        other->setKey("org.lumavex.metadata.model");
        other->setValue("Not this");
        auto make = std::make_shared<LVMutableMetadataItem>();
        make->setKey(LVMetadataKestraneMetadataKeyMake);
        make->setValue(text);
        return Array {Value(other->copy()), Value(make->copy())};
    });
}

/// `executeCommand` asks the question of the given type; `nudge` does so without being waited for.
void bindQuestions(Server& server)
{
    auto ask = [&server](ToyMovie& movie, DelegateQuestionType type) {
        // The reply to executeCommand depends on this answer, so the client must be able to answer
        // a question while it waits for the routine.
        DelegateAnswer answer = server.askDelegate(movie,
            {.type = type,
                .attributes {{"key", 1}},
                .operation = "save",
                .phase = 1,
                .percent = 0.5,
                .url = ZKURL::fileURLWithPath("/link")});
        // A nudge has no one waiting for its result, so this notification is how its answer gets
        // back.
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
            lumavex::test::require(PixelTransfer().transfer(*frame, *shared));
            frame = shared;
        }
        // From here on frame is the one to be sent, be it the drawing or its shared copy. Traits
        // and attachment are set after the exchange because the shared buffer is a new one.
        PictureTraits traits = frame->traits();
        traits.pixelAspectRatio = {4, 3};
        frame->setTraits(traits);
        frame->setAttachment("number", number);
        movie.images->setImageBuffer(frame, number);
    });
    dispatcher.on(routine::stop, [](ToyMovie& movie) { movie.images->flushImageBuffersAfterHostTime(0); });
    // A still of the size that the attributes ask for, whatever its bytes can hold.
    dispatcher.on(routine::frameImageAtTimeWithAttributes, [](ToyMovie&, LVTime, const Dictionary& asked) {
        // The byte count is taken apart from the width, height and row length, so a test can ask
        // for a still that contradicts itself.
        std::vector<std::uint8_t> pixels(asked["bytes"].integerValue(), 0xFF);
        return wire::FrameImage(Data::copying(pixels.data(), pixels.size()), nullptr, asked["width"].intValue(),
            asked["height"].intValue(), asked["bytesPerRow"].intValue());
    });
}

/// Draws into no window, but notes what it is told of one, with its figures in whole points.
void bindPenCanvases(Dispatcher& dispatcher)
{
    dispatcher.on(
        routine::setUsesPenCanvass, [](ToyMovie&, bool uses) { invalidated += uses ? "canvas " : "frames "; });
    dispatcher.on(routine::setCornersAndDisplayClipRgn,
        [](ToyMovie&, const Data& region, DWPoint a, DWPoint b, DWPoint c, DWPoint d) {
            invalidated += "corners";
            for (DWPoint corner : {a, b, c, d})
                invalidated += " " + std::to_string(int(corner.x)) + "," + std::to_string(int(corner.y));
            invalidated += " region";
            // Figures of four bytes, the highest first: 00 00 01 3A is 314. A remainder of fewer
            // than four bytes is left out.
            for (std::size_t offset = 0; offset + 4 <= region.size(); offset += 4) {
                const std::uint8_t* figure = region.data() + offset;
                invalidated += " "
                    + std::to_string(std::int32_t(figure[0] << 24 | figure[1] << 16 | figure[2] << 8 | figure[3]));
            }
            invalidated += " ";
        });
}

} // namespace

int main()
{
    // A local that outlives run, as the handlers that capture the server hold it by reference.
    // They are all bound before it starts to serve.
    Server server;
    bindObjects(server);
    bindQuestions(server);
    bindFrames(server.dispatcher());
    bindPanoramas(server.dispatcher());
    bindRecords(server.dispatcher());
    bindPenCanvases(server.dispatcher());
    return server.run();
}
