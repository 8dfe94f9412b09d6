/*
 * A slider whose cell works in times, and which stands between that cell and a delegate. The cell
 * asks the timeline about a proposed time only while the timeline is set as the cell's delegate,
 * and the timeline passes the question on to its own. That link is renewed whenever the delegate
 * or the cell changes. The time ranges live in the cell, and the timeline merely forwards them.
 */
#include <lumavex/hud/LVHUDTimeline.h>

#include <lumavex/platform/base/KeyTable.h>

namespace lumavex {
namespace {

constexpr std::string_view archivedDelegateKey = "LVHUDTimelineDelegateKey";

} // namespace

LVHUDTimeline::LVHUDTimeline(const DWRect& frame)
    : LVHUDSlider(frame, std::make_shared<LVHUDTimelineCell>())
{
}

const KeyTable& LVHUDTimeline::keyTable() const
{
    // Built once and shared by all instances; keys not listed here are looked up in the slider's
    // table.
    static const KeyTable table(&LVHUDSlider::keyTable(),
        {key(LVHUDTimeRangeBinding, &LVHUDTimeline::timeRange, &LVHUDTimeline::setTimeRange),
            key(LVHUDHighlightedTimeRangesBinding, &LVHUDTimeline::highlightedTimeRanges,
                &LVHUDTimeline::setHighlightedTimeRanges)});
    return table;
}

std::vector<std::string> LVHUDTimeline::exposedBindings() const
{
    return LVHUDTimelineCell::withTimelineBindings(LVHUDSlider::exposedBindings(), *this);
}

Value LVHUDTimeline::defaultPlaceholderForMarker(const Value& marker, std::string_view binding) const
{
    return cell()->defaultPlaceholderForMarker(marker, binding);
}

const std::optional<Array>& LVHUDTimeline::highlightedTimeRanges() const
{
    return cellAs<LVHUDTimelineCell>().highlightedTimeRanges();
}

void LVHUDTimeline::setHighlightedTimeRanges(const std::optional<Array>& ranges)
{
    cellAs<LVHUDTimelineCell>().setHighlightedTimeRanges(ranges);
}

void LVHUDTimeline::setDelegate(const std::shared_ptr<ZKObject>& delegate)
{
    _delegate = delegate;
    // The cell gets the timeline as its delegate only if there is someone to ask. For null or an
    // object of another type the link is cleared.
    setCellDelegate(dynamic_cast<LVHUDTimelineDelegate*>(delegate.get()) ? shared(this) : nullptr);
}

void LVHUDTimeline::setCell(std::shared_ptr<ZKCell> cell)
{
    // The outgoing cell is unlinked first, as it may live on elsewhere and would keep asking this
    // timeline. Setting the same delegate again then links the new cell.
    setCellDelegate(nullptr);
    LVHUDSlider::setCell(std::move(cell));
    setDelegate(delegate());
}

void LVHUDTimeline::setCellDelegate(const std::shared_ptr<ZKObject>& delegate)
{
    // A cell of another type has no such delegate and is left alone.
    if (auto* timelineCell = dynamic_cast<LVHUDTimelineCell*>(cell().get()))
        timelineCell->setDelegate(delegate);
}

LVTime LVHUDTimeline::timelineCell(LVHUDTimelineCell& cell, LVTime time)
{
    // The locked pointer keeps the delegate alive during the call.
    if (const auto judge = std::dynamic_pointer_cast<LVHUDTimelineDelegate>(delegate()))
        return judge->timeline(*this, time);
    // The delegate has gone, so the cell goes on as if there had been none.
    if (cell.delegate().get() != this)
        return time;
    // Unlinking comes before asking the cell again: should the question return here, the check
    // above ends it with the time unchanged.
    cell.setDelegate(nullptr);
    return cell.validatedTime(time);
}

void LVHUDTimeline::encodeWithCoder(ZKCoder& coder) const
{
    LVHUDSlider::encodeWithCoder(coder);
    coder.setVersionForClassName("LVHUDTimeline", 1);
    coder.encodeConditionalObject(delegate(), archivedDelegateKey);
}

bool LVHUDTimeline::decodeWithCoder(ZKDecoder& coder)
{
    if (!LVHUDSlider::decodeWithCoder(coder))
        return false;
    // This comes after the slider's decoding because setDelegate() links whichever cell is in
    // place at that moment.
    setDelegate(coder.decode(archivedDelegateKey).objectValue());
    return true;
}

std::shared_ptr<ZKCell> LVHUDTimeline::decodeCell(ZKDecoder& coder) const
{
    return decodeCellOf<LVHUDTimelineCell>(coder, "LVHUDTimelineCell");
}

std::shared_ptr<LVHUDTimeline> LVHUDTimeline::initWithCoder(ZKDecoder& coder)
{
    return decodeNew<LVHUDTimeline>(coder);
}

} // namespace lumavex
