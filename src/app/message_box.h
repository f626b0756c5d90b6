// Information boxes of the application shell: ShowMessage shows one text to the user. Until the shell's
// window layer exists, a shown message is written to the error stream and kept in a record that the
// shell's tests (and any other test) can read back. Messages are shown on the main task only; a call
// from any other thread shows and records nothing, so the record is touched by the main task alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Shows text in an information box. value and extra are not used (callers pass 0). Does nothing when
// called from a thread other than the main task, or with a null text. Returns when the box is closed.
// Interim: no box and no localised title; the text goes to stderr and into the shown-message record.
void ShowMessage(int32_t value, const char16_t* text, intptr_t extra);

// The texts shown so far, oldest first. Main task only.
std::vector<std::u16string> ShownMessages();
// How many messages have been shown so far. Main task only.
size_t ShownMessageCount();
// The most recent message shown, or an empty string when none was. Main task only.
std::u16string LastShownMessage();
// Forgets the shown messages. Main task only.
void ClearShownMessages();
