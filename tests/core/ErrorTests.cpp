/*
 * Builds errors from codes, statuses and user information and checks the texts and codes that
 * result. Texts are filled with details such as a device, a path, a time or a size, taken from the
 * user information by key. A status becomes either an error of this library with the status kept
 * underneath, or a plain status error. The expected texts are English, so the locale is fixed
 * before each test.
 */
#include <lumavex/core/LVError.h>
#include <lumavex/core/LVLocalizedString.h>
#include <lumavex/core/LVTime.h>
#include <lumavex/platform/base/KeyTable.h>

#include <gmock/gmock.h>

namespace lumavex {
namespace {

using testing::HasSubstr;

// A device that isn't a string: the texts get its name through the key localizedDisplayName.
struct Camera final : ZKObject {
    std::string name = "Webcam";
    const KeyTable& keyTable() const override
    {
        static const KeyTable table(nullptr, {key("localizedDisplayName", &Camera::name)});
        return table;
    }
};

class Errors : public testing::Test {
    void SetUp() override { setenv("LC_ALL", "C", true); }
};

std::string textsOf(std::int64_t code, const Dictionary& userInfo)
{
    auto error = lv_localizedErrorWithDomain(LumavexErrorDomain, code, userInfo);
    // Both texts are joined with a bar, so one expected piece can cover the end of the first and
    // the beginning of the second.
    return error->localizedDescription() + '|' + error->localizedRecoverySuggestion().value_or("(null)");
}

TEST_F(Errors, EveryCodeHasTwoCompleteTexts)
{
    Dictionary details {{LVErrorDeviceKey, "A"}, {LVErrorExcludingDeviceKey, "B"}, {ZKFilePathErrorKey, "/a.mov"},
        {ZKUnderlyingErrorKey, LVErrorFromErrstat(-50)}};
    // The pattern catches a text that fell back to the domain, a missing suggestion and a
    // placeholder that wasn't filled.
    for (int code :
        {-1, 1002, 1003, 1100, 1101, 1200, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1300, 1301, 1302, 1400})
        EXPECT_THAT(textsOf(code, details), Not(testing::ContainsRegex("LumavexErrorDomain|null|%")));
    EXPECT_TRUE(lv_localizedErrorWithDomain(LumavexErrorDomain, 7)->userInfo().empty());
}

TEST_F(Errors, TextsTakeTheirDetailsFromTheUserInformation)
{
    auto camera = std::make_shared<Camera>();
    // 181/2 s is 90.5 s and shows hundredths; 86401 s is a day and a second and gets a fourth
    // field. 1536 bytes are 1.5 × 1024; below 1024 the size is given in bytes alone. A description
    // of the caller's own replaces just that text, and the suggestion is still added.
    std::tuple<int, Dictionary, const char*> cases[] = {
        {1300, {}, "The device is not connected."},
        {1300, {{LVErrorDeviceKey, camera}}, "“Webcam” is not connected.|Connect “Webcam”"},
        {1302, {{LVErrorDeviceKey, "Deck"}, {LVErrorExcludingDeviceKey, camera}}, "as “Webcam”.|Stop using “Webcam”"},
        {1202, {{ZKURLErrorKey, ZKURL::fileURLWithPath("/proc/new/a b.mov")}},
            "“a b.mov” stopped because the disk “proc”"},
        {1205, {}, " 0:00."},
        {1205, {{LVErrorTimeKey, LVMakeTime(181, 2)}}, " 1:30.50."},
        {1205, {{LVErrorTimeKey, LVMakeTime(3600, 1)}}, " 1:00:00."},
        {1205, {{LVErrorTimeKey, LVMakeTime(86401, 1)}}, " 1:00:00:01."},
        {1206, {{LVErrorFileSizeKey, 1536}}, "at 1.5 KB.|Recordings are limited to a size of 1.5 KB (1,536 bytes)."},
        {1206, {{LVErrorFileSizeKey, 1023}}, "size of 1,023 bytes."},
        {1206, {{LVErrorFileSizeKey, UINT64_MAX}}, "16 EB (18,446,744,073,709,551,615 bytes)"},
        {1200, {{ZKLocalizedDescriptionKey, "Mine"}}, "Mine|Check"},
    };
    for (const auto& [code, userInfo, expected] : cases)
        EXPECT_THAT(textsOf(code, userInfo), HasSubstr(expected));
}

TEST_F(Errors, StatusesAreDescribedOrMapped)
{
    EXPECT_FALSE(LVErrorFromErrstat(0));
    EXPECT_EQ(LVErrorFromErrstat(-50)->localizedDescription(), LVLocalizedStringFromErrorCode(50).value());
    // The description is looked up under the negated status, and INT32_MIN has no positive
    // counterpart, so it gets no text.
    EXPECT_TRUE(LVErrorFromErrstat(INT32_MIN)->userInfo().empty());
    EXPECT_EQ(lv_localizedErrorWithDomain(ZKErrstatErrorDomain, -43)->localizedRecoverySuggestion(),
        LVLocalizedStringFromErrorCode(-43).value());

    std::pair<Errstat, int> mapped[] = {{-67456, 1100}, {-67451, 1207}, {-67447, -1}, {-67432, 1100}, {-67418, 1300},
        {-67410, 1202}, {-67407, 1100}, {-67405, 1200}, {-67395, 1400}, {Errstat(0xE00002D7), 1300}};
    for (auto [status, code] : mapped) {
        auto error = lv_localizedUnknownErrorWithUnderlyingErrstat(status);
        EXPECT_EQ(error->code(), code);
        EXPECT_EQ(error->underlyingError()->code(), status);
    }
    // Statuses outside the mapping give the plain status error, and the extra information makes no
    // difference.
    for (Errstat status : {-67457, -67404, -4})
        EXPECT_TRUE(
            lv_localizedErrorWithUnderlyingErrstat(status, {{"extra", 1}})->isEqual(*LVErrorFromErrstat(status)));
}

} // namespace
} // namespace lumavex
