/*
 * Measures the CPU time that putting a video frame into a window takes, and reports each case as a
 * ratio to a plainer one. measure sets the compositor against a bare pixel conversion, then the
 * compositor with a panel over the picture against the same without it; measureScaling sets
 * conversions from and to other sizes and layouts against 1080p at its own size. Both kinds of
 * work run as a callback through millisecondsPerFrame, and their windows and layers are created
 * before its clock starts.
 */
#include <bench/Bench.h>
#include <lumavex/platform/compositor/Compositor.h>
#include <lumavex/platform/compositor/RZTextLayer.h>
#include <lumavex/platform/media/FFmpegPixels.h>
#include <tests/support/Frames.h>
#include <tests/support/Require.h>

#include <ctime>

namespace lumavex::test {
namespace {

constexpr int frameCount = 120;

// std::clock counts the processor time of the whole process, so work on other threads is included
// and waiting isn't. 0.6 s over the 120 frames gives 1000 * 0.6 / 120 = 5 ms.
double millisecondsPerFrame(const std::function<void(int)>& showFrame)
{
    const std::clock_t start = std::clock();
    for (int number = 0; number < frameCount; ++number)
        showFrame(number);
    return 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / frameCount;
}

const PXPixelBufferRef& sourceFrame()
{
    static const PXPixelBufferRef frame = barCodeFrame(5, kPXPixelFormatType_420YpCbCr8Planar, 1920, 1080);
    return frame;
}

const PXPixelBufferRef& ultraHighDefinitionFrame()
{
    static const PXPixelBufferRef frame = barCodeFrame(5, kPXPixelFormatType_420YpCbCr8Planar, 3840, 2160);
    return frame;
}

/// A movie of 4:3 pixels, 1440 of them across a picture of 16:9.
const PXPixelBufferRef& anamorphicFrame()
{
    static const PXPixelBufferRef frame = barCodeFrame(5, kPXPixelFormatType_420YpCbCr8Planar, 1440, 1080);
    return frame;
}

// The default source is fetched when the function is called, before the timing, so building it on
// first use isn't counted here.
double bareConversion(int width, int height, const PXPixelBuffer& source = *sourceFrame())
{
    const PXPixelBufferRef window = PXPixelBuffer::create(width, height, kPXPixelFormatType_32BGRA);
    // One transfer serves all 120 frames, so its construction isn't charged to them.
    PixelTransfer transfer(PixelTransfer::Quality::Fast);
    return millisecondsPerFrame([&](int) { require(transfer.transfer(source, *window)); });
}

/// A frame of a layout that decoders give, which the scaler converts.
PXPixelBufferRef decodedFrame(AVPixelFormat format, int width, int height)
{
    return barCodeFrame(5, pixelFormatOf(format), width, height);
}

/// A window of another size costs a few times what one of the frame's own size does, where the
/// frame is converted without scaling: each of its three planes is scaled to the window's size.
void measureScaling()
{
    const auto atOwnSize = [] { return bareConversion(1920, 1080); };
    // 1280x720 shrinks the frame by exactly 1.5, while 1892x1064 shrinks it by only about 1.015
    // and still can't do without scaling.
    for (const auto& [width, height] : {std::pair(1280, 720), {1366, 768}, {1600, 900}, {1892, 1064}})
        compare(
            "1080p into " + std::to_string(width) + "x" + std::to_string(height) + " / into 1920x1080", "ms",
            [=] { return bareConversion(width, height); }, atOwnSize, 3);
    for (const auto& [width, height] : {std::pair(1920, 1080), {1280, 720}})
        compare(
            "4K into " + std::to_string(width) + "x" + std::to_string(height) + " / 1080p into 1920x1080", "ms",
            [=] { return bareConversion(width, height, *ultraHighDefinitionFrame()); }, atOwnSize, 3);
    // Shrunk by 1.8 across and 2.4 down.
    compare(
        "1440x1080 into 800x450 / 1080p into 1920x1080", "ms",
        [] { return bareConversion(800, 450, *anamorphicFrame()); }, atOwnSize, 3);
    // Odd sizes and the layouts that decoders give besides 8-bit 4:2:0: at their own size each is exactly
    // ffmpeg's conversion; shrunk, 4:2:2 takes our own conversion and 10 bits the scaler.
    const auto compareLayout = [&](const std::string& subject, AVPixelFormat format, DWSize frame, DWSize window) {
        // Made once for each layout. The callback only refers to it, which works because compare
        // has made its last call before it returns.
        const auto source = decodedFrame(format, int(frame.width), int(frame.height));
        compare(
            subject + " / 1080p into 1920x1080", "ms",
            [&] { return bareConversion(int(window.width), int(window.height), *source); }, atOwnSize, 16);
    };
    compareLayout("1001x563 at its own size", AV_PIX_FMT_YUV420P, {1001, 563}, {1001, 563});
    compareLayout("4:2:2 1080p at its own size", AV_PIX_FMT_YUV422P, {1920, 1080}, {1920, 1080});
    compareLayout("4:2:2 1080p into 1252x704", AV_PIX_FMT_YUV422P, {1920, 1080}, {1252, 704});
    compareLayout("10-bit 1080p at its own size", AV_PIX_FMT_YUV420P10LE, {1920, 1080}, {1920, 1080});
    compareLayout("10-bit 4K into 1920x1080", AV_PIX_FMT_YUV420P10LE, {3840, 2160}, {1920, 1080});
}

double compositing(int width, int height, bool hasPanel)
{
    const auto queue = std::make_shared<RZImageQueue>(4);
    const RZLayerRef root = RZLayer::layer(), panel = RZLayer::layer();
    root->setFrame({0, 0, double(width), double(height)});
    root->setBackgroundColor(DWColor::black());
    root->setContents(queue);
    root->addSublayer(panel);
    // The panel is in the tree either way and only hidden, so both cases have the same layers and
    // differ in what is shown.
    panel->setHidden(!hasPanel);
    // Centred across the window: at a width of 1366, x is 683 - 250 = 433.
    panel->setFrame({width / 2.0 - 250, 60, 500, 80});
    panel->setBackgroundColor(DWColor::gray(0.1, 0.8));
    panel->setCornerRadius(8);
    const auto clock = std::make_shared<RZTextLayer>();
    clock->setFontSize(12);
    clock->setFrame({20, 20, 80, 16});
    panel->addSublayer(clock);

    const PXPixelBufferRef window = PXPixelBuffer::create(width, height, kPXPixelFormatType_32BGRA);
    Compositor compositor;
    clock->setString("0");
    // The first snapshot is taken before the timing, with the text of frames 0 to 29 already set.
    std::ignore = root->createSnapshot(1);
    return millisecondsPerFrame([&](int number) {
        // The picture goes in at time 0 and the queue advances to 0 before the snapshot is taken,
        // so every frame passes through the queue anew.
        queue->insertImage({sourceFrame()->alias(), 0});
        queue->advanceTo(0);
        // This is whole division: the text changes at frames 30, 60 and 90 and runs from 0 to 3,
        // like a clock of seconds at 30 frames a second.
        clock->setString(std::to_string(number / 30));
        compositor.composite(root->createSnapshot(1), 1, 0, window);
    });
}

void measure()
{
    for (const auto& size : {std::pair(1920, 1080), {1280, 720}, {1366, 768}}) {
        const int width = size.first, height = size.second;
        const std::string subject = "1080p in a " + std::to_string(width) + "-pixel window";
        compare(
            subject + ": compositor / bare conversion", "ms", [=] { return compositing(width, height, false); },
            [=] { return bareConversion(width, height); }, 1.1);
        compare(
            subject + ": under a panel / without", "ms", [=] { return compositing(width, height, true); },
            [=] { return compositing(width, height, false); }, 1.2);
    }
    measureScaling();
}

} // namespace

} // namespace lumavex::test

int main() { lumavex::test::measure(); }
