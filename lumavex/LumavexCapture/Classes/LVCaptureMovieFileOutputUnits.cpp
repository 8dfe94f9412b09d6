// The units that a movie file output adds to a session's graph, and how its settings reach them.

#include <lumavex/LumavexCapture/Classes/CaptureOutputSupport.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureMovieFileOutput.h>
#include <lumavex/LumavexCapture/Classes/LVCaptureSession.h>
#include <lumavex/core/LVAudioCompressionOptions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVMediaTypes.h>
#include <lumavex/core/LVResolvedDecompressionOptions.h>
#include <lumavex/core/LVVideoCompressionOptions.h>
#include <lumavex/platform/base/ZKException.h>
#include <lumavex/platform/base/ZKNotificationCenter.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/media/PXPixelBuffer.h>

#include <algorithm>
#include <cstring>

namespace lumavex {

namespace {

bool isVideo(const LVCaptureConnection& connection) { return connection.mediaType() == LVMediaTypeVideo; }

// Zero in both dimensions is how an unset maximum size is written, so 640 by 0 still counts as a
// limit.
bool isZero(DWSize size) { return size.width == 0 && size.height == 0; }

} // namespace

std::vector<std::string> LVCaptureMovieFileOutput::connectionMediaTypes() const
{
    return {std::string(LVMediaTypeVideo), std::string(LVMediaTypeSound)};
}

// Looking at the first entry is enough, because addConnection puts a video connection at the front
// and sound behind it. Sound is accepted without looking at the list.
bool LVCaptureMovieFileOutput::canAddConnectionForMediaType(std::string_view mediaType) const
{
    if (mediaType != LVMediaTypeVideo)
        return true;
    std::lock_guard lock(_mutex);
    return _connections.empty() || !isVideo(*_connections.front());
}

// The list is copied under the lock, so a caller can walk the result and call back into this
// output while the original changes.
std::vector<std::shared_ptr<LVCaptureConnection>> LVCaptureMovieFileOutput::connections()
{
    std::lock_guard lock(_mutex);
    return _connections;
}

// The video connection has to stay at index 0: canAddConnectionForMediaType and
// fileWriterElementForConnection both look only at the front to learn whether there is one. A
// second video connection isn't turned away here, so ask canAddConnectionForMediaType first.
std::shared_ptr<LVCaptureConnection> LVCaptureMovieFileOutput::addConnection(
    std::shared_ptr<LVCaptureConnection> connection, std::shared_ptr<ZKError>* error)
{
    if (error)
        error->reset();
    std::lock_guard lock(_mutex);
    if (isVideo(*connection))
        _connections.insert(_connections.begin(), connection);
    else
        _connections.push_back(connection);
    return connection;
}

void LVCaptureMovieFileOutput::removeConnection(const std::shared_ptr<LVCaptureConnection>& connection)
{
    std::lock_guard lock(_mutex);
    std::erase(_connections, connection);
    // The sync time was taken from this connection's buffers, so it goes back to its initial value
    // instead of outliving its source.
    if (_syncTimeConnection.lock() == connection) {
        _syncTimeConnection.reset();
        _syncTime = kTLTimeNegativeInfinity;
    }
}

// Element 0 of the writer is kept for video, whether or not there is any. With video, A and B in
// the list, A is at index 1 and gets 1, and B gets 2; with only A and B, A is at index 0 and the
// added 1 gives the same numbers. The number follows the list's present order, so it drops when an
// earlier sound connection is removed. This takes `_mutex`, so no caller may hold it.
std::uint32_t LVCaptureMovieFileOutput::fileWriterElementForConnection(const LVCaptureConnection& connection) const
{
    std::lock_guard lock(_mutex);
    if (_connections.empty() || isVideo(connection))
        return 0;
    auto position = std::ranges::find_if(_connections, [&](auto& c) { return c.get() == &connection; });
    return std::uint32_t(position - _connections.begin()) + (isVideo(*_connections.front()) ? 0 : 1);
}

// A failed build is undone here through the ordinary removal, which copes with a connection that
// got only some of its units. The caller then has nothing to clean up and can simply try again.
bool LVCaptureMovieFileOutput::addOutputUnitsForConnection(const std::shared_ptr<LVCaptureConnection>& connection,
    CaptureGraph& graph, LVCaptureSession& session, std::shared_ptr<ZKError>* error)
{
    if (connection->owner().get() != this)
        throw ZKException(ZKInternalInconsistencyException, "Connection owner is me");
    if (error)
        error->reset();
    if (auto status = addUnits(connection, graph)) {
        removeOutputUnitsForConnection(connection, graph, session);
        if (error)
            *error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        return false;
    }
    return true;
}

// Builds the chain from its end backwards, since each new unit is connected to the one after it.
// Video runs decompressor, governor, compressor, writer; sound runs mixer, converter, writer. The
// settings go in last, because the update methods look the units up in `_units` and do nothing for
// a unit that isn't there yet. Returns 0, or the first failing status with the partial units left
// for the caller to remove.
Errstat LVCaptureMovieFileOutput::addUnits(const Connection& connection, CaptureGraph& graph)
{
    {
        // The lock is held for this one insertion. The steps below work out the writer's element,
        // which takes the same non-recursive mutex, and would deadlock if it were still held.
        std::lock_guard lock(_mutex);
        _activeConnections.insert(connection);
    }
    // The count goes up before anything can fail, and removing the units always takes it down
    // again, so that a failed writer leaves nothing for the next build to trip over.
    ++_activeConnectionCount;
    // The entry is made before any node, and each node is noted in it once made, so that removal
    // finds whatever a failed build left. References into a std::map survive later insertions, so
    // `units` stays good.
    auto& units = _units[connection];
    if (auto status = addFileWriterInput(connection, graph))
        return status;
    if (connection->mediaType() != LVMediaTypeVideo && connection->mediaType() != LVMediaTypeSound)
        return kGraphParameterError;
    if (auto status = addCompressor(connection, graph, units))
        return status;
    if (isVideo(*connection)) {
        if (auto status = addDecompressorAndGovernor(graph, units))
            return status;
        updateVideoDecompressor(connection);
        updateFrameRateGovernor(connection);
    } else {
        if (auto status = addMixer(graph, units))
            return status;
    }
    updateCompressors(connection);
    observeFormats(connection, units);
    return 0;
}

// The connections share one writer: the first to arrive creates it, and later ones only attach a
// control callback to their own input element.
Errstat LVCaptureMovieFileOutput::addFileWriterInput(const Connection& connection, CaptureGraph& graph)
{
    if (!_fileWriter) {
        GraphNode writer = 0;
        if (auto status = graph.addNode(graph::FileWriter, graph::FileWriterUnit, writer))
            return status;
        // Noted before the property is set, so that if setting it fails the removal still knows
        // the node and the graph it belongs to.
        _fileWriter = writer;
        _fileWriterGraph = &graph;
        if (auto status = graph.setProperty(writer, {graph::WantsRenderNotifications}, Value(true)))
            return status;
    }
    // Both captures are weak, so the graph's hold on the callback keeps neither the output nor the
    // connection alive.
    auto control = std::make_shared<GraphFileControl>(
        [output = weak(this), weakConnection = std::weak_ptr<LVCaptureConnection>(connection)](
            std::uint32_t, FileWritingControlToken& token) {
            // The connection may be gone by the time a late buffer arrives.
            auto strong = output.lock();
            auto connection = weakConnection.lock();
            if (strong && connection)
                strong->controlFileWriting(connection, token);
        });
    return graph.setProperty(*_fileWriter,
        {graph::WriterControlCallback, kGraphInputScope, fileWriterElementForConnection(*connection)}, Value(control));
}

// The node number is written straight into `units.compressor`, where 0 means that none was made.
// The notification passes what this unit renders to compressorDidRender. The writer must already
// exist, as its input is what this unit is connected to.
Errstat LVCaptureMovieFileOutput::addCompressor(const Connection& connection, CaptureGraph& graph, Units& units)
{
    bool video = isVideo(*connection);
    if (auto status = graph.addNode(video ? graph::VideoCompressor : graph::OutputAudioConverter,
            video ? graph::CompressorUnit : graph::AudioConverterUnit, units.compressor))
        return status;
    auto notification = std::make_shared<GraphRenderNotification>(
        [output = weak(this), weakConnection = std::weak_ptr<LVCaptureConnection>(connection)](
            const TLSampleBuffer& buffer) {
            auto strong = output.lock();
            auto connection = weakConnection.lock();
            if (strong && connection)
                strong->compressorDidRender(connection, buffer);
        });
    if (auto status = graph.setProperty(units.compressor, {graph::RenderNotification}, Value(notification)))
        return status;
    return graph.connectNodeInput(units.compressor, 0, *_fileWriter, fileWriterElementForConnection(*connection));
}

// Each optional is filled only after its node was added, so an empty one tells removal that there
// is nothing to take out. The governor sits behind the decompressor and in front of the
// compressor, so frames it holds back are never compressed.
Errstat LVCaptureMovieFileOutput::addDecompressorAndGovernor(CaptureGraph& graph, Units& units)
{
    GraphNode decompressor = 0;
    GraphNode governor = 0;
    if (auto status = graph.addNode(graph::VideoDecompressor, graph::DecompressorUnit, decompressor))
        return status;
    units.decompressor = decompressor;
    if (auto status = graph.addNode(graph::FrameRateGovernor, graph::GovernorUnit, governor))
        return status;
    units.governor = governor;
    if (auto status = graph.connectNodeInput(decompressor, 0, governor, 0))
        return status;
    return graph.connectNodeInput(governor, 0, units.compressor, 0);
}

Errstat LVCaptureMovieFileOutput::addMixer(CaptureGraph& graph, Units& units)
{
    GraphNode mixer = 0;
    if (auto status = graph.addNode(graph::AudioMixer, graph::MixerUnit, mixer))
        return status;
    units.mixer = mixer;
    // Each sound connection has a mixer of its own with a single input, which is why
    // getAudioMixerNode can answer with element 0.
    if (auto status = graph.setProperty(mixer, {graph::ElementCount, kGraphInputScope, 0}, Value(1)))
        return status;
    return graph.connectNodeInput(mixer, 0, units.compressor, 0);
}

/// Keeps the compressors in step with the sound's format, and the decompressor with the pictures'.
void LVCaptureMovieFileOutput::observeFormats(const Connection& connection, Units& units)
{
    auto& center = ZKNotificationCenter::defaultCenter();
    // A sound connection's own format matters because updateCompressors compares its channel count
    // with the one the options ask for. For video that method reads nothing from the format, so
    // the change is passed over.
    units.observations.push_back(
        center.addObserver(LVCaptureConnectionFormatDescriptionDidChangeNotification, connection,
            weakly(this,
                [weakConnection = std::weak_ptr<LVCaptureConnection>(connection)](LVCaptureMovieFileOutput& output) {
                    if (auto connection = weakConnection.lock(); connection && !isVideo(*connection))
                        output.updateCompressors(connection);
                })));
    // The picture's encoded size comes from the input connection that feeds this one, and the
    // field mode is worked out from it, so that connection is watched too. For sound the call ends
    // early, as there is no decompressor. Without a session there is no feeding connection to
    // find.
    if (auto session = this->session())
        if (auto fedBy = session->inputConnectionForOutputConnection(connection))
            units.observations.push_back(
                center.addObserver(LVCaptureConnectionFormatDescriptionDidChangeNotification, fedBy,
                    weakly(this,
                        [weakConnection = std::weak_ptr<LVCaptureConnection>(connection)](
                            LVCaptureMovieFileOutput& output) {
                            if (auto connection = weakConnection.lock())
                                output.updateVideoDecompressor(connection);
                        })));
}

// Also serves as the clean-up after a failed build, so any of the units may be absent. The
// callbacks are taken off before their nodes go, and the shared writer goes only with the last
// connection.
void LVCaptureMovieFileOutput::removeOutputUnitsForConnection(
    const std::shared_ptr<LVCaptureConnection>& connection, CaptureGraph& graph, LVCaptureSession&)
{
    {
        // Released at the end of this block because fileWriterElementForConnection, called further
        // down, locks the same mutex.
        std::lock_guard lock(_mutex);
        _activeConnections.erase(connection);
    }
    // The count always comes down, even when a failed build made no writer, so that the next
    // build makes one afresh.
    if (_activeConnectionCount > 0)
        --_activeConnectionCount;
    auto units = _units.find(connection);
    // Node numbers mean something only in the graph that made them, so with another graph no node
    // is touched and only this output's own records are cleared.
    if (_fileWriter && _fileWriterGraph == &graph) {
        logIfFailed(
            graph.setProperty(*_fileWriter,
                {graph::WriterControlCallback, kGraphInputScope, fileWriterElementForConnection(*connection)}, Value()),
            "detaching an input from the file writer");
        if (units != _units.end()) {
            auto& found = units->second;
            if (found.compressor) {
                // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
                std::ignore = graph.setProperty(found.compressor, {graph::RenderNotification}, Value());
                std::ignore = graph.removeNode(found.compressor);
            }
            // A video connection fills the last two and a sound connection only the first; the
            // empty ones are skipped.
            for (auto node : {found.mixer, found.decompressor, found.governor})
                if (node)
                    // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
                    std::ignore = graph.removeNode(*node);
        }
        if (_activeConnectionCount == 0)
            // Taking units out of the graph, or stopping it, has nobody to tell: what goes, goes.
            std::ignore = graph.removeNode(*_fileWriter);
    }
    // Erased only now, because the iterator was still in use above. The format observations are
    // dropped along with the entry.
    if (units != _units.end())
        _units.erase(units);
    if (_activeConnectionCount == 0) {
        _fileWriter.reset();
        _fileWriterGraph = nullptr;
    }
}

// This is where the session feeds a connection in: the first unit of its chain, which is the
// decompressor for video and the mixer for sound. kNoGraphNode is returned when the units haven't
// been built.
GraphNode LVCaptureMovieFileOutput::connectionGraphNodeForConnection(const LVCaptureConnection& connection)
{
    auto* units = unitsOfConnection(_units, connection);
    if (!units)
        return kNoGraphNode;
    auto node = isVideo(connection) ? units->decompressor : units->mixer;
    return node ? *node : kNoGraphNode;
}

// Either pointer may be null. Neither is written when the answer is false.
bool LVCaptureMovieFileOutput::getAudioMixerNode(
    GraphNode* node, std::uint32_t* element, const LVCaptureConnection& connection)
{
    auto* units = unitsOfConnection(_units, connection);
    if (!units || !units->mixer || isVideo(connection))
        return false;
    if (node)
        *node = *units->mixer;
    if (element)
        *element = 0;
    return true;
}

// Frames can pass through as they come only when nothing needs them decoded: no options, no
// maximum size and no minimum interval. Otherwise they are decoded, with particular attributes if
// a size is asked for. A minimum interval alone gives DecodedFramesWithDefaultAttributes, while a
// maximum of 640 by 480 gives DecodedFrames with or without options.
LVVideoDecompressionRequirement LVCaptureMovieFileOutput::videoDecompressionRequirementForConnection(
    const LVCaptureConnection& connection)
{
    auto options = compressionOptionsForConnection(shared(const_cast<LVCaptureConnection*>(&connection)));
    auto maximum = maximumVideoSize();
    if (!options && isZero(maximum) && minimumVideoFrameInterval() == 0)
        return LVVideoDecompressionRequirement::NativeFrames;
    if (auto video = std::dynamic_pointer_cast<LVVideoCompressionOptions>(options))
        return !isZero(maximum) || video->sizeMode() == LVVideoCompressionOptions::fitsWithinSize
            ? LVVideoDecompressionRequirement::DecodedFrames
            : LVVideoDecompressionRequirement::DecodedFramesWithDefaultAttributes;
    return !isZero(maximum) ? LVVideoDecompressionRequirement::DecodedFrames
                            : LVVideoDecompressionRequirement::DecodedFramesWithDefaultAttributes;
}

// Merges the size that the compression options prefer with the maximum size, then adds scaling,
// field mode and frame interval. The result always holds a dictionary, but its pixel buffer
// attributes are there only if one of the two sizes was given.
std::optional<Dictionary> LVCaptureMovieFileOutput::videoDecompressionAttributesForVideoConnection(
    const LVCaptureConnection& connection)
{
    auto video = std::dynamic_pointer_cast<LVVideoCompressionOptions>(
        compressionOptionsForConnection(shared(const_cast<LVCaptureConnection*>(&connection))));
    std::optional<Dictionary> attributes;
    if (video && video->sizeMode() == LVVideoCompressionOptions::fitsWithinSize)
        attributes = video->_preferredInputPixelBufferAttributes();
    // Must be worked out before the maximum is merged in. The merge adds a width and a height
    // itself, and a mere limit would then look like a size the options had asked for.
    bool upscales
        = attributes && (attributes->contains(kPXPixelBufferWidthKey) || attributes->contains(kPXPixelBufferHeightKey));
    auto maximum = maximumVideoSize();
    if (!isZero(maximum)) {
        if (!attributes)
            attributes
                = Dictionary {{kPXPixelBufferWidthKey, maximum.width}, {kPXPixelBufferHeightKey, maximum.height}};
        // Each dimension is held to its own limit. Preferred 1280 by 720 under a maximum of 640 by
        // 480 becomes 640 by 480, while 320 by 240 is left alone. A dimension the options didn't
        // give takes the limit itself.
        for (auto [key, limit] :
            {std::pair {kPXPixelBufferWidthKey, maximum.width}, {kPXPixelBufferHeightKey, maximum.height}})
            if (!attributes->contains(key) || (*attributes)[key].doubleValue() > limit)
                attributes->set(key, limit);
    }
    Dictionary result;
    if (attributes)
        result.set(LVResolvedDecompressionOptionsPixelBufferAttributesKey, *attributes);
    // A size from the options may enlarge the picture; a maximum on its own may only shrink it.
    // With neither, the key is left out.
    if (upscales)
        result.set(LVResolvedDecompressionOptionsAllowUpscalingKey, true);
    else if (!isZero(maximum))
        result.set(LVResolvedDecompressionOptionsAllowUpscalingKey, false);
    std::uint32_t fieldMode = 3;
    if (attributes && attributes->contains(kPXPixelBufferWidthKey) && attributes->contains(kPXPixelBufferHeightKey)) {
        std::shared_ptr<LVCaptureConnection> fedBy;
        if (auto session = this->session())
            fedBy = session->inputConnectionForOutputConnection(shared(const_cast<LVCaptureConnection*>(&connection)));
        if (fedBy) {
            auto encoded = fedBy->formatDescription()
                               ->attributeForKey(LVFormatDescriptionVideoEncodedPixelsSizeAttribute)
                               .as<DWSize>();
            // Reaching half the encoded size in one dimension is enough. From 720 by 480, a
            // request for 400 by 240 gives mode 1, since 240 is no more than 240; 400 by 300
            // exceeds both 360 and 240 and keeps mode 3.
            if (encoded
                && ((*attributes)[kPXPixelBufferWidthKey].doubleValue() <= encoded->width / 2
                    || (*attributes)[kPXPixelBufferHeightKey].doubleValue() <= encoded->height / 2))
                fieldMode = 1;
        }
    }
    result.set(LVResolvedDecompressionOptionsVideoFieldModeKey, fieldMode);
    result.set(LVResolvedDecompressionOptionsMinimumVideoFrameIntervalKey, minimumVideoFrameInterval());
    return result;
}

// Works everything out afresh from the current settings, so it can be called after any change. It
// does nothing for sound, or before the units exist.
void LVCaptureMovieFileOutput::updateVideoDecompressor(const Connection& connection)
{
    auto units = _units.find(connection);
    if (units == _units.end() || !units->second.decompressor || !_fileWriterGraph)
        return;
    auto& graph = *_fileWriterGraph;
    auto node = *units->second.decompressor;
    auto attributes = videoDecompressionAttributesForVideoConnection(*connection).value_or(Dictionary {});
    const auto& pixelBufferAttributes = attributes[LVResolvedDecompressionOptionsPixelBufferAttributesKey];
    // Without a size the value is nil, which replaces attributes set earlier. If this or the next
    // property is refused, the rest are left as they were.
    if (graph.setProperty(node, {graph::PixelBufferAttributes}, pixelBufferAttributes))
        return;
    if (graph.setProperty(node, {graph::AllowsUpscaling},
            Value(attributes[LVResolvedDecompressionOptionsAllowUpscalingKey].boolValue())))
        return;
    logIfFailed(graph.setProperty(node, {graph::GivesSize}, Value(!pixelBufferAttributes.isNil())),
        "setting the decoder's size");
}

// A zero interval is written as well, so that lifting the limit replaces the earlier one. Times
// are in millionths of a second: 0.5 becomes 500,000.
void LVCaptureMovieFileOutput::updateFrameRateGovernor(const Connection& connection)
{
    auto units = _units.find(connection);
    if (units == _units.end() || !units->second.governor || !_fileWriterGraph)
        return;
    logIfFailed(_fileWriterGraph->setProperty(*units->second.governor, {graph::MinimumFrameInterval},
                    Value(TLTimeMakeWithSeconds(minimumVideoFrameInterval(), 1'000'000))),
        "setting the frame interval");
}

void LVCaptureMovieFileOutput::updateCompressors(const Connection& connection)
{
    auto units = _units.find(connection);
    if (units == _units.end() || !units->second.compressor || !_fileWriterGraph)
        return;
    auto& graph = *_fileWriterGraph;
    auto options = compressionOptionsForConnection(connection);
    // Every video property is written even without options, as codec 0, no properties and quality
    // 0, so that nothing remains from options since taken away. One refused property is logged and
    // doesn't stop the others.
    if (isVideo(*connection)) {
        auto video = std::dynamic_pointer_cast<LVVideoCompressionOptions>(options);
        auto node = units->second.compressor;
        logIfFailed(
            graph.setProperty(node, {graph::CodecType}, Value(video ? video->codecType() : 0)), "setting the codec");
        logIfFailed(graph.setProperty(node, {graph::CodecComponent}, Value(0)), "setting the codec component");
        logIfFailed(graph.setProperty(node, {graph::DecompressionProperties},
                        video && video->cxCompressionProperties() ? Value(*video->cxCompressionProperties()) : Value()),
            "setting the decompression properties");
        logIfFailed(graph.setProperty(node, {graph::CompressionQuality}, Value(options ? 10 : 0)),
            "setting the compression quality");
        logIfFailed(graph.setProperty(node, {graph::GivesSize}, Value(true)), "setting the compressor's size");
        return;
    }
    if (!units->second.mixer)
        return;
    AudioStreamBasicDescription stream;
    Data layout;
    Data cookie;
    if (auto audio = std::dynamic_pointer_cast<LVAudioCompressionOptions>(options)) {
        stream = audio->audioStreamBasicDescription();
        layout = audio->channelLayout().value_or(Data {});
        cookie = audio->magicCookie().value_or(Data {});
        auto source = connection->formatDescription()
                          ->attributeForKey(LVFormatDescriptionAudioStreamBasicDescriptionAttribute)
                          .as<AudioStreamBasicDescription>();
        bool sourceHasLayout
            = connection->formatDescription()->attributeForKey(LVFormatDescriptionAudioChannelLayoutAttribute).kind()
            == Value::Kind::Data;
        // With 6 channels asked for, a stereo source gives 2 and a mono source 1. A source with 4
        // also gives 2, as only those two layouts are made here. The layout is left as asked if
        // the source has none of its own to compare with.
        if (!layout.empty() && sourceHasLayout && source && stream.mChannelsPerFrame > source->mChannelsPerFrame) {
            // More channels than the source has would only be silence: keep stereo or mono.
            bool stereo = source->mChannelsPerFrame > 1;
            stream.mChannelsPerFrame = stereo ? 2 : 1;
            // Zeroed and cut to 32 bytes at most, so nothing of the old layout's contents is kept:
            // one of 48 bytes becomes 32, and one of 12 stays 12. The tag goes into the first four
            // bytes, and its low half equals the channel count set above.
            std::vector<std::uint8_t> bytes(std::min<std::size_t>(layout.size(), 32), 0);
            std::uint32_t tag = stereo ? 0x650002 : 0x640001;
            std::memcpy(bytes.data(), &tag, std::min(bytes.size(), sizeof tag));
            layout = Data(std::move(bytes));
        }
    } else {
        // Without sound options the output is linear PCM.
        stream.mFormatID = fourCC("lpcm");
        stream.mFormatFlags = 0x80000000;
    }
    // The mixer hands over 32-bit samples. Four bytes per frame is right for any number of
    // channels because the size counts one channel's sample only.
    AudioStreamBasicDescription mixing;
    mixing.mFormatID = fourCC("lpcm");
    mixing.mFormatFlags = 0x29;
    mixing.mBytesPerPacket = 4;
    mixing.mFramesPerPacket = 1;
    mixing.mBytesPerFrame = 4;
    // Taken after the narrowing above, so that the mixer and the compressor agree on the number of
    // channels.
    mixing.mChannelsPerFrame = stream.mChannelsPerFrame;
    mixing.mBitsPerChannel = 32;
    // The mixer goes first. If it refuses the format, the compressor keeps its former one, so the
    // two aren't set to different channel counts.
    if (graph.setProperty(*units->second.mixer, {graph::OutputFormatOptions, kGraphOutputScope, 0},
            makeAudioFormatOptions(mixing, layout))
        == 0)
        logIfFailed(graph.setProperty(units->second.compressor, {graph::OutputFormatOptions, kGraphOutputScope, 0},
                        makeAudioFormatOptions(stream, layout, cookie)),
            "setting the compressor's output format");
}

// A changed requirement means that frames may now have to arrive in another form, such as decoded
// instead of native; otherwise only the details of the decoding differ. Without a session there is
// nobody to tell.
void LVCaptureMovieFileOutput::tellSession(const Connection& connection, bool requirementChanged)
{
    auto session = this->session();
    if (!session)
        return;
    if (requirementChanged)
        session->decompressionRequirementsDidChangeForConnection(connection);
    else
        session->decompressionOptionsDidChangeForConnection(connection);
}

void LVCaptureMovieFileOutput::setCompressionOptions(
    const std::shared_ptr<LVCompressionOptions>& options, const std::shared_ptr<LVCaptureConnection>& connection)
{
    // Read before the base class stores the new options, or there would be nothing left to compare
    // with. A connection that isn't in the list counts as having had none.
    auto old = connection && std::ranges::count(connections(), connection) ? compressionOptionsForConnection(connection)
                                                                           : nullptr;
    bool equal = old && options && old->isEqualToCompressionOptions(*options);
    LVCaptureFileOutput::setCompressionOptions(options, connection);
    if (!connection)
        return;
    updateCompressors(connection);
    updateVideoDecompressor(connection);
    if (!isVideo(*connection))
        return;
    // Gaining or losing options can move the connection between native and decoded frames.
    // Swapping one set for another only alters how the frames are decoded.
    if (bool(old) != bool(options))
        tellSession(connection, true);
    else if (!equal)
        tellSession(connection, false);
}

// Going from no limit to 640 by 480, or back, is told to the session as a changed requirement;
// going from 640 by 480 to 320 by 240 only as changed options. The base class is set first because
// updateVideoDecompressor reads the size back from it.
void LVCaptureMovieFileOutput::setMaximumVideoSize(DWSize size)
{
    auto old = maximumVideoSize();
    LVCaptureFileOutput::setMaximumVideoSize(size);
    bool changed = old.width != size.width || old.height != size.height;
    bool limitChanged = isZero(old) != isZero(size);
    if (!changed && !limitChanged)
        return;
    // Walks a copy, so the lock isn't held while the session is called.
    for (auto& connection : connections())
        if (isVideo(*connection)) {
            updateVideoDecompressor(connection);
            tellSession(connection, limitChanged);
        }
}

// Zero means no limit, so crossing it in either direction can change the requirement, while going
// from 0.04 to 0.08 seconds changes only the options. The session hears of that too, since the
// interval is among the decompression attributes it can ask for.
void LVCaptureMovieFileOutput::setMinimumVideoFrameInterval(double seconds)
{
    auto old = minimumVideoFrameInterval();
    LVCaptureFileOutput::setMinimumVideoFrameInterval(seconds);
    bool changed = !(old == seconds);
    bool limitChanged = (old == 0) != (seconds == 0);
    if (!changed && !limitChanged)
        return;
    for (auto& connection : connections())
        if (isVideo(*connection)) {
            updateFrameRateGovernor(connection);
            tellSession(connection, limitChanged);
        }
}

} // namespace lumavex
