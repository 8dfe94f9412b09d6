/*
 * Prints time codes, unboxes them, and moves them in and out of archives. Encoding and decoding
 * both walk the fields through forEachField, which keeps their keys and order the same, and both
 * finish with an entry under the bare key.
 */
#include <lumavex/core/SMPTETime.h>

#include <lumavex/platform/base/Format.h>
#include <lumavex/platform/base/ZKCoder.h>

namespace lumavex {
namespace {

/// Calls `visit(field, its archive key)` in the order of the archive.
template <class Visitor>
void forEachField(SMPTETime& time, std::string_view key, Visitor visit)
{
    // A key of "start" makes "start.mHours" and so on. Reordering the visits would change the
    // order in which a sequential archive is read and written.
    std::string prefix = std::string(key) + '.';
    visit(time.mSubframes, prefix + "mSubframes");
    visit(time.mSubframeDivisor, prefix + "mSubframeDivisor");
    visit(time.mCounter, prefix + "mCounter");
    visit(time.mType, prefix + "mType");
    visit(time.mFlags, prefix + "mFlags");
    visit(time.mHours, prefix + "mHours");
    visit(time.mMinutes, prefix + "mMinutes");
    visit(time.mSeconds, prefix + "mSeconds");
    visit(time.mFrames, prefix + "mFrames");
}

} // namespace

std::string LVStringFromSMPTETime(SMPTETime time)
{
    // The choice affects just the separator before the frames; the numbers are printed as stored,
    // without any recount.
    bool dropsFrames = time.mType == 2 || time.mType == 5 || time.mType == 8 || time.mType == 9;
    return formatString(
        "%02hd:%02hd:%02hd%c%02hd", time.mHours, time.mMinutes, time.mSeconds, dropsFrames ? ';' : ':', time.mFrames);
}

SMPTETime SMPTETimeValue(const Value& value) { return value.to<SMPTETime>(); }

void encodeSMPTETime(ZKCoder& coder, SMPTETime time, std::string_view key)
{
    forEachField(time, key, [&](auto field, const std::string& fieldKey) { coder.encode(field, fieldKey); });
    coder.encode(true, key);
}

SMPTETime decodeSMPTETimeForKey(ZKDecoder& coder, std::string_view key)
{
    SMPTETime time;
    // T is each field's declared type, so mCounter is read back as 32 bits unsigned and mHours as
    // 16 bits signed.
    forEachField(
        time, key, [&]<class T>(T& field, const std::string& fieldKey) { field = coder.decode(fieldKey).to<T>(); });
    std::ignore = coder.decode(key); // Keeps a sequential archive in step.
    return time;
}

} // namespace lumavex
