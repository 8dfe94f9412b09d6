// Says what a movie holds.

#include "OpenedMovie.h"

#include <cmath>
#include <iomanip>
#include <sstream>

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-info",
    .usage = "usage: lumavex-info [--editable] FILE|URL\n",
    .purpose = "Says what a movie holds: the engine that plays it, its duration and picture size, its tracks\n"
               "(codec, frame rate, bit rate, rotation), its chapters and its metadata.",
    .arguments = {{"FILE|URL", "a movie file, or the http or https URL of one"}},
    .options = {{"--editable", "", "open it for editing, so that the legacy engine reads it"}},
    .examples = "  lumavex-info holiday.mp4\n  lumavex-info --editable https://example.com/holiday.mov\n",
};

std::string capitalized(std::string text)
{
    if (!text.empty())
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

/// Frames a second, as the track counts them; 0 for none.
double frameRate(const LVTrack& track)
{
    if (float rate = track.floatFrameRate(); rate > 0)
        return rate;
    return track.fixedFrameRate() / 65536.0;
}

/// The codec's name, or else its tag; nothing for a track whose description is missing.
std::optional<std::string> codecOf(const LVTrack& track)
{
    for (auto name : {track.codecName(), track.mediaSubType()}) {
        if (name && !name->empty())
            return name;
    }
    return std::nullopt;
}

/// The codec and its particulars; both engines describe a track alike.
std::string summary(const LVTrack& track)
{
    std::ostringstream text;
    if (track.isChapterTrack()) {
        text << "chapters";
    } else if (track.isTimeCode()) {
        text << "time code";
    } else if (!codecOf(track)) {
        text << "(no description of its samples)";
    } else if (track.mediaType() != LVMediaTypeVideo) {
        text
            << (track.mediaType() == LVMediaTypeSound ? track.audioFormatString() : track.formatSummary()).value_or("");
    } else {
        // The codec's name, where a file may hold its encoder's in place of a format name. The size is the
        // one that the track's header gives, which both engines answer alike, rather than that of its
        // description, which the modern engine answers for its dimensions.
        auto [width, height] = track.naturalSize();
        text << *codecOf(track) << ", " << std::lround(width) << " × " << std::lround(height) << ", "
             << capitalized(track.depthString().value_or(""));
        if (double rate = frameRate(track); rate > 0)
            text << ", " << std::setprecision(4) << rate << " fps";
        // How far the picture is turned, clockwise, to be shown. A movie open for playback keeps its
        // tracks' matrices to itself.
        if (!track.restrictedToPlaybackAPI()) {
            const DWAffineTransform m = track.affineTransform();
            if (long degrees = std::lround(std::atan2(-m.b, m.a) * 180 / std::numbers::pi); degrees != 0)
                text << ", rotated " << (degrees + 360) % 360 << "°";
        }
    }
    // A few bytes a second, such as chapter titles take, read better as nothing than as 0 kbit/s.
    if (int kilobits = (track.dataRate() * 8 + 500) / 1000; kilobits > 0)
        text << ", " << kilobits << " kbit/s";
    return text.str();
}

/// Why a movie that was opened for playback went to the legacy engine: the tracks that the modern one can't play.
std::string whyLegacy(const LVMovie& movie)
{
    std::string tracks;
    for (int number = 1; const auto& track : movie.tracks()) {
        Tetrakind type = LVTetrakindForString(track->mediaType().value_or(""));
        Tetrakind codec = LVTetrakindForString(track->mediaSubType().value_or(""));
        if (!isDecodable(type, codec)) {
            tracks += tracks.empty() ? "" : "; ";
            auto name = codecOf(*track);
            tracks += "track " + std::to_string(number) + (name ? ", " + *name : ", which has no description");
        }
        ++number;
    }
    return tracks.empty() ? " (the modern engine can't open the file)"
                          : " (the modern engine can't play " + tracks + ")";
}

void describe(LVMovie& movie, bool isEditable)
{
    auto [width, height] = movie.naturalSize();
    std::cout << "engine: " << (movie.usesOxilMedia() ? "modern" : "legacy")
              << (movie.usesOxilMedia() || isEditable ? "" : whyLegacy(movie)) << '\n'
              << "duration: " << example::secondsText(movie.duration()) << '\n';
    if (movie.hasVideo())
        std::cout << "size: " << std::lround(width) << 'x' << std::lround(height) << '\n';

    for (int number = 1; const auto& track : movie.tracks())
        std::cout << "track " << number++ << ": " << track->mediaType().value_or("") << ' ' << summary(*track) << '\n';
    for (int number = 1; const Dictionary& chapter : movie.chapters()) {
        std::cout << "chapter " << number++ << ": "
                  << example::secondsText(LVTimeValue(chapter[LVMovieChapterStartTime])) << ' '
                  << chapter[LVMovieChapterName] << '\n';
    }
    for (const auto& item : movie.commonMetadata()) {
        std::cout << item->key() << ": ";
        if (auto data = item->value().as<Data>())
            std::cout << data->size() << " bytes\n";
        else
            std::cout << item->value() << '\n';
    }
}

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    if (command.operands.size() != 1)
        return command.failWithUsage();
    auto movie = example::openedMovie(command.operands[0], command.has("--editable"));
    if (!movie)
        return 1;
    describe(*movie, command.has("--editable"));
}
