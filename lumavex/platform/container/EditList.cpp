/*
 * Represents a track as a sequence of edits, each showing a range of media, or nothing, for some
 * duration. Operations leave their list as it is and build a new one by splitting and joining
 * trees, sharing the untouched nodes. Slicing, removing, inserting and scaling come down to
 * splitAt and operator+, which merges the two edits at the seam if one continues the other. Start
 * times aren't stored in the tree; they are added up from durations during a search or walk.
 */
#include <lumavex/platform/container/EditList.h>

#include <lumavex/platform/container/Media.h>

#include <algorithm>
#include <random>

namespace lumavex {
namespace {

bool isPositive(TLTime time) { return time.isNumeric() && time > kTLTimeZero; }

// An edit continues another of the same media if its range begins where the other's ends and plays
// at the same rate. After 10 seconds of media shown in 5, an edit of 2 seconds must show 4 of
// media, since 2 * 10 / 5 is 4. Empty edits need no such match.
bool continues(const Edit& first, const Edit& second)
{
    if (first.media != second.media)
        return false;
    return first.isEmpty()
        || (first.mediaRange.end() == second.mediaRange.start
            && TLTimeRescale(second.duration, first.duration, first.mediaRange.duration) == second.mediaRange.duration);
}

Edit joined(Edit first, const Edit& second)
{
    first.mediaRange.duration += second.mediaRange.duration;
    first.duration += second.duration;
    return first;
}

Edit part(const Edit& edit, TLTime from, TLTime to)
{
    return {edit.media, TLTimeRange::between(edit.mediaTimeAt(from), edit.mediaTimeAt(to)), to - from};
}

} // namespace

TLTime Edit::mediaTimeAt(TLTime offset) const
{
    // Equal durations skip the rescaling and any rounding it brings. Where 10 seconds of media
    // fill 5, an offset of 1 lands 2 seconds into the media.
    return mediaRange.start
        + (mediaRange.duration == duration ? offset : TLTimeRescale(offset, duration, mediaRange.duration));
}

TLTime PlacedEdit::toTrackTime(TLTime mediaTime) const
{
    // An empty media range has no length to scale by.
    if (mediaRange.isEmpty())
        return start;
    return start + TLTimeRescale(mediaTime - mediaRange.start, mediaRange.duration, duration);
}

/// The edits are kept in order in a randomised binary tree whose nodes never change.
struct EditList::Node {
    Tree left;
    Edit edit;
    Tree right;
    TLTime duration;
    std::size_t size;
    /// The media that every edit of the subtree with any presents, if they all present the same;
    /// null when none presents any, or when `presentsSeveral`. Asking a track for its media then
    /// costs a walk of the parts that mix media, rather than of every edit.
    const Media* onlyMedia = nullptr;
    bool presentsSeveral = false;

    static TLTime durationOf(const Tree& tree) { return tree ? tree->duration : kTLTimeZero; }
    static std::size_t sizeOf(const Tree& tree) { return tree ? tree->size : 0; }

    static Tree make(const Tree& left, const Edit& edit, const Tree& right)
    {
        Node node {
            left, edit, right, durationOf(left) + edit.duration + durationOf(right), sizeOf(left) + 1 + sizeOf(right)};
        for (const Node* part : {left.get(), right.get()}) {
            if (part)
                node.include(part->onlyMedia, part->presentsSeveral);
        }
        node.include(edit.media.get(), false);
        return std::make_shared<const Node>(std::move(node));
    }

    void include(const Media* media, bool isSeveral)
    {
        // Once set, presentsSeveral stays set and onlyMedia stays null. Including A and then null
        // leaves A; B then makes it several, and another A doesn't undo that.
        presentsSeveral |= isSeveral || (media && onlyMedia && media != onlyMedia);
        onlyMedia = presentsSeveral ? nullptr : (media ? media : onlyMedia);
    }

    /// The owner of the one media of a subtree that presents no other.
    static const MediaRef& ownerOfOnlyMedia(const Node* node)
    {
        // Needs a node whose onlyMedia isn't null. If neither this edit nor the left subtree
        // presents it, the right one must, so the walk can't run off the tree.
        while (node->edit.media.get() != node->onlyMedia)
            node = node->left && node->left->onlyMedia ? node->left.get() : node->right.get();
        return node->edit.media;
    }

    static Tree balanced(std::span<const Edit> edits)
    {
        std::size_t middle = edits.size() / 2;
        return edits.empty() ? nullptr
                             : make(balanced(edits.first(middle)), edits[middle], balanced(edits.subspan(middle + 1)));
    }

    /// Every edit is equally likely to become the root, which keeps the tree shallow.
    static Tree join(const Tree& left, const Edit& edit, const Tree& right)
    {
        thread_local std::minstd_rand random;
        // With 3 edits on the left and 1 on the right, picks 0 to 2 keep the left root, 3 makes
        // the new edit the root and 4 keeps the right root.
        std::size_t pick = random() % (sizeOf(left) + 1 + sizeOf(right));
        if (pick < sizeOf(left))
            return make(left->left, left->edit, join(left->right, edit, right));
        if (pick > sizeOf(left))
            return make(join(left, edit, right->left), right->edit, right->right);
        return make(left, edit, right);
    }

    static std::pair<Tree, Tree> split(const Tree& tree, TLTime time)
    {
        if (!tree || time <= kTLTimeZero)
            return {nullptr, tree};
        if (time >= tree->duration)
            return {tree, nullptr};
        const Edit& edit = tree->edit;
        // Past the two checks above, the time lies strictly inside this subtree. The offset counts
        // from the start of the root's own edit: with 3 seconds on the left and an edit of 4,
        // splitting at 5 gives offset 2 and cuts the edit in half.
        TLTime offset = time - durationOf(tree->left);
        if (offset <= kTLTimeZero) {
            auto [before, after] = split(tree->left, time);
            return {before, make(after, edit, tree->right)};
        }
        if (offset >= edit.duration) {
            auto [before, after] = split(tree->right, offset - edit.duration);
            return {make(tree->left, edit, before), after};
        }
        return {join(tree->left, part(edit, kTLTimeZero, offset), nullptr),
            join(nullptr, part(edit, offset, edit.duration), tree->right)};
    }

    static Tree withoutFirst(const Tree& tree, Edit& first)
    {
        if (tree->left)
            return make(withoutFirst(tree->left, first), tree->edit, tree->right);
        first = tree->edit;
        return tree->right;
    }

    static Tree withoutLast(const Tree& tree, Edit& last)
    {
        if (tree->right)
            return make(tree->left, tree->edit, withoutLast(tree->right, last));
        last = tree->edit;
        return tree->left;
    }

    static void collect(const Tree& tree, std::vector<PlacedEdit>& edits)
    {
        if (!tree)
            return;
        collect(tree->left, edits);
        edits.push_back({tree->edit, edits.empty() ? kTLTimeZero : edits.back().end()});
        collect(tree->right, edits);
    }

    static void collectMedia(const Node* node, std::vector<std::shared_ptr<const Media>>& media)
    {
        auto add = [&](const MediaRef& found) {
            if (found && std::ranges::find(media, found) == media.end())
                media.push_back(found);
        };
        // Left before right keeps the media in order of first appearance. A subtree with a single
        // media ends the loop and is answered by one walk.
        for (; node && node->presentsSeveral; node = node->right.get()) {
            collectMedia(node->left.get(), media);
            add(node->edit.media);
        }
        if (node && node->onlyMedia)
            add(ownerOfOnlyMedia(node));
    }

    /// `isBefore(a, b)` says whether time `a` counts as before boundary `b`.
    static std::optional<PlacedEdit> find(const Node* node, TLTime time, auto isBefore)
    {
        for (TLTime origin = kTLTimeZero; node;) {
            TLTime start = origin + durationOf(node->left);
            if (isBefore(time, start)) {
                node = node->left.get();
                continue;
            }
            origin = start + node->edit.duration;
            if (isBefore(time, origin))
                return PlacedEdit {node->edit, start};
            node = node->right.get();
        }
        return std::nullopt;
    }
};

EditList::EditList(const std::vector<Edit>& edits)
{
    std::vector<Edit> kept;
    for (const Edit& edit : edits) {
        // Other methods count on this: padded passes a zero or negative length when the list is
        // already long enough, and scaling to zero removes the range.
        if (!isPositive(edit.duration))
            continue;
        if (!kept.empty() && continues(kept.back(), edit))
            kept.back() = joined(kept.back(), edit);
        else
            kept.push_back(edit);
    }
    _root = Node::balanced(kept);
}

EditList EditList::whole(const MediaRef& media)
{
    return EditList({Edit::of(media, {kTLTimeZero, media->duration()})});
}

EditList EditList::withTree(Tree root)
{
    EditList list;
    list._root = std::move(root);
    return list;
}

TLTime EditList::duration() const { return Node::durationOf(_root); }

std::size_t EditList::size() const { return Node::sizeOf(_root); }

std::vector<PlacedEdit> EditList::edits() const
{
    std::vector<PlacedEdit> edits;
    edits.reserve(size());
    Node::collect(_root, edits);
    return edits;
}

std::vector<std::shared_ptr<const Media>> EditList::media() const
{
    std::vector<std::shared_ptr<const Media>> media;
    Node::collectMedia(_root.get(), media);
    return media;
}

std::optional<PlacedEdit> EditList::editAt(TLTime trackTime) const
{
    // A time on a boundary belongs to the later edit. With edits over 0 to 2 and 2 to 5, time 2
    // finds the second and time 5 none.
    return Node::find(_root.get(), trackTime, std::less());
}

std::optional<PlacedEdit> EditList::editBefore(TLTime trackTime) const
{
    // Here the earlier edit wins: with the same two edits, 2 finds the first, 5 the second and 0
    // none.
    return Node::find(_root.get(), trackTime, std::less_equal());
}

std::pair<EditList, EditList> EditList::splitAt(TLTime time) const
{
    auto [before, after] = Node::split(_root, time);
    return {withTree(before), withTree(after)};
}

EditList EditList::operator+(const EditList& following) const
{
    // withoutLast and withoutFirst can't take an empty tree.
    if (empty() || following.empty())
        return empty() ? following : *this;
    Edit last;
    Edit first;
    Tree before = Node::withoutLast(_root, last);
    Tree after = Node::withoutFirst(following._root, first);
    return withTree(
        continues(last, first) ? Node::join(before, joined(last, first), after) : Node::join(_root, first, after));
}

EditList EditList::slice(TLTimeRange range) const
{
    // The end is cut first, while both times still count from this list's start; cutting at the
    // start shifts the times of what follows.
    return range.isEmpty() ? EditList() : splitAt(range.end()).first.splitAt(range.start).second;
}

EditList EditList::removing(TLTimeRange range) const
{
    return range.isEmpty() ? *this : splitAt(range.start).first + splitAt(range.end()).second;
}

EditList EditList::inserting(const EditList& other, TLTime time) const
{
    if (other.empty() || !time.isNumeric())
        return *this;
    // Inserting at 5 into a list of 3 seconds first adds an empty edit of 2, so that the new edits
    // land at their time.
    auto [before, after] = padded(time).splitAt(time);
    return before + other + after;
}

EditList EditList::insertingEmpty(TLTimeRange range) const
{
    return inserting(EditList({Edit::empty(range.duration)}), range.start);
}

EditList EditList::scaling(TLTimeRange range, TLTime newDuration) const
{
    if (range.isEmpty() || !range.duration.isNumeric() || !newDuration.isNumeric())
        return *this;
    // Scaling the boundaries keeps the total right even where a time has to be rounded.
    auto scaled = [&](TLTime time) { return TLTimeRescale(time, range.duration, newDuration); };
    // Edit times in the slice count from the start of the range. Three equal edits stretched to 10
    // whole units end at 3, 7 and 10, so they last 3, 4 and 3 and no unit is lost.
    std::vector<Edit> stretched;
    for (const PlacedEdit& edit : slice(range).edits())
        stretched.push_back({edit.media, edit.mediaRange, scaled(edit.end()) - scaled(edit.start)});
    return splitAt(range.start).first + EditList(stretched) + splitAt(range.end()).second;
}

EditList EditList::padded(TLTime length) const { return *this + EditList({Edit::empty(length - duration())}); }

bool EditList::operator==(const EditList& other) const
{
    // Equal lists can have trees of different shapes, so unless they share a root their edits are
    // compared in order.
    return _root == other._root || std::ranges::equal(edits(), other.edits(), std::equal_to<>());
}

} // namespace lumavex
