/*
 * Runs an Xvfb server for as long as the object lives, and drives and inspects it through child
 * processes, xdotool and xwd, that find it by the DISPLAY variable. The constructor returns only
 * when the server has named its display, since the other methods need that name.
 */
#include <tests/support/XDisplay.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>
#include <tests/support/Wait.h>

#include <csignal>
#include <stdexcept>

namespace lumavex::test {
namespace {

std::vector<std::string> serverCommand(const std::vector<std::string>& options)
{
    // With -displayfd 1 the server picks a free display number itself and prints it when it is
    // ready, so tests that run side by side don't collide. With -noreset it keeps its state when
    // its last client leaves.
    std::vector<std::string> command {"Xvfb", "-displayfd", "1", "-screen", "0",
        formatString("%dx%dx24", XDisplay::width, XDisplay::height), "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

} // namespace

XDisplay::XDisplay(const std::vector<std::string>& serverOptions)
    : _server(serverCommand(serverOptions))
{
    if (!waitUntil([this] { return _server.outputSoFar().ends_with('\n'); }))
        throw std::runtime_error("Xvfb didn't start.");
    // The output "3" and a line end become ":3".
    _name = ":" + std::string(trimmed(_server.outputSoFar()));
}

XDisplay::~XDisplay()
{
    // Asked politely, it removes its socket. It may sleep through the first request, which comes as it
    // closes the connections of the programs that the test has just ended.
    _server.stop(SIGTERM);
}

std::string XDisplay::xdotool(std::string_view words) const
{
    constexpr double longest = 60;
    std::vector<std::string> command {"xdotool"};
    for (std::string_view word : split(words, ' '))
        command.emplace_back(word);
    ProcessResult result = Process(command, environment()).waitAtMost(longest);
    // A status of 128 plus the signal's number, here 137, stands for a program that was killed.
    if (result.status == 128 + SIGKILL)
        throw std::runtime_error("xdotool " + std::string(words) + " didn't end within a minute.");
    return result.output;
}

std::string XDisplay::visibleWindowNamed(std::string_view pattern, double seconds) const
{
    std::string found;
    // Each try runs xdotool anew, until it prints something. It prints one identifier a line, of
    // which the first is kept.
    if (!waitUntil(
            [&] { return !(found = xdotool("search --onlyvisible --name " + std::string(pattern))).empty(); }, seconds))
        return {};
    return found.substr(0, found.find('\n'));
}

DWImageRef XDisplay::screenshot(const DWRect& rect) const
{
    // A screen of depth 24 is stored in 32 bits a pixel. The spare high byte is skipped, not taken
    // for alpha.
    constexpr DWBitmapLayout layout {
        width, height, 32, width * 4, std::uint32_t(AlphaInfo::SkipFirst) | bitmapByteOrder32Little};
    // The pixels come last, after a header and a colour table.
    const Data dump = Data::copying(run({"xwd", "-root", "-silent"}, environment()).output);
    // The pixels are the last 800 × 4 × 600 = 1,920,000 bytes.
    const auto screen = DWImage::create(layout, dump.slice(dump.size() - layout.bytesPerRow * height));
    return screen ? screen->cropped(rect) : nullptr;
}

} // namespace lumavex::test
