// The record of the information boxes shown during a test: every test program installs a recording
// message-box hook before its tests run (support/test_main.cpp), so a test reads back what ShowMessage
// and ShowMessageByKey showed. The record is written by the hook, which runs on the main task only,
// and read by the test on the same thread; it takes no lock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/message_box.h"

// Installs the recording hook in front of whatever hook is installed; each message is recorded, then
// passed on to that hook (the error stream when there was none). Called once by the test main().
void InstallShownMessageRecorder();

// The texts shown so far, oldest first.
std::vector<std::u16string> ShownMessages();
// How many messages have been shown so far.
size_t ShownMessageCount();
// The most recent message shown, or an empty string when none was.
std::u16string LastShownMessage();
// Forgets the shown messages.
void ClearShownMessages();
// Whether shown is the message of key: its text from the .strings tables, of which a formatted text
// must match up to its first directive (the figures differ).
bool IsMessageOfKey(const std::u16string& shown, const char* key);
