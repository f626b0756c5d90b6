// ShowMessage on the main task only: a shown message reaches the installed hooks (here the recording
// one, then the error stream); a message from another thread reaches neither.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/shown_messages.h"

TEST(ShowMessageMainTask, RecordsAndWritesTheTextOnTheMainTask) {
    ClearShownMessages();
    // Capturing starts before the first message because it only sees what is written from here on.
    // GetCapturedStderr ends it.
    testing::internal::CaptureStderr();
    ShowMessage(0, u"First", 0);
    ShowMessage(0, u"Caf\u00e9 \u30c6", 0);
    const std::string written = testing::internal::GetCapturedStderr();
    // In UTF-8, U+00E9 takes two bytes (C3 A9) and U+30C6 three (E3 83 86). The whole capture is
    // compared, so any other output on the error stream would fail too.
    EXPECT_EQ(written, "First\nCaf\xC3\xA9 \xE3\x83\x86\n") << "the messages were not written as UTF-8 lines";
    // This asserts because indexing element 0 below needs a non-empty list.
    ASSERT_EQ(ShownMessageCount(), 2u) << "not every message shown was recorded";
    EXPECT_TRUE(ShownMessages()[0] == u"First") << "the first message is not recorded first";
    EXPECT_TRUE(LastShownMessage() == u"Caf\u00e9 \u30c6") << "the last message is not the one shown last";
    ClearShownMessages();
    EXPECT_EQ(ShownMessageCount(), 0u) << "clearing left messages behind";
    EXPECT_TRUE(LastShownMessage().empty()) << "clearing left a last message";
}

TEST(ShowMessageMainTask, ShowsNothingFromAnotherThread) {
    ClearShownMessages();
    testing::internal::CaptureStderr();
    std::thread worker([] { ShowMessage(0, u"from a worker", 0); });
    // Joining first means the worker's call has finished, so empty results cannot come from
    // looking too early.
    worker.join();
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(written.empty()) << "a worker thread's message reached the error stream";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a worker thread's message was recorded";
}
