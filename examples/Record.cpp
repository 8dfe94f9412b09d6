// Records the screen, a camera and a microphone into a movie file, in H.264 and AAC.

#include "Program.h"
#include <lumavex/platform/window/WindowServer.h>

#include <variant>

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-record",
    .usage = "usage: lumavex-record --list\n"
             "       lumavex-record [--screen] [--video ID] [--audio ID] [--preview] [--seconds N] OUT\n",
    .purpose = "Records the screen, a camera and a microphone into a movie file, in H.264 and AAC. It records\n"
               "for the seconds asked, or else until Ctrl-C, and ends the file properly either way.",
    .arguments = {{"OUT", "the movie file to write: .mov, .mp4, .m4v, .m4a or .3gp"}},
    .options = {{"--list", "", "list the devices, an identifier, a name and media types a line"},
        {"--screen", "", "record the screen"}, {"--video", "ID", "record the camera with that identifier"},
        {"--audio", "ID", "record the microphone with that identifier"},
        {"--preview", "", "show what is recorded in a window"}, {"--seconds", "N", "stop after N seconds of media"}},
    .examples = "  lumavex-record --list\n  lumavex-record --screen --audio ID --seconds 10 screen.mov\n",
    .destination = "An existing OUT",
    .interruption = "Ctrl-C (SIGINT) or SIGTERM stops the recording and keeps the file, as the end of the time\n"
                    "asked for does, with status 0.\n",
};

struct Options {
    bool list = false;
    bool screen = false;
    bool preview = false;
    std::string video;
    std::string audio;
    std::optional<double> seconds;
    std::string output;
};

/// The options, or the status to end with once a mistake has been named.
std::variant<Options, int> parse(example::CommandLine& command)
{
    Options options {.list = command.has("--list"),
        .screen = command.has("--screen"),
        .preview = command.has("--preview"),
        .video = command.value("--video").value_or(""),
        .audio = command.value("--audio").value_or(""),
        .seconds = {},
        .output = {}};
    if (options.list)
        return command.operands.empty() ? std::variant<Options, int>(options) : command.failWithUsage();
    if (auto text = command.value("--seconds")) {
        auto time = example::timeFromText(*text);
        double seconds = 0;
        if (!time || !LVGetTimeInterval(&seconds, *time) || !(seconds > 0))
            return command.fail("--seconds " + *text + ": not a number of seconds above 0");
        options.seconds = seconds;
    }
    if (command.operands.size() != 1)
        return command.failWithUsage();
    options.output = command.operands[0];
    if (!options.screen && options.video.empty() && options.audio.empty())
        return command.fail("nothing to record: give --screen, --video ID or --audio ID");
    if (auto refused = example::refusedDestination(options.output, example::movieExtensions))
        return *(command.status = refused);
    if (options.screen && !WindowServer::shared()->showsWindows())
        return command.fail("no display to record: --screen needs a desktop");
    return options;
}

void list()
{
    auto devices = LVCaptureDevice::inputDevices();
    if (devices.empty())
        std::cerr << "no camera or microphone found; --screen records the screen without one\n";
    for (auto& device : devices) {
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

/// Where a recording goes. A new file is written where it is to stand, in fragments, so that one cut
/// short by a crash still opens. A file that is there already is replaced as the library replaces any
/// file: the recording has no name until it is complete and takes the old one's place only then, so that
/// whatever ends the program before, the old file stays as it was.
class Destination {
public:
    explicit Destination(std::string path)
        : _path(std::move(path))
    {
        if (struct stat status {}; lstat(_path.c_str(), &status) == 0)
            _replacing = ReplacingFile::create(_path, &_error);
    }

    /// When the file can't be written, says why in one line.
    [[nodiscard]] bool isReady() const
    {
        if (_error)
            std::cerr << example::failureOf(_path, *_error) << '\n';
        return !_error;
    }
    [[nodiscard]] std::string written() const { return _replacing ? _replacing->reopenablePath() : _path; }
    [[nodiscard]] bool replaces() const { return _replacing != nullptr; }

    /// Puts the complete recording in place. When it can't, says why in one line.
    bool complete()
    {
        std::shared_ptr<ZKError> error;
        if (!_replacing || _replacing->commit(&error))
            return true;
        std::cerr << example::failureOf(_path, *error) << '\n';
        return false;
    }

    /// The error, told of the file that the user named: the recording may have gone to one without a name.
    [[nodiscard]] std::shared_ptr<ZKError> told(const ZKError& error) const
    {
        if (error.domain() != LumavexErrorDomain)
            return ZKError::errorWithDomain(error.domain(), error.code(), error.userInfo());
        Dictionary userInfo = error.userInfo();
        for (auto key : {ZKLocalizedDescriptionKey, ZKLocalizedRecoverySuggestionErrorKey, ZKFilePathErrorKey})
            userInfo.remove(key);
        userInfo.set(ZKURLErrorKey, ZKURL::fileURLWithPath(_path));
        return lv_localizedErrorWithDomain(error.domain(), error.code(), userInfo);
    }

private:
    const std::string _path;
    std::unique_ptr<ReplacingFile> _replacing;
    std::shared_ptr<ZKError> _error;
};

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
    if (options.seconds)
        output->setMaximumRecordedDuration(LVMakeTimeWithTimeInterval(*options.seconds));
    // Ctrl-C, or SIGTERM as a logout or a service's stop sends it, ends the recording as its time does.
    example::Interruption interruption;
    Destination file(options.output);
    if (!file.isReady())
        return 1;
    session->startRunning();
    output->recordToOutputFileURL(ZKURL::fileURLWithPath(file.written()));
    auto loop = ZKRunLoop::currentRunLoop();
    auto isDone = [&] { return interruption.happened() || finished; };
    // The loop sleeps while nothing comes for it, so it looks at the signal often.
    for (std::string shown; !isDone(); loop->runUntil(isDone, 0.05)) {
        if (std::string now = example::secondsText(output->recordedDuration());
            example::showsProgress() && now != shown)
            std::cerr << "\rrecording: " << (shown = now).substr(0, now.size() - 2) << " s" << std::flush;
    }
    if (example::showsProgress())
        std::cerr << "\r\033[K" << std::flush;
    // Ending the file from the writer's side keeps every buffer that was captured until now.
    if (!finished) {
        output->recordToOutputFileURL(std::nullopt);
        loop->runUntil([&] { return finished; }, 30);
    }
    session->stopRunning();
    if (failure) {
        std::cerr << example::failureOf(options.output, *file.told(*failure)) << '\n';
        return 1;
    }
    if (!finished) {
        std::cerr << options.output << ": the recording did not finish\n";
        return 1;
    }
    // The file is whole, but it may have ended before its time, at another limit, a full disk or a change
    // of device: short of what was asked, it doesn't take the place of a file that was there.
    if (ending && ending->code() != LVErrorMaximumDurationReached) {
        std::cerr << example::failureOf(options.output, *file.told(*ending))
                  << (file.replaces() ? " It stays as it was." : " It holds what was recorded until then.") << '\n';
        return 1;
    }
    return file.complete() ? 0 : 1;
}

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    auto parsed = parse(command);
    if (auto* status = std::get_if<int>(&parsed))
        return *status;
    auto& options = std::get<Options>(parsed);
    if (options.list) {
        list();
        return 0;
    }
    return record(options);
}
