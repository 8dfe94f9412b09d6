#pragma once

#include <lumavex/platform/container/Media.h>

#include <vector>

namespace lumavex {

/// The stretches of media that a thread's readers couldn't decode, for work that must not pass off
/// silence or a held picture as the movie's own, as an export. Readers tell the collector that their
/// thread has set up, if there is one; a player sets up none, and plays on over the damage.
class DecodingDamage {
public:
    struct Stretch {
        /// Only to be compared: the stretch lies in this media.
        const Media* media = nullptr;
        /// In media time.
        TLTimeRange range;
    };

    /// Collects what the calling thread's readers report for as long as it lives. One thread only.
    class Collector {
    public:
        Collector();
        ~Collector();
        Collector(const Collector&) = delete;
        Collector& operator=(const Collector&) = delete;

        /// By media, and in time within each; stretches that meet are joined.
        [[nodiscard]] const std::vector<Stretch>& stretches() const { return _stretches; }

    private:
        friend class DecodingDamage;
        Collector* _outer;
        std::vector<Stretch> _stretches;
    };

    /// Says that `range` of `media` couldn't be decoded. Nothing without a collector.
    static void report(const Media& media, TLTimeRange range);
};

} // namespace lumavex
