#include <services/server/Subtitles.h>

#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/media/PixelTransfer.h>
#include <lumavex/platform/oxil/Line21Decoder.h>
#include <lumavex/render/CEA608FCCMorivaRenderer.h>
#include <services/server/TrackSamples.h>

namespace lumavex {
namespace {

/// From the top track down, those that show something now.
std::vector<std::string> textsAt(const Composition& movie, TLTime time)
{
    std::vector<const Track*> shown;
    for (const Track& track : movie.tracks) {
        bool isText = track.type() == kTLMediaType_Subtitle || track.type() == kTLMediaType_Text;
        if (isText && track.isEnabled && !movie.isChapterTrack(track.id))
            shown.push_back(&track);
    }
    // By layer, and in the movie's order within one: the tracks lie in one array, in that order.
    std::ranges::sort(shown, std::less(), [](const Track* track) { return std::pair(track->layer, track); });
    std::vector<std::string> texts;
    for (const Track* track : shown) {
        auto found = sampleAt(*track, time);
        std::string text = found ? textOfSample(found->first.data.contiguous().bytes()) : std::string();
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

/// White text with a dark edge, centred near the foot of the canvas, the first text lowest.
void drawTexts(const std::vector<std::string>& texts, DWContext& canvas, int width, int height)
{
    double fontSize = std::max(8.0, height / 14.0);
    double bottom = height * 0.05;
    for (const std::string& text : texts) {
        auto colored = [&](const DWColor& color) {
            return ZKAttributedString(text,
                {{ZKFontAttributeName, ZKFont::boldSystemFontOfSize(fontSize)},
                    {ZKForegroundColorAttributeName, color}});
        };
        TextLayout shadow(colored(DWColor::black()), width * 0.9);
        TextLayout face(colored(DWColor::white()), width * 0.9);
        double top = bottom + face.size().height;
        for (std::size_t line = 0; line < face.lines().size(); ++line) {
            DWPoint origin = face.lines()[line].origin;
            DWPoint start {(width - face.lines()[line].width) / 2, top - origin.y};
            for (DWPoint offset : {DWPoint {-1, -1}, DWPoint {1, -1}, DWPoint {-1, 1}, DWPoint {1, 1}})
                shadow.drawLine(line, canvas, {start.x + offset.x, start.y + offset.y});
            face.drawLine(line, canvas, start);
        }
        bottom = top + fontSize * 0.3;
    }
}

/// How far back caption commands are replayed for one picture. Line-21 captions rarely stay up longer, and
/// a still must not cost a walk through the whole track.
constexpr double captionReplaySeconds = 16;

/// The line-21 captions of the movie's enabled caption track as they stand at `time`, ready to draw; none when
/// nothing is up. The track's commands of the moments before are carried out afresh, so that a still and a
/// played frame of one time show the same.
std::unique_ptr<CEA608Renderer> captionsAt(const Composition& movie, TLTime time)
{
    auto shown = std::ranges::find_if(
        movie.tracks, [](const Track& track) { return track.type() == kTLMediaType_ClosedCaption && track.isEnabled; });
    if (shown == movie.tracks.end() || !time.isNumeric())
        return nullptr;
    auto captions = std::make_unique<CEA608FCCMorivaRenderer>();
    Line21Decoder decoder(
        [&](OxilCaptionCommand command, const OxilCaptionCommandData& data) { captions->carryOut(command, data); });
    const TLTime from = std::max(time - TLTimeMakeWithSeconds(captionReplaySeconds, time.timescale), kTLTimeZero);
    // A sample that begins at `time` is already up then.
    const TLTime through = time + TLTimeMake(1, 1'000'000'000);
    bool isFirst = true;
    for (const PlacedEdit& edit : shown->edits.slice(TLTimeRange::between(from, through)).edits()) {
        if (edit.isEmpty())
            continue;
        // What an earlier edit left on screen doesn't belong to this one.
        if (!std::exchange(isFirst, false)) {
            decoder.reset();
            captions->carryOut(OxilCaptionCommand::InvalidData, {});
        }
        const TLTime mediaEnd = edit.mediaRange.start + edit.mediaRange.duration;
        auto cursor = edit.media->cursor();
        cursor->seek(edit.mediaRange.start);
        while (auto buffer = cursor->nextBuffer()) {
            if (buffer->presentationTime >= mediaEnd)
                break;
            if (buffer->presentationTime < edit.mediaRange.start)
                continue;
            captions->SetCurrentTime(
                (from + edit.toTrackTime(buffer->presentationTime)).ticks(CEA608Renderer::timeScale));
            decoder.decodeSample(buffer->data.contiguous().bytes());
        }
    }
    captions->SetCurrentTime(time.ticks(CEA608Renderer::timeScale));
    // Nothing has been drawn yet, so anything that would show is still to draw.
    return captions->IsDisplayDirty() ? std::move(captions) : nullptr;
}

void drawCaptions(CEA608Renderer& captions, DWContext& canvas, int width, int height)
{
    const DWRect bounds(0, 0, width, height);
    const DWContext::SavedState saved(canvas);
    // The captions' rows count from the top.
    canvas.flipCTM(bounds);
    // Drawing has nobody to tell: captions that can't be drawn are simply not seen.
    std::ignore = captions.Render(canvas, bounds, nullptr);
}

} // namespace

PXPixelBufferRef withSubtitles(const Composition& movie, const PXPixelBufferRef& frame, TLTime time)
{
    if (!frame)
        return frame;
    auto texts = textsAt(movie, time);
    auto captions = captionsAt(movie, time);
    if (texts.empty() && !captions)
        return frame;
    int width = frame->width(), height = frame->height();
    auto canvas = DWContext::createBitmap(width, height);
    if (!canvas || !canvas->pixelBuffer())
        return frame;
    drawTexts(texts, *canvas, width, height);
    if (captions)
        drawCaptions(*captions, *canvas, width, height);
    // Pictures of other formats, such as a decoder's own, are converted, and the text goes into the conversion.
    PixelFormat format = frame->pixelFormat();
    bool isRGB = format == kPXPixelFormatType_32ARGB || format == kPXPixelFormatType_32BGRA;
    PXPixelBufferRef copy = isRGB
        ? PXPixelBuffer::create(width, height, format)
        : PixelTransfer(PixelTransfer::Quality::Fast).converted(*frame, kPXPixelFormatType_32BGRA);
    if (!copy || copy->width() != width || copy->height() != height)
        return frame;
    if (isRGB)
        copy->setTraits(frame->traits());
    const PXPixelBuffer& source = isRGB ? *frame : *copy;

    // The canvas is premultiplied BGRA; the text goes over the picture by its coverage.
    const PXPixelBuffer& text = *canvas->pixelBuffer();
    bool isARGB = copy->pixelFormat() == kPXPixelFormatType_32ARGB;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = source.baseAddress() + y * source.bytesPerRow();
        const std::uint8_t* over = text.baseAddress() + y * text.bytesPerRow();
        std::uint8_t* to = copy->baseAddress() + y * copy->bytesPerRow();
        for (int x = 0; x < width; ++x, from += 4, over += 4, to += 4) {
            int uncovered = 255 - over[3];
            for (int component = 0; component < 4; ++component) {
                // Where this component of the picture is in the text's BGRA order.
                int place = isARGB ? 3 - component : component;
                to[component]
                    = std::uint8_t(place == 3 ? from[component] : over[place] + from[component] * uncovered / 255);
            }
        }
    }
    return copy;
}

} // namespace lumavex
