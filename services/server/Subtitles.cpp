#include <services/server/Subtitles.h>

#include <lumavex/platform/container/TimedText.h>
#include <lumavex/platform/graphics/DWContext.h>
#include <lumavex/platform/graphics/TextLayout.h>
#include <lumavex/platform/media/PixelTransfer.h>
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
    std::ranges::stable_sort(shown, std::less(), &Track::layer);
    std::vector<std::string> texts;
    for (const Track* track : shown) {
        auto found = sampleAt(*track, time);
        std::string text = found ? textOfSample(found->first.data.contiguous().bytes()) : std::string();
        if (!text.empty())
            texts.push_back(std::move(text));
    }
    return texts;
}

/// White text with a dark edge, centred near the foot of a picture of that size, the first text lowest.
std::unique_ptr<DWContext> drawnTexts(const std::vector<std::string>& texts, int width, int height)
{
    auto canvas = DWContext::createBitmap(width, height);
    if (!canvas)
        return nullptr;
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
                shadow.drawLine(line, *canvas, {start.x + offset.x, start.y + offset.y});
            face.drawLine(line, *canvas, start);
        }
        bottom = top + fontSize * 0.3;
    }
    return canvas;
}

} // namespace

PXPixelBufferRef withSubtitles(const Composition& movie, const PXPixelBufferRef& frame, TLTime time)
{
    auto texts = frame ? textsAt(movie, time) : std::vector<std::string>();
    if (texts.empty())
        return frame;
    int width = frame->width(), height = frame->height();
    auto canvas = drawnTexts(texts, width, height);
    if (!canvas || !canvas->pixelBuffer())
        return frame;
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
