// Records the virtual camera into the file it is given until it is killed, so that a test can see
// what a crash leaves. It prints a line once the file has started.

#include <lumavex/platform/devices/DeviceObjects.h>
#include <lumavex/platform/devices/FileWriting.h>
#include <lumavex/platform/devices/MediaGraph.h>
#include <lumavex/platform/devices/VirtualDevices.h>
#include <tests/support/Require.h>

#include <iostream>
#include <thread>

using namespace lumavex;

// Exits with 2 for a wrong argument count and 1 if the graph doesn't start; after that it runs
// until it is killed.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // Comes before the camera is installed and the devices are listed, so that hardware found
    // through these backends doesn't take the first place in the list, which is the one used
    // below.
    setDeviceBackends({.v4l2 = false, .pulse = false});
    auto camera = VirtualCamera::install({.uniqueID = "crash.camera", .width = 320, .height = 240});
    auto graph = MediaGraph::create();
    GraphNode input, fanOut, compressor, writer;
    lumavex::test::require(graph->addNode(graph::InputUnit, {graph::InputUnitType, graph::VideoDeviceSubtype}, input));
    Value devices;
    (void)DeviceLayer::video().getProperty(kDeviceSystemObject, {fourCC("dev#")}, devices);
    lumavex::test::require(graph->setProperty(input, {graph::DeviceObject}, devices.arrayValue().at(0)));
    lumavex::test::require(graph->addNode(graph::NativeVideoFanOut, graph::FanOutUnit, fanOut));
    lumavex::test::require(graph->addNode(graph::VideoCompressor, graph::CompressorUnit, compressor));
    lumavex::test::require(graph->addNode(graph::FileWriter, graph::FileWriterUnit, writer));
    lumavex::test::require(graph->connectNodeInput(input, 0, fanOut, 0));
    lumavex::test::require(graph->connectNodeToFanOut(compressor, 0, fanOut, nullptr));
    lumavex::test::require(graph->connectNodeInput(compressor, 0, writer, 0));
    lumavex::test::require(graph->setProperty(compressor, {graph::CodecType}, Value(fourCC("avc1"))));
    std::string path = argv[1];
    lumavex::test::require(graph->setProperty(writer, {graph::WriterControlCallback, kGraphInputScope, 0},
        Value(std::make_shared<GraphFileControl>([&](std::uint32_t, FileWritingControlToken& token) {
            // The callback comes again with later buffers, so a start that isn't possible yet is
            // simply tried on the next one, and a file being written is left alone. The line is
            // printed only after startWriting succeeds, and is flushed because a killed process
            // would lose buffered output.
            if (!token.unitIsWriting() && token.unitCanStartWriting()
                && token.startWriting({{kTLIOFileWritingOptionsKey_OutputFilePath, Value(path)}}) == noErr)
                std::cout << "started\n" << std::flush;
        }))));
    if (graph->start())
        return 1;
    // Never stopping the graph is the point: the file must be left without a proper end. The loop
    // also keeps `camera`, `graph` and `path`, which the callback refers to, alive.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}
