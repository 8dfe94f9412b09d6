/*
 * Makes test clips with `ffmpeg` and takes media apart again to check it. clip() turns a recipe
 * into a Plan, whose hash names the file in a shared folder, so a clip is made once and then
 * reused. The other functions decode or probe a file with the command line tools, or measure pitch
 * and marks in decoded sound. The marks they look for are the loud starts of seconds that Plan
 * puts into its tones.
 */
#include <tests/support/Clips.h>

#include <lumavex/platform/base/FileDescriptor.h>
#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/Text.h>
#include <tests/support/Process.h>
#include <tests/support/TemporaryDirectory.h>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace lumavex::test {
namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

void append(Words& words, const Words& more) { words.insert(words.end(), more.begin(), more.end()); }

// Throws with the command's own errors if it fails, so callers needn't check a status.
std::string outputOf(const Words& command)
{
    auto result = run(command);
    if (result.status != 0)
        throw std::runtime_error(formatString("%@ failed: %@", command, result.errors));
    return result.output;
}

double secondsOf(const ClipRecipe& recipe) { return double(recipe.frameCount) / recipe.framesPerSecond; }

/// Frames are painted this small, and enlarged by `ffmpeg`.
constexpr int paintedWidth = 16, paintedHeight = 4;

// At 16 by 4 pixels a bar is one pixel wide, and the rows are sampled at 0.125, 0.375, 0.625 and
// 0.875: two of bars, one inverted and one of patches.
std::string paintedFrames(const ClipRecipe& recipe)
{
    constexpr std::size_t frameSize = paintedWidth * paintedHeight * 3;
    std::string frames(frameSize * recipe.frameCount, 0);
    for (int index = 0; index < recipe.frameCount; ++index)
        paintRGB(barCodePicture(recipe.firstFrame + index), &frames[index * frameSize], paintedWidth, paintedHeight,
            paintedWidth * 3);
    return frames;
}

// A subtitle starts at the second of its index and lasts half a second: the third runs from
// 00:00:02,000 to 00:00:02,500. The index fills the seconds field, so there is room for 60.
std::string subtitleScript(const Words& subtitles)
{
    std::string script;
    for (std::size_t index = 0; index < subtitles.size(); ++index)
        script
            += formatString("%d\n00:00:%02d,000 --> 00:00:%02d,500\n%@\n\n", index + 1, index, index, subtitles[index]);
    return script;
}

// Splits the clip evenly, in milliseconds: two chapters in four seconds run from 0 to 2000 and
// from 2000 to 4000. The list must not be empty, as its size is a divisor.
std::string chapterScript(const ClipRecipe& recipe)
{
    std::string script = ";FFMETADATA1\n";
    double length = secondsOf(recipe) * 1000 / double(recipe.chapters.size());
    for (int index = 0; const auto& name : recipe.chapters) {
        script += formatString(
            "[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%@\n", index * length, (index + 1) * length, name);
        ++index;
    }
    return script;
}

/// The command that makes a clip, and the files that it reads from its working directory.
struct Plan {
    Words inputs, outputs;
    std::map<std::string, std::string> files;
    int inputCount = 0;

    // Returns the number by which `ffmpeg` knows the input. It counts them in the order given, so
    // inputs must be added one at a time and stay in order.
    std::string addInput(const Words& words)
    {
        append(inputs, words);
        return std::to_string(inputCount++);
    }

    void addVideo(const ClipRecipe& recipe)
    {
        files["frames"] = paintedFrames(recipe);
        auto input
            = addInput({"-f", "rawvideo", "-pix_fmt", "rgb24", "-s", formatString("%dx%d", paintedWidth, paintedHeight),
                "-r", std::to_string(recipe.framesPerSecond), "-i", "frames"});
        const auto& codec = recipe.videoCodec;
        bool isRGB = codec == "png" || codec == "cinepak" || codec == "rawvideo";
        bool isLarge = recipe.height > 576 && codec != "mjpeg"; // JPEG has one matrix for all sizes.
        // Enlarging by nearest neighbour keeps the edges of bars and patches sharp. The second
        // scale sets the matrix for the change from RGB.
        append(outputs,
            {"-map", input, "-c:v", codec, "-g", std::to_string(recipe.keyFrameInterval), "-vf",
                formatString("scale=%d:%d:flags=neighbor,format=rgb24,setsar=1,scale=out_color_matrix=%@", recipe.width,
                    recipe.height, isLarge ? "bt709" : "bt601")});
        // Decoders go by this tag, so it must name the matrix that the filter used, or the patches
        // come back in the wrong colours.
        if (!isRGB)
            append(outputs,
                {"-pix_fmt", codec == "mjpeg" ? "yuvj420p" : "yuv420p", "-colorspace",
                    isLarge ? "bt709" : "smpte170m"});

        auto bFrames = std::to_string(recipe.bFrames);
        // Scene cut detection is off where it is named here, because each painted frame differs
        // from the last and could otherwise become a key frame outside the chosen interval.
        const std::map<std::string, Words> tuning = {
            {"libx264", {"-preset", "veryfast", "-bf", bFrames, "-x264-params", "scenecut=0:b-adapt=0"}},
            {"libx265", {"-preset", "ultrafast", "-x265-params", "log-level=none:scenecut=0:bframes=" + bFrames}},
            {"libvpx-vp9", {"-deadline", "realtime", "-cpu-used", "8"}},
            {"libaom-av1", {"-usage", "realtime", "-cpu-used", "8"}},
            {"mpeg4", {"-q:v", "3", "-bf", bFrames, "-sc_threshold", "1000000000"}},
            {"mpeg2video", {"-q:v", "3", "-bf", bFrames, "-sc_threshold", "1000000000"}},
        };
        append(outputs, tuning.contains(codec) ? tuning.at(codec) : Words {"-q:v", "3"});
    }

    void addSound(const ClipRecipe& recipe)
    {
        for (int track = 0; const auto& language : recipe.languages) {
            // The tone is loud for the first `markSeconds` of each second and quiet for the rest,
            // which marksIn() relies on. The second track has twice the pitch of the first, so
            // pitchOf() can tell them apart.
            auto tone = formatString("aevalsrc='if(lt(mod(t,1),%f),0.8,0.2)*sin(2*PI*%f*t)':s=%d,atrim=end=%f",
                markSeconds, tonePitch * (track + 1), recipe.sampleRate, secondsOf(recipe));
            // Items in braces are evaluated from left to right, so the input is added before
            // `track` moves on.
            append(outputs,
                {"-map", addInput({"-f", "lavfi", "-i", tone}), formatString("-metadata:s:a:%d", track++),
                    "language=" + language});
        }
        append(outputs, {"-c:a", recipe.audioCodec, "-ac", std::to_string(recipe.channelCount)});
    }

    explicit Plan(const ClipRecipe& recipe)
    {
        if (!recipe.videoCodec.empty())
            addVideo(recipe);
        if (!recipe.audioCodec.empty())
            addSound(recipe);
        if (!recipe.subtitles.empty()) {
            files["text.srt"] = subtitleScript(recipe.subtitles);
            const char* codec = recipe.container == "mkv" ? "srt" : recipe.container == "webm" ? "webvtt" : "mov_text";
            append(outputs, {"-map", addInput({"-i", "text.srt"}), "-c:s", codec, "-metadata:s:s:0", "language=eng"});
        }
        if (!recipe.chapters.empty()) {
            files["chapters"] = chapterScript(recipe);
            append(outputs, {"-map_chapters", addInput({"-f", "ffmetadata", "-i", "chapters"})});
        }
        // These come last, so that a recipe can override the options above.
        append(outputs, recipe.options);
    }

    // Covers the command and the contents of its files, so a change to either gives a new name and
    // old clips are not mistaken for new ones.
    std::size_t hash() const
    {
        std::string all = formatString("%@%@", inputs, outputs);
        for (const auto& file : files)
            all += file.second;
        return std::hash<std::string> {}(all);
    }

    void carryOut(const fs::path& path) const
    {
        TemporaryDirectory directory;
        for (const auto& [name, contents] : files)
            std::ofstream(directory.file(name), std::ios::binary) << contents;
        Words command {"env", "-C", directory.path(), "ffmpeg", "-v", "error"};
        append(command, inputs);
        append(command, outputs);
        command.push_back(path.filename());
        outputOf(command);
        // The clip is moved into place once it is finished. A failed command throws before this,
        // so `path` doesn't come to hold half a clip. A rename doesn't copy, so both places must
        // be on one file system.
        fs::rename(directory.path() / path.filename(), path);
    }
};

} // namespace

std::string clip(const ClipRecipe& recipe)
{
    Plan plan(recipe);
    // The user's number keeps users of one machine out of each other's folders.
    fs::path folder = fs::temp_directory_path() / formatString("lumavex-clips-%d", getuid());
    fs::create_directories(folder);
    std::string path = folder / formatString("%016x.%@", plan.hash(), recipe.container);

    // Tests run as parallel processes; the first to ask makes the clip while the others wait.
    FileDescriptor lock(open((path + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
    flock(lock.get(), LOCK_EX);
    // This has to be asked under the lock, or two processes could both find the clip missing. The
    // lock lasts until its descriptor is closed.
    if (!fs::exists(path))
        plan.carryOut(path);
    return path;
}

std::vector<std::string> realRecordings()
{
    Words paths;
    for (const auto& entry : fs::recursive_directory_iterator("/usr/share/forensics-samples/original-files")) {
        auto folder = entry.path().parent_path().filename().string();
        if (entry.is_regular_file() && (folder.starts_with("movie") || folder.starts_with("audio")))
            paths.push_back(entry.path());
    }
    // Directories are listed in no fixed order, so sorting keeps the result the same from run to
    // run.
    std::ranges::sort(paths);
    return paths;
}

std::vector<int> decodedBarCodes(const std::string& path)
{
    constexpr int width = 64, height = 32, frameSize = width * height * 3;
    // With passthrough, frames are neither repeated nor dropped to fit a rate, so there is one
    // code for each decoded frame. A frame that can't be read gives -1.
    auto frames = outputOf({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v:0", "-fps_mode", "passthrough", "-s",
        formatString("%dx%d", width, height), "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    std::vector<int> codes;
    for (std::size_t offset = 0; offset + frameSize <= frames.size(); offset += frameSize)
        codes.push_back(readBarCode(pictureOfPixels(&frames[offset], width, height, width * 3, "RGB")));
    return codes;
}

std::vector<float> decodedSound(const std::string& path, int track)
{
    auto bytes = outputOf({"ffmpeg", "-v", "error", "-i", path, "-map", formatString("0:a:%d", track), "-ac", "1",
        "-ar", "48000", "-f", "f32le", "-"});
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::ranges::copy(bytes, reinterpret_cast<char*>(samples.data()));
    return samples;
}

std::string decodingComplaints(const std::string& path)
{
    // The question marks let a file lack video or sound. A failure without a message still gets
    // one, so an empty result means success.
    auto result = run({"ffmpeg", "-v", "error", "-i", path, "-map", "0:v?", "-map", "0:a?", "-f", "null", "-"});
    return result.status != 0 && result.errors.empty() ? "ffmpeg failed" : result.errors;
}

std::vector<std::string> probe(
    const std::string& path, const std::string& entries, const std::vector<std::string>& options)
{
    Words command {"ffprobe", "-v", "error", "-of", "csv=p=0", "-show_entries", entries};
    append(command, options);
    command.push_back(path);
    std::string output = outputOf(command);
    Words lines;
    for (auto line : split(output, '\n')) {
        if (!line.empty())
            lines.emplace_back(line);
    }
    return lines;
}

// Counts up or down with both ends included: 3 and 1 give 3, 2, 1, and equal ends give one number.
std::vector<int> numbers(int first, int last)
{
    std::vector<int> all {first};
    while (all.back() != last)
        all.push_back(all.back() + (last > first ? 1 : -1));
    return all;
}

double pitchOf(std::span<const float> mono, int sampleRate)
{
    // The middle of the periods between rises, so that gaps and clicks don't count.
    constexpr float threshold = 0.01f;
    std::vector<double> periods;
    std::optional<double> lastRise;
    bool wasLow = false;
    for (std::size_t index = 1; index < mono.size(); ++index) {
        // A rise counts after the sound has been below the threshold, so small noise around zero
        // adds none.
        wasLow |= mono[index - 1] < -threshold;
        if (!wasLow || mono[index] <= 0)
            continue;
        // Places the crossing between two samples: -0.3 at 4 and 0.1 at 5 give 5 - 0.1 / 0.4 =
        // 4.75. The earlier sample isn't positive here, so the divisor is above zero.
        double rise = double(index) - mono[index] / (mono[index] - mono[index - 1]);
        if (lastRise)
            periods.push_back(rise - *lastRise);
        lastRise = rise;
        wasLow = false;
    }
    std::ranges::sort(periods);
    // Fewer than two rises leave no period, and the pitch is then 0.
    return periods.empty() ? 0 : sampleRate / periods[periods.size() / 2];
}

std::vector<double> marksIn(std::span<const float> mono, int sampleRate)
{
    float peak = 0;
    for (float sample : mono)
        peak = std::max(peak, std::abs(sample));
    std::vector<double> marks;
    double lastLoud = -1;
    for (std::size_t index = 0; index < mono.size(); ++index) {
        double seconds = double(index) / sampleRate;
        // The limit lies between the two levels of a tone: with a peak of 0.8 it is 0.44, well
        // over the quiet 0.2. In silence the peak is 0 and no sample passes.
        if (std::abs(mono[index]) <= peak * 0.55)
            continue;
        // Each loud sample moves `lastLoud`, so the dips within a wave don't start a new mark; a
        // longer quiet stretch does. Starting at -1 lets sound that is loud from the first sample
        // count.
        if (seconds - std::exchange(lastLoud, seconds) > markSeconds)
            marks.push_back(seconds);
    }
    return marks;
}

} // namespace lumavex::test
