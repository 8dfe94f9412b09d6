// Cuts the second second out of a movie and saves the rest as a new, self-contained file.
// usage: cut-second IN OUT

#include <lumavex/lumavex.h>

#include <iostream>

using namespace lumavex;

int main(int count, char** words)
{
    if (count != 3) {
        std::cerr << "usage: cut-second IN OUT\n";
        return 2;
    }
    std::shared_ptr<ZKError> error;
    auto movie = LVMovie::movieWithFile(words[1], &error);
    if (movie) {
        movie->setAttribute(true, LVMovieEditableAttribute);
        movie->deleteSegment(LVMakeTimeRange(LVMakeTime(1, 1), LVMakeTime(1, 1)));
        double seconds = 0;
        LVGetTimeInterval(&seconds, movie->duration());
        std::cout << "duration after the cut: " << seconds << " s\n";
        if (movie->writeToFile(words[2], {{LVMovieFlatten, true}}, &error))
            return 0;
    }
    std::cerr << words[1] << ": " << error->localizedDescription() << '\n';
    return 1;
}
