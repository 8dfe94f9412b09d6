// Says what a movie holds.

#include "OpenedMovie.h"

#include <cmath>
#include <iomanip>
#include <sstream>

using namespace lumavex;

namespace {

std::string seconds(LVTime time)
{
    double interval = 0;
    if (!LVGetTimeInterval(&interval, time))
        return "indefinite";
    return (std::ostringstream() << std::fixed << std::setprecision(3) << interval).str();
}

void describe(LVMovie& movie)
{
    auto [width, height] = movie.naturalSize();
    std::cout << "engine: " << (movie.usesOxilMedia() ? "modern" : "legacy") << '\n'
              << "duration: " << seconds(movie.duration()) << '\n'
              << "size: " << std::lround(width) << 'x' << std::lround(height) << '\n';

    for (int number = 1; const auto& track : movie.tracks()) {
        std::cout << "track " << number++ << ": " << track->mediaType().value_or("") << ' '
                  << track->attributeForKey(LVTrackFormatSummaryAttribute).stringValue() << '\n';
    }
    for (int number = 1; const Dictionary& chapter : movie.chapters()) {
        std::cout << "chapter " << number++ << ": " << seconds(LVTimeValue(chapter[LVMovieChapterStartTime])) << ' '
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
    std::vector<std::string> arguments(words + 1, words + count);
    bool isEditable = example::takeFlag(arguments, "--editable");
    bool wantsHelp = example::takeFlag(arguments, "--help");
    if (wantsHelp || arguments.size() != 1) {
        (wantsHelp ? std::cout : std::cerr) << "usage: lumavex-info [--editable] FILE|URL\n";
        return wantsHelp ? 0 : 2;
    }
    auto movie = example::openedMovie(arguments[0], isEditable);
    if (!movie)
        return 1;
    describe(*movie);
}
