// ShowMessage hands each message to the installed message-box hook, and writes it to the error stream
// when no hook is installed; the hook's setter gives back the hook it replaced.
#include <gtest/gtest.h>

#include <string>

#include "support/shown_messages.h"

namespace {

std::u16string hookedText;

void KeepText(int32_t /*value*/, const char16_t* text, intptr_t /*extra*/) {
    hookedText = text;
}

}  // namespace

TEST(MessageBoxHook, InstalledHookShowsTheMessageInsteadOfTheErrorStream) {
    hookedText.clear();
    const MessageBoxHook previous = SetMessageBoxHook(KeepText);
    testing::internal::CaptureStderr();
    ShowMessage(0, u"to the hook", 0);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(SetMessageBoxHook(previous), KeepText) << "the setter did not give back the installed hook";
    EXPECT_TRUE(hookedText == u"to the hook") << "the installed hook was not shown the message";
    EXPECT_TRUE(written.empty()) << "a message shown by a hook also reached the error stream";
}

TEST(MessageBoxHook, WithoutAHookTheMessageGoesToTheErrorStream) {
    const MessageBoxHook previous = SetMessageBoxHook(nullptr);
    testing::internal::CaptureStderr();
    ShowMessage(0, u"no box", 0);
    const std::string written = testing::internal::GetCapturedStderr();
    SetMessageBoxHook(previous);
    EXPECT_EQ(written, "no box\n") << "without a hook the message was not written as one line";
}
