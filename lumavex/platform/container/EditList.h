#pragma once

#include <lumavex/platform/media/TLTime.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumavex {

class Media;

/// Presents a range of some media for a duration, or nothing for a duration.
struct Edit {
    /// Null for an empty edit.
    std::shared_ptr<const Media> media;
    /// A duration of zero holds one moment of the media.
    TLTimeRange mediaRange;
    TLTime duration;

    [[nodiscard]] static Edit empty(TLTime duration) { return {nullptr, {kTLTimeZero, kTLTimeZero}, duration}; }
    /// At its own speed.
    [[nodiscard]] static Edit of(std::shared_ptr<const Media> media, TLTimeRange range)
    {
        return {std::move(media), range, range.duration};
    }

    [[nodiscard]] bool isEmpty() const { return !media; }
    [[nodiscard]] double rate() const { return mediaRange.duration.seconds() / duration.seconds(); }
    /// The media time that is presented `offset` into the edit.
    [[nodiscard]] TLTime mediaTimeAt(TLTime offset) const;

    bool operator==(const Edit&) const = default;
};

/// An edit with its place in the track.
struct PlacedEdit : Edit {
    TLTime start;

    [[nodiscard]] TLTimeRange range() const { return {start, duration}; }
    [[nodiscard]] TLTime end() const { return start + duration; }
    [[nodiscard]] TLTime toMediaTime(TLTime trackTime) const { return mediaTimeAt(trackTime - start); }
    /// Also maps media times that are outside the edit.
    [[nodiscard]] TLTime toTrackTime(TLTime mediaTime) const;
};

/// Maps a track's time to the times of its media. Immutable, so any thread may read it.
///
/// The arithmetic is exact, and neighbouring edits that continue one another become one. Lists share
/// their structure: a copy costs nothing, and an operation takes time logarithmic in their length.
/// A range is clipped to the list, and one that isn't valid is empty.
class EditList {
public:
    EditList() = default;
    /// Leaves out edits that have no positive, finite duration.
    explicit EditList(const std::vector<Edit>& edits);
    /// All of the media, from time 0.
    [[nodiscard]] static EditList whole(const std::shared_ptr<const Media>& media);

    [[nodiscard]] TLTime duration() const;
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return !_root; }
    [[nodiscard]] std::vector<PlacedEdit> edits() const;
    /// Each media that the edits present, once, in the order of the edits. Quicker than `edits`,
    /// as it places nothing.
    [[nodiscard]] std::vector<std::shared_ptr<const Media>> media() const;
    /// The edit, perhaps an empty one, that `trackTime` is in. Nothing outside the list.
    [[nodiscard]] std::optional<PlacedEdit> editAt(TLTime trackTime) const;
    /// The edit that holds the moment just before `trackTime`.
    [[nodiscard]] std::optional<PlacedEdit> editBefore(TLTime trackTime) const;

    /// What is presented in `range`, moved to time 0.
    [[nodiscard]] EditList slice(TLTimeRange range) const;
    /// The list without `range`; later edits move up.
    [[nodiscard]] EditList removing(TLTimeRange range) const;
    /// Later edits move back. A time past the end is reached with an empty edit.
    [[nodiscard]] EditList inserting(const EditList& other, TLTime time) const;
    [[nodiscard]] EditList insertingEmpty(TLTimeRange range) const;
    /// Stretches `range` to `newDuration`. If the list ends within the range, its part is stretched in proportion.
    [[nodiscard]] EditList scaling(TLTimeRange range, TLTime newDuration) const;
    /// Lengthened with an empty edit, if it is shorter than that.
    [[nodiscard]] EditList padded(TLTime duration) const;
    [[nodiscard]] EditList operator+(const EditList& following) const;

    bool operator==(const EditList& other) const;

private:
    struct Node;
    using Tree = std::shared_ptr<const Node>;

    [[nodiscard]] static EditList withTree(Tree root);
    [[nodiscard]] std::pair<EditList, EditList> splitAt(TLTime time) const;

    Tree _root;
};

} // namespace lumavex
