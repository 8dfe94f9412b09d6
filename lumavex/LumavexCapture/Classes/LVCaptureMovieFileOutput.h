#pragma once

#include <lumavex/LumavexCapture/Classes/LVCaptureFileOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureOperationDescriptorQueue.h>

#include <set>

namespace lumavex {

class FileWritingControlToken;
class ZKTimer;

/// Records one video connection and any number of sound connections into movie files.
///
/// Requests don't act at once: each is stamped with the time of the newest compressed frame and
/// applied by the file writer's callback to the first buffer at or after that time, so that a
/// switch from one file to the next loses and repeats no buffer. A request made from a delegate
/// call applies to the buffer in hand. The delegate hears of every recording that was asked for,
/// with exactly one will-finish and one did-finish, whatever ends it.
class LVCaptureMovieFileOutput final : public LVCaptureFileOutput {
public:
    using Descriptor = LVCaptureFileOutputRecordingOperationDescriptor;

    LVCaptureMovieFileOutput();
    ~LVCaptureMovieFileOutput() override;

    /// Raises ZKInvalidArgumentException for a URL that isn't a file's.
    void recordToOutputFileURL(const std::optional<ZKURL>& url, std::uint64_t bufferDestination) override;
    using LVCaptureFileOutput::recordToOutputFileURL;
    void pauseRecording() override { setPaused(true); }
    void resumeRecording() override { setPaused(false); }
    /// The newest request, which the file being written may not have reached yet. Observable, and
    /// changed on the main thread.
    [[nodiscard]] std::optional<ZKURL> outputFileURL() const override;
    [[nodiscard]] bool isRecordingPaused() const override;
    /// Of the file being written.
    [[nodiscard]] LVTime recordedDuration() const override;
    [[nodiscard]] std::uint64_t recordedFileSize() const override;

    void setCompressionOptions(const std::shared_ptr<LVCompressionOptions>& options,
        const std::shared_ptr<LVCaptureConnection>& connection) override;
    void setMaximumVideoSize(DWSize size) override;
    void setMinimumVideoFrameInterval(double seconds) override;

    // The output's side of the session.

    [[nodiscard]] std::vector<std::string> connectionMediaTypes() const override;
    /// At most one video connection.
    [[nodiscard]] bool canAddConnectionForMediaType(std::string_view mediaType) const override;
    [[nodiscard]] std::vector<std::shared_ptr<LVCaptureConnection>> connections() override;
    std::shared_ptr<LVCaptureConnection> addConnection(
        std::shared_ptr<LVCaptureConnection> connection, std::shared_ptr<ZKError>* error) override;
    void removeConnection(const std::shared_ptr<LVCaptureConnection>& connection) override;
    bool addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session, std::shared_ptr<ZKError>* error) override;
    void removeOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph,
        LVCaptureSession& session) override;
    [[nodiscard]] GraphNode connectionGraphNodeForConnection(const LVCaptureConnection& connection) override;
    bool getAudioMixerNode(GraphNode* node, std::uint32_t* element, const LVCaptureConnection& connection) override;
    [[nodiscard]] LVVideoDecompressionRequirement videoDecompressionRequirementForConnection(
        const LVCaptureConnection& connection) override;
    [[nodiscard]] std::optional<Dictionary> videoDecompressionAttributesForVideoConnection(
        const LVCaptureConnection& connection) override;
    void graphWillStartForSession(LVCaptureSession& session) override;
    void graphWillStopForSession(LVCaptureSession& session, const std::shared_ptr<ZKError>& error) override;

    [[nodiscard]] const KeyTable& keyTable() const override;

private:
    using Connection = std::shared_ptr<LVCaptureConnection>;
    using Connections = std::vector<Connection>;
    struct Units {
        GraphNode compressor = 0;
        std::optional<GraphNode> mixer;
        std::optional<GraphNode> decompressor;
        std::optional<GraphNode> governor;
        std::vector<Subscription> observations;
    };
    enum class Decision { Continue, Pause, Stop };
    /// What a buffer's state asks of the open file.
    struct Condition {
        enum class Kind { Continue, ShouldChange, MustChange, Stop };
        Kind kind = Kind::Continue;
        std::shared_ptr<ZKError> error;
        std::uint32_t stopFlags = 0;
    };

    // The units (LVCaptureMovieFileOutputUnits.cpp).
    [[nodiscard]] std::uint32_t fileWriterElementForConnection(const LVCaptureConnection& connection) const;
    Errstat addUnits(const Connection& connection, CaptureGraph& graph);
    Errstat addFileWriterInput(const Connection& connection, CaptureGraph& graph);
    Errstat addCompressor(const Connection& connection, CaptureGraph& graph, Units& units);
    Errstat addDecompressorAndGovernor(CaptureGraph& graph, Units& units);
    Errstat addMixer(CaptureGraph& graph, Units& units);
    void observeFormats(const Connection& connection, Units& units);
    void updateVideoDecompressor(const Connection& connection);
    void updateFrameRateGovernor(const Connection& connection);
    void updateCompressors(const Connection& connection);
    void tellSession(const Connection& connection, bool requirementChanged);

    // Recording (LVCaptureMovieFileOutput.cpp).
    void setPaused(bool paused);
    void refreshRecordingState();
    void controlFileWriting(const Connection& connection, FileWritingControlToken& token);
    void noteDataArrival(const Connection& connection, bool hasData);
    void handToDelegate(const Connection& connection, const TLSampleBuffer& buffer, std::uint32_t flags);
    void resumeIfForcedToPause(FileWritingControlToken& token, bool writing);
    /// Carries out a request for another file, or for none.
    void switchFiles(FileWritingControlToken& token, const std::shared_ptr<Descriptor>& request,
        const std::shared_ptr<Descriptor>& running, const Condition& condition);
    void applyPauseRequest(FileWritingControlToken& token, const LVCaptureFileOutputPauseOperationDescriptor& pause,
        const std::shared_ptr<Descriptor>& running, const Condition& condition, bool writing);
    [[nodiscard]] Condition evaluateConditions(
        FileWritingControlToken& token, std::uint32_t flags, const std::shared_ptr<Descriptor>& running);
    [[nodiscard]] Decision decide(const Condition& condition, std::uint32_t flags, const std::optional<ZKURL>& url);
    void startFileWriting(FileWritingControlToken& token, const std::shared_ptr<Descriptor>& descriptor);
    void stopFileWriting(FileWritingControlToken& token, const std::shared_ptr<Descriptor>& descriptor,
        std::uint32_t stopFlags, const std::shared_ptr<ZKError>& error);
    void forciblyStopFileWriting();
    void finishWithoutFile(const std::shared_ptr<Descriptor>& descriptor, const std::shared_ptr<ZKError>& error);
    void filesCompleted(const std::shared_ptr<Descriptor>& descriptor, const std::vector<std::string>& paths,
        const std::vector<Errstat>& statuses);
    void operationFailed(const std::shared_ptr<Descriptor>& descriptor);
    void startWatchdog();
    void cancelWatchdog();
    void watchdogFired();
    void handleCanceledOperations(const LVCaptureOperationDescriptorQueue::Descriptors& cancelled);
    void cancelAllOperations();
    void compressorDidRender(const Connection& connection, const TLSampleBuffer& buffer);
    [[nodiscard]] TLTime syncTime() const;
    [[nodiscard]] std::shared_ptr<Descriptor> runningDescriptor() const;
    bool removeRunningDescriptor(const std::shared_ptr<Descriptor>& descriptor);
    [[nodiscard]] std::shared_ptr<ZKError> stopError() const;
    void setStopError(const std::shared_ptr<ZKError>& error);
    /// The newest request for a file, queued or running.
    [[nodiscard]] std::shared_ptr<Descriptor> newestRecordingRequest() const;
    /// Calls a delegate member, keeping the delegate alive and its exceptions in.
    template <class Member, class... Arguments>
    bool tell(Member member, Arguments&&... arguments);

    // Kept on the thread that builds the graph.
    Connections _connections;
    std::map<Connection, Units> _units;
    std::optional<GraphNode> _fileWriter;
    CaptureGraph* _fileWriterGraph = nullptr;
    std::uint32_t _activeConnectionCount = 0;
    /// Set and fired on the main thread.
    std::shared_ptr<ZKTimer> _watchdog;

    /// Guards `_queue`.
    mutable std::mutex _queueMutex;
    LVCaptureOperationDescriptorQueue _queue;
    /// Guards every field below it, which the writer's thread and the application's share.
    mutable std::mutex _mutex;
    std::shared_ptr<Descriptor> _running;
    std::shared_ptr<ZKError> _stopError;
    TLTime _syncTime = kTLTimeNegativeInfinity;
    std::weak_ptr<LVCaptureConnection> _syncTimeConnection;
    LVTime _timeWritten = LVZeroTime;
    std::uint64_t _sizeWritten = 0;
    bool _wasForcedToPause = false;
    std::set<Connection> _activeConnections;
    std::optional<std::set<Connection>> _noDataConnections;
    bool _callbackRanSinceLastCheck = false;
    bool _callbackTimedOut = false;
    std::optional<ZKURL> _visibleURL;
    bool _visiblePaused = false;
};

} // namespace lumavex
