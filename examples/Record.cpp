// Records the screen, a camera and a microphone into a movie file, in H.264 and AAC.

#include <lumavex/lumavex.h>

#include <atomic>
#include <charconv>
#include <csignal>
#include <iostream>

using namespace lumavex;

namespace {

std::atomic<bool> interrupted = false;

constexpr std::string_view usage
    = "usage: lumavex-record --list\n"
      "       lumavex-record [--screen] [--video ID] [--audio ID] [--preview] --seconds N OUT\n";

struct Options {
    bool list = false;
    bool screen = false;
    bool preview = false;
    std::string video;
    std::string audio;
    double seconds = 0;
    std::string output;
};

std::optional<Options> parse(std::vector<std::string> arguments)
{
    Options options;
    bool hasSeconds = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        auto& word = arguments[i];
        auto value = [&]() -> std::optional<std::string> {
            return i + 1 < arguments.size() ? std::optional(arguments[++i]) : std::nullopt;
        };
        if (word == "--list") {
            options.list = true;
        } else if (word == "--screen") {
            options.screen = true;
        } else if (word == "--preview") {
            options.preview = true;
        } else if (word == "--video" || word == "--audio") {
            auto identifier = value();
            if (!identifier)
                return std::nullopt;
            (word == "--video" ? options.video : options.audio) = *identifier;
        } else if (word == "--seconds") {
            auto text = value();
            if (!text)
                return std::nullopt;
            auto [end, failure] = std::from_chars(text->data(), text->data() + text->size(), options.seconds);
            if (failure != std::errc() || end != text->data() + text->size() || !(options.seconds > 0))
                return std::nullopt;
            hasSeconds = true;
        } else if (!word.starts_with("--") && options.output.empty()) {
            options.output = word;
        } else {
            return std::nullopt;
        }
    }
    if (options.list)
        return arguments.size() == 1 ? std::optional(options) : std::nullopt;
    bool hasSource = options.screen || !options.video.empty() || !options.audio.empty();
    if (!hasSeconds || options.output.empty() || !hasSource)
        return std::nullopt;
    return options;
}

void list()
{
    for (auto& device : LVCaptureDevice::inputDevices()) {
        std::cout << device->uniqueID() << '\t' << device->localizedDisplayName();
        for (auto mediaType : {LVMediaTypeVideo, LVMediaTypeSound, LVMediaTypeMuxed})
            if (device->hasMediaType(mediaType))
                std::cout << '\t' << mediaType;
        std::cout << '\n';
    }
}

std::shared_ptr<LVCaptureInput> deviceInput(const std::string& identifier)
{
    auto device = LVCaptureDevice::deviceWithUniqueID(identifier);
    if (!device) {
        std::cerr << identifier << ": no such device (lumavex-record --list shows them)\n";
        return nullptr;
    }
    std::shared_ptr<ZKError> error;
    if (!device->open(&error)) {
        std::cerr << identifier << ": " << error->localizedDescription() << '\n';
        return nullptr;
    }
    return LVCaptureDeviceInput::deviceInputWithDevice(device);
}

/// A session with the inputs that the options name, and nothing when one of them can't be had.
std::shared_ptr<LVCaptureSession> sessionWithInputs(const Options& options)
{
    auto session = LVCaptureSession::session();
    std::vector<std::shared_ptr<LVCaptureInput>> inputs;
    if (options.screen) {
        // A screen input starts at the application's floor, 15 pictures a second unless its settings
        // say otherwise; a recording of the screen asks for 30.
        auto screen = LVCaptureScreenInput::screenInput();
        screen->setMinimumFrameInterval(1.0 / 30);
        inputs.push_back(screen);
    }
    for (auto& identifier : {options.video, options.audio})
        if (!identifier.empty()) {
            auto input = deviceInput(identifier);
            if (!input)
                return nullptr;
            inputs.push_back(input);
        }
    for (auto& input : inputs)
        session->addInput(input);
    return session;
}

/// Writes H.264 and AAC.
std::shared_ptr<LVCaptureMovieFileOutput> addMovieFileOutput(LVCaptureSession& session)
{
    auto output = std::make_shared<LVCaptureMovieFileOutput>();
    session.addOutput(output);
    for (auto& connection : output->connections()) {
        auto preset = connection->mediaType() == LVMediaTypeVideo ? "LVCompressionOptionsH264Video"
                                                                  : "LVCompressionOptionsAACAudio";
        output->setCompressionOptions(LVCompressionOptions::compressionOptionsWithIdentifier(preset), connection);
    }
    return output;
}

int record(const Options& options)
{
    auto session = sessionWithInputs(options);
    if (!session)
        return 1;
    auto output = addMovieFileOutput(*session);

    std::shared_ptr<ZKError> failure, ending;
    bool finished = false;
    auto delegate = std::make_shared<LVCaptureFileOutputDelegate>();
    delegate->didFinishRecording = [&](auto&, const ZKURL&, auto&, const std::shared_ptr<ZKError>& error) {
        finished = true;
        if (error && !error->userInfo()[LVErrorRecordingSuccesfullyFinishedKey].boolValue())
            failure = error;
        else
            ending = error;
    };
    output->setDelegate(delegate);
    auto errors = ZKNotificationCenter::defaultCenter().addObserver(
        LVCaptureSessionRuntimeErrorNotification, session, [&](const ZKNotification& notification) {
            failure = notification.userInfo[LVCaptureSessionErrorKey].object<ZKError>();
            finished = true;
        });

    std::shared_ptr<ZKWindow> window;
    std::shared_ptr<LVCaptureView> view;
    if (options.preview) {
        window = std::make_shared<ZKWindow>(DWRect(100, 100, 640, 360));
        view = std::make_shared<LVCaptureView>(DWRect(0, 0, 640, 360));
        view->setCaptureSession(session);
        window->setContentView(view);
        window->setTitle("lumavex-record");
        window->makeKeyAndOrderFront();
    }

    // The file ends itself at the length asked for, counted in the media it holds, however long
    // the devices take to start and however far behind the encoders run.
    output->setMaximumRecordedDuration(LVMakeTimeWithTimeInterval(options.seconds));
    std::signal(SIGINT, [](int) { interrupted = true; });
    session->startRunning();
    output->recordToOutputFileURL(ZKURL::fileURLWithPath(options.output));
    auto loop = ZKRunLoop::currentRunLoop();
    auto isDone = [&] { return interrupted || finished; };
    // The loop sleeps while nothing comes for it, so it looks at the signal often.
    while (!isDone())
        loop->runUntil(isDone, 0.05);
    // Ending the file from the writer's side keeps every buffer that was captured until now.
    if (!finished) {
        output->recordToOutputFileURL(std::nullopt);
        loop->runUntil([&] { return finished; }, 30);
    }
    session->stopRunning();
    if (failure) {
        std::cerr << options.output << ": " << failure->localizedDescription() << '\n';
        return 1;
    }
    if (!finished) {
        std::cerr << options.output << ": the recording did not finish\n";
        return 1;
    }
    // The file is whole, but it may have ended before its time, at another limit or a change of device.
    if (ending && ending->code() != LVErrorMaximumDurationReached)
        std::cerr << options.output << ": " << ending->localizedDescription() << '\n';
    return 0;
}

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::cout << usage;
        return 0;
    }
    auto options = parse(arguments);
    if (!options) {
        std::cerr << usage;
        return 2;
    }
    if (options->list) {
        list();
        return 0;
    }
    return record(*options);
}
