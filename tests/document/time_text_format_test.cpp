// The text form of a time: minutes and seconds at a precision, the compact form, negative and
// rounding cases (rounding that carries into the minutes), a precision the formatter does not know,
// and a NaN time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/timing/time_text.h"
#include "platform/system_string.h"

namespace {

std::string TimeText(int32_t precision, bool compact, float time) {
    char16_t text[kTimeTextCapacity] = u"untouched";
    EXPECT_EQ(FormatTimeText(text, precision, compact, time), 0) << "a valid request was refused";
    return WideToUtf8(text);
}

}  // namespace

TEST(TimeText, ShowsMinutesAndSecondsAtEachPrecision) {
    struct Row {
        float time;
        int32_t precision;
        bool compact;
        const char* expected;
    };
    const Row rows[] = {
        {75.25f, 2, false, "1:15.25"},
        {75.25f, 0, true, "1m 15s"},
        {42.0f, 0, true, "42s"},
        {42.9f, 3, true, "42s"},        // compact truncates, whatever the precision
        {-3.0f, 0, false, "0:00"},      // negative times read as 0
        {-0.0f, 1, false, "0:00.0"},
        {5.0f, 0, false, "0:05"},
        {5.5f, 1, false, "0:05.5"},
        {5.125f, 3, false, "0:05.125"},
        {600.0f, 1, false, "10:00.0"},
        {3600.5f, 1, true, "60m 0s"},
        // Rounding to the precision carries into the minutes instead of reading 60 seconds.
        {59.96f, 1, false, "1:00.0"},
        {59.6f, 0, false, "1:00"},
        {119.9996f, 3, false, "2:00.000"},
        {59.94f, 1, false, "0:59.9"},
        {59.99f, 2, false, "0:59.99"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.time << " s, precision " << row.precision
                                        << (row.compact ? " compact" : ""));
        EXPECT_EQ(TimeText(row.precision, row.compact, row.time), row.expected)
            << "the time reads wrongly";
    }
}

TEST(TimeText, UnknownPrecisionLeavesTextAlone) {
    for (int32_t precision : {-1, 4, 100}) {
        SCOPED_TRACE(precision);
        char16_t text[kTimeTextCapacity] = u"untouched";
        EXPECT_EQ(FormatTimeText(text, precision, false, 12.0f), -1) << "an unknown precision was accepted";
        EXPECT_EQ(WideToUtf8(text), "untouched") << "an unknown precision changed the text";
    }
    EXPECT_EQ(TimeText(7, true, 12.0f), "12s") << "the compact form ignores the precision";
}

TEST(TimeText, NanShowsNoMinutes) {
    EXPECT_EQ(TimeText(1, false, std::nanf("")), "0: nan") << "a NaN time should read as nan seconds (padded to width)";
    EXPECT_EQ(TimeText(0, true, std::nanf("")), "0s") << "a compact NaN time should read 0s";
}
