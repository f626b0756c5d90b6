// The debug output stream: with the switch off (as the program leaves it) a flush empties the buffer
// and nothing reaches the debug log; with the switch on the log gets each flushed text once; a stream
// that goes away flushes what was left in it. Time spans sort by their key.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/debug_log_text.h"
#include "platform/debug_output_stream.h"
#include "platform/time_span.h"
#include "support/scoped_hook.h"

namespace {

std::vector<std::string> logged;

void RecordText(const char* text, const char16_t* /*wideText*/) { logged.push_back(text != nullptr ? text : "?"); }

// The text still waiting in a debug stream's buffer.
std::string Pending(std::ostream& stream) { return static_cast<std::stringbuf*>(stream.rdbuf())->str(); }

class DebugStream : public ::testing::Test {
protected:
    void SetUp() override { logged.clear(); }
    void TearDown() override { DebugOutputSwitch = 0; }
    ScopedHook<DebugLogTextSink> sink{SetDebugLogTextSink, RecordText};
};

TEST_F(DebugStream, AFlushWithTheSwitchOffEmptiesTheBufferAndLogsNothing) {
    EXPECT_EQ(DebugOutputSwitch, 0) << "the debug output starts switched on";
    DebugOutputStream << "table full: " << 42;
    EXPECT_EQ(Pending(DebugOutputStream), "table full: 42") << "the stream did not buffer its text";
    DebugOutputStream << std::endl;
    EXPECT_TRUE(Pending(DebugOutputStream).empty()) << "a flush left the text in the buffer";
    EXPECT_TRUE(logged.empty()) << "debug text reached the log while the switch was off";
    EXPECT_TRUE(DebugOutputStream.good()) << "a discarded text put the stream in a failed state";
}

TEST_F(DebugStream, WithTheSwitchOnEachFlushedTextReachesTheLogOnce) {
    DebugOutputSwitch = 1;
    basic_dostream<char> stream;
    stream << "first " << 1 << std::flush;
    stream << "second" << std::flush;
    ASSERT_EQ(logged.size(), 2u) << "the log did not get one text per flush";
    EXPECT_EQ(logged[0], "first 1");
    EXPECT_EQ(logged[1], "second") << "a flushed text was handed over again";
    EXPECT_TRUE(Pending(stream).empty());
}

TEST_F(DebugStream, DestroyingAStreamFlushesWhatWasLeft) {
    DebugOutputSwitch = 1;
    {
        basic_dostream<char> stream;
        stream << "left over";
        EXPECT_TRUE(logged.empty()) << "text reached the log before any flush";
    }
    ASSERT_EQ(logged.size(), 1u) << "a stream that went away lost its last text";
    EXPECT_EQ(logged[0], "left over");
}

TEST(TimeSpanOrder, SpansSortByTheirKeyAloneAndStartWithKeyZero) {
    EXPECT_EQ(TimeSpan{}.key, 0.0) << "a new span does not sort first";
    std::vector<TimeSpan> spans = {{0.0, 2.0, 2.0, 3.0}, {5.0, 6.0, 1.0, -1.0}, {1.0, 4.0, 3.0, 0.5}};
    std::sort(spans.begin(), spans.end(), TimeSpanLessByKey);
    EXPECT_EQ(TimeSpanStart(spans[0]), 5.0) << "the span with the lowest key did not come first";
    EXPECT_EQ(TimeSpanEnd(spans[1]), 4.0);
    EXPECT_EQ(TimeSpanLength(spans[2]), 2.0) << "the span with the highest key did not come last";
    EXPECT_FALSE(TimeSpanLessByKey(spans[0], spans[0])) << "the order is not strict";
}

}  // namespace
