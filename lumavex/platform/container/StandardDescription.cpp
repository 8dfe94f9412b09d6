/*
 * Makes libavformat write a movie of one sample into memory and copies the sample description out
 * of it. The format's fields become codec parameters, the muxer writes header, packet and trailer
 * into a dynamic buffer, and the first entry of `stsd` is parsed back. It is accepted only if it
 * names the codec that was asked for. Otherwise the next pairing of muxer and tag is tried, four
 * at most, and after those there is no description.
 */
#include <lumavex/platform/container/StandardDescription.h>

#include <lumavex/platform/container/SampleDescription.h>
#include <lumavex/platform/media/FFmpeg.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace lumavex {
namespace {

void describeVideo(const TLFormatDescription::Video& video, AVCodecParameters& codec)
{
    const PictureTraits& traits = video.traits;
    codec.codec_type = AVMEDIA_TYPE_VIDEO;
    codec.width = video.width;
    codec.height = video.height;
    codec.format = AV_PIX_FMT_YUV420P;
    codec.bits_per_coded_sample = video.depth;
    codec.sample_aspect_ratio = av_d2q(traits.pixelAspectRatio.value(), UINT16_MAX);
    // Numbers too high for FFmpeg's lists become the list's end marker, so the casts never go past
    // it.
    codec.color_primaries = AVColorPrimaries(std::min<int>(traits.color.primaries, AVCOL_PRI_NB));
    codec.color_trc = AVColorTransferCharacteristic(std::min<int>(traits.color.transfer, AVCOL_TRC_NB));
    codec.color_space = AVColorSpace(std::min<int>(traits.color.matrix, AVCOL_SPC_NB));
    codec.color_range = traits.color.isFullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
}

void describeSound(const TLFormatDescription::Audio& audio, AVCodecParameters& codec)
{
    const AudioStreamBasicDescription& stream = audio.stream;
    codec.codec_type = AVMEDIA_TYPE_AUDIO;
    // The half rounds to the nearest whole rate: 22254.5454 becomes 22255.
    codec.sample_rate = saturatingCast<int>(stream.mSampleRate + 0.5);
    // 0 means unknown here, which lets the end of this function fill it in from the packet's size.
    codec.frame_size = stream.mFramesPerPacket > 1 ? saturatingCast<int>(stream.mFramesPerPacket) : 0;
    codec.block_align = saturatingCast<int>(stream.mBytesPerPacket);
    codec.bits_per_coded_sample = saturatingCast<int>(stream.mBitsPerChannel);
    codec.bit_rate = audio.bitRate;
    if (audio.layout && audio.layout->mChannelLayoutTag == AudioChannelLayout::useBitmap)
        av_channel_layout_from_mask(&codec.ch_layout, audio.layout->mChannelBitmap);
    // Also the way for sound without a bitmap, whose count is still 0. A bitmap that names 2
    // channels for a stream of 6 gives way to the default layout for 6.
    if (std::cmp_not_equal(codec.ch_layout.nb_channels, stream.mChannelsPerFrame))
        av_channel_layout_default(&codec.ch_layout, saturatingCast<int>(stream.mChannelsPerFrame));
    // FFmpeg works this out from the codec, channels and block size, so it has to follow the lines
    // that set them, and `describe` must have set the codec before.
    if (int frames = av_get_audio_frame_duration2(&codec, codec.block_align); codec.frame_size == 0 && frames > 1)
        codec.frame_size = frames;
}

bool describe(const TLFormatDescription& format, AVStream& stream)
{
    AVCodecParameters& codec = *stream.codecpar;
    codec.codec_id = codecIDOf(format);
    if (format.mediaType == kTLMediaType_Video)
        describeVideo(format.video, codec);
    else
        describeSound(format.audio, codec);
    // libavformat checks this against the codec parameters when it writes the header, so the two
    // are kept equal.
    stream.sample_aspect_ratio = codec.sample_aspect_ratio;
    if (const Data& bytes = format.configuration; !bytes.empty()) {
        // FFmpeg frees this along with the stream, so it must come from its own allocator. The
        // zeroed padding is there for its parsers, which may read past the end; `extradata_size`
        // leaves it out.
        codec.extradata = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!codec.extradata)
            return false;
        codec.extradata_size = int(std::ranges::copy(bytes, codec.extradata).out - codec.extradata);
    }
    return true;
}

bool writeOneSample(AVFormatContext& context, const Data& sample)
{
    PacketHandle packet(av_packet_alloc());
    if (avformat_write_header(&context, nullptr) < 0
        || av_new_packet(packet.get(), saturatingCast<int>(sample.size())) < 0)
        return false;
    std::ranges::copy(sample, packet->data);
    packet->pts = packet->dts = 0;
    // Video has no frame size here, and its sample still needs a duration, so it gets 1.
    packet->duration = std::max(context.streams[0]->codecpar->frame_size, 1);
    packet->flags = AV_PKT_FLAG_KEY;
    // The trailer can't be left out: the muxer writes `moov`, which holds the description, only
    // then.
    return av_write_frame(&context, packet.get()) >= 0 && av_write_trailer(&context) >= 0;
}

/// Empty if the muxer refuses the format. A tag of 0 leaves the choice to it.
Data movieOfOneSample(const char* muxer, const TLFormatDescription& format, Tetrakind tag, const Data& sample)
{
    AVFormatContext* context = nullptr;
    if (avformat_alloc_output_context2(&context, nullptr, muxer, nullptr) < 0)
        return {};
    // Frees the stream and its parameters too on each way out, but not the output buffer, which is
    // closed separately below.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(context, avformat_free_context);
    // Without this the muxer refuses codecs whose support it counts as experimental.
    context->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    AVStream* stream = avformat_new_stream(context, nullptr);
    if (!stream || !describe(format, *stream) || avio_open_dyn_buf(&context->pb) < 0)
        return {};
    // FFmpeg keeps a tag's first character in the lowest byte: `avc1` is 0x61766331 here and
    // 0x31637661 there.
    stream->codecpar->codec_tag = __builtin_bswap32(tag);

    bool isWritten = writeOneSample(*context, sample);
    std::uint8_t* bytes = nullptr;
    // Done even after a failed write, since closing is what hands over the buffer, and it must be
    // freed either way.
    int size = avio_close_dyn_buf(context->pb, &bytes);
    Data movie = isWritten && size > 0 ? Data::copying(bytes, size) : Data();
    av_free(bytes);
    return movie;
}

/// One decoder serves both of these layers.
AVCodecID family(AVCodecID codec) { return codec == AV_CODEC_ID_MP2 ? AV_CODEC_ID_MP3 : codec; }

} // namespace

std::optional<Data> standardDescription(const TLFormatDescription& format, const Data& firstSample, MovieFileType type)
{
    AVCodecID codec = codecIDOf(format);
    // The layout of raw pictures is known only by their own tag.
    if (codec == AV_CODEC_ID_NONE || codec == AV_CODEC_ID_RAWVIDEO || firstSample.empty())
        return std::nullopt;
    quietenFFmpeg();
    // The ISO description of AAC serves every type of file; the other one doesn't.
    bool prefersISO = type != MovieFileType::MOV || codec == AV_CODEC_ID_AAC || codec == AV_CODEC_ID_VORBIS;
    for (const char* muxer : {prefersISO ? "mp4" : "mov", prefersISO ? "mov" : "mp4"}) {
        // Video is first tried under its own tag, which the muxer may refuse, and then under the
        // muxer's choice. Sound leaves the choice to the muxer from the start.
        for (Tetrakind tag : {format.mediaType == kTLMediaType_Video ? format.mediaSubType : 0, 0u}) {
            Data movie = movieOfOneSample(muxer, format, tag, firstSample);
            Box entry
                = Box::first(Box::find(movie.bytes(), "moov")["trak"]["mdia"]["minf"]["stbl"]["stsd"].contentsAfter(8));
            // A muxer can succeed and yet write an entry that reads back as another codec, so the
            // result is checked. The time scale of 1 is a mere filler, as only the codec is looked
            // at.
            if (entry && family(codecIDOf(parseSampleDescription(entry, format.mediaType, 1))) == family(codec))
                return entry.copy();
        }
    }
    return std::nullopt;
}

} // namespace lumavex
