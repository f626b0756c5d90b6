// ShowMessage hands each message to the installed message-box hook; the hook's setter gives back the
// hook it replaced; the hook installed from the start writes the message to the error stream.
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

TEST(MessageBoxHook, TheErrorStreamHookWritesTheMessageAsOneLine) {
    const MessageBoxHook previous = SetMessageBoxHook(ShowMessageOnErrorStream);
    testing::internal::CaptureStderr();
    ShowMessage(0, u"no box", 0);
    const std::string written = testing::internal::GetCapturedStderr();
    SetMessageBoxHook(previous);
    EXPECT_EQ(written, "no box\n") << "the error stream hook did not write the message as one line";
}
