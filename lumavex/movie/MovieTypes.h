#pragma once

#include <lumavex/core/ColorConversions.h>
#include <lumavex/core/ImageConversions.h>
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVTimeRange.h>
#include <lumavex/core/MatrixRecord.h>
#include <lumavex/platform/base/Geometry.h>
#include <lumavex/platform/base/ZKDate.h>
#include <lumavex/platform/media/AudioFormat.h>

namespace lumavex {

// What the operations of movies and tracks take and give.

class LVDataReference;
class LVDataReferenceEnumerator;
class LVImageConsumer;
class LVMedia;
class LVMetadataItem;
class LVMovie;
class LVNode;
class LVStream;
class LVTrack;
class ZKPasteboard;
class ZKUndoManager;
class ZKView;

/// Names an object inside LumavexServer; 0 names none.
using LVProxy = std::uint32_t;

/// Names a saved state of a movie's tracks, selection and time.
enum class LVMovieEditState : std::int32_t { None };

/// Levels from 0 to 1, one for each channel.
struct LVAudioVolumeLevels {
    std::vector<float> levels;
};

/// `channelCount` runs of `bandCount` levels.
struct LVAudioFrequencyLevels {
    std::uint32_t channelCount = 0;
    std::uint32_t bandCount = 0;
    std::vector<float> levels;
};

struct LVVRAngleRangeAtom {
    float minimumAngle = 0;
    float maximumAngle = 0;
};

/// Four corners in 16.16 fixed point.
struct LVPFixedQuad {
    struct Corner {
        std::int32_t x = 0;
        std::int32_t y = 0;
    } corners[4];
};

/// Names a codec or another part of the legacy engine.
struct ComponentDescription {
    Tetrakind type = 0;
    Tetrakind subtype = 0;
    Tetrakind manufacturer = 0;
    std::uint32_t flags = 0;
    std::uint32_t flagsMask = 0;
};

/// The answer of an engine that can't do what it is asked.
inline Failure failAsUnsupported(std::shared_ptr<ZKError>* error)
{
    return failWith(error, LVErrorFromErrstat(errUnsupported));
}

} // namespace lumavex
