// Writes the frames that a movie shows at some times, as PNG, JPEG or TIFF files.

#include "OpenedMovie.h"

using namespace lumavex;

namespace {

const example::Description description {
    .name = "lumavex-frame",
    .usage = "usage: lumavex-frame [--editable] FILE SECONDS OUT.png [SECONDS OUT.png]...\n",
    .purpose = "Writes the frame that a movie shows at each time into a picture file, in the format that its\n"
               "name says: .png, .jpg or .jpeg, .tif or .tiff.",
    .arguments = {{"FILE", "a movie file, or the http or https URL of one"},
        {"SECONDS", "a time in the movie, in decimal seconds, such as 1.5"}, {"OUT.png", "the picture file to write"}},
    .options = {{"--editable", "", "open it for editing, so that the legacy engine reads it"}},
    .examples = "  lumavex-frame holiday.mp4 1.5 first.png 3 second.jpg\n",
    .destination = "An existing OUT.png",
};

const std::vector<std::string_view> pictureExtensions {".png", ".jpg", ".jpeg", ".tif", ".tiff"};

ImageFileType typeOf(const std::string& path)
{
    std::string extension = example::extensionOf(path);
    return extension.starts_with(".j") ? ImageFileType::JPEG
        : extension.starts_with(".t")  ? ImageFileType::TIFF
                                       : ImageFileType::PNG;
}

/// Whether the movie shows a picture at that time: before its end, or at 0 in a movie whose pictures all
/// start at 0, which lasts no time at all and yet shows its first picture there.
bool isWithin(LVMovie& movie, LVTime time)
{
    return LVTimeCompare(time, movie.duration()) < 0
        || (LVTimeCompare(time, LVZeroTime) == 0 && LVTimeCompare(movie.duration(), LVZeroTime) == 0);
}

std::shared_ptr<DWImage> frameAt(LVMovie& movie, LVTime time, const std::string& seconds)
{
    std::shared_ptr<ZKError> error;
    auto image = std::dynamic_pointer_cast<DWImage>(
        movie.frameImageAtTime(time, {{LVMovieFrameImageType, LVMovieFrameImageTypeDWImageRef}}, &error));
    if (!image)
        std::cerr << "lumavex-frame: " << seconds << ": "
                  << (error ? error->localizedDescription() : "The movie has no picture then.") << '\n';
    return image;
}

} // namespace

int main(int count, char** words)
{
    example::CommandLine command(description, count, words);
    if (command.status)
        return *command.status;
    const auto& operands = command.operands;
    if (operands.size() < 3 || operands.size() % 2 == 0)
        return command.failWithUsage();
    // Mistakes in the command line are named before the movie is opened.
    std::vector<LVTime> times;
    for (std::size_t index = 1; index < operands.size(); index += 2) {
        auto time = example::timeFromText(operands[index]);
        if (!time || time->timeValue < 0)
            return command.fail(operands[index] + ": not a time; give decimal seconds from 0, such as 1.5");
        if (auto refused = example::refusedDestination(operands[index + 1], pictureExtensions))
            return *(command.status = refused);
        times.push_back(*time);
    }
    auto movie = example::openedMovie(operands[0], command.has("--editable"));
    if (!movie)
        return 1;
    if (!movie->hasVideo()) {
        std::cerr << operands[0] << ": the movie has no pictures\n";
        return 1;
    }
    // Every picture is had before the first file is written, so that a time that fails leaves nothing behind.
    std::vector<std::shared_ptr<DWImage>> frames;
    for (std::size_t index = 1; index < operands.size(); index += 2) {
        if (!isWithin(*movie, times[index / 2])) {
            std::cerr << "lumavex-frame: " << operands[index] << ": the movie ends at "
                      << example::secondsText(movie->duration()) << " seconds\n";
            return 1;
        }
    }
    for (std::size_t index = 1; index < operands.size(); index += 2) {
        frames.push_back(frameAt(*movie, times[index / 2], operands[index]));
        if (!frames.back())
            return 1;
    }
    for (std::size_t index = 0; index < frames.size(); ++index) {
        const std::string& path = operands[2 * index + 2];
        std::shared_ptr<ZKError> error;
        if (!writeFile(path, encodeImageFile(*frames[index], typeOf(path)).bytes(), &error)) {
            std::cerr << example::failureOf(path, *error) << '\n';
            return 1;
        }
    }
}
