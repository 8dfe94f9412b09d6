// Writes the frames that a movie shows at some times, as PNG files.

#include "OpenedMovie.h"
#include <lumavex/platform/base/Files.h>
#include <lumavex/platform/graphics/ImageFile.h>

using namespace lumavex;

namespace {

bool writeFrame(LVMovie& movie, const std::string& seconds, const std::string& path)
{
    std::shared_ptr<ZKError> error;
    if (auto time = example::timeFromText(seconds)) {
        auto image = std::dynamic_pointer_cast<DWImage>(
            movie.frameImageAtTime(*time, {{LVMovieFrameImageType, LVMovieFrameImageTypeDWImageRef}}, &error));
        if (image && writeFile(path, encodeImageFile(*image, ImageFileType::PNG).bytes(), &error))
            return true;
    }
    std::cerr << seconds << ": " << (error ? error->localizedDescription() : "The movie has no such time.") << '\n';
    return false;
}

} // namespace

int main(int count, char** words)
{
    std::vector<std::string> arguments(words + 1, words + count);
    bool isEditable = example::takeFlag(arguments, "--editable");
    bool wantsHelp = example::takeFlag(arguments, "--help");
    if (wantsHelp || arguments.size() < 3 || arguments.size() % 2 == 0) {
        (wantsHelp ? std::cout : std::cerr)
            << "usage: lumavex-frame [--editable] FILE SECONDS OUT.png [SECONDS OUT.png]...\n";
        return wantsHelp ? 0 : 2;
    }
    auto movie = example::openedMovie(arguments[0], isEditable);
    if (!movie)
        return 1;
    for (std::size_t index = 1; index < arguments.size(); index += 2) {
        if (!writeFrame(*movie, arguments[index], arguments[index + 1]))
            return 1;
    }
}
