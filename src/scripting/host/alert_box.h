// Modal alerts in the manner of the Windows message-box call: MessageBox shows a text under a caption
// with the buttons its type selects and answers which one was pressed (1 OK, 2 Cancel, 6 Yes, 7 No).
// The text is split at its first blank line into the message and the detail under it. Shown as a Tk
// box of the Tk root's interpreter (scripting/host/tk_dialogs.h); an answer provider that a host or a test
// fixture installs answers instead, and without Tk the text goes to the error stream and the cautious
// button answers. Main thread: an alert asked for on another thread is not shown and answers the
// cautious button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Types the callers pass: the low four bits choose the buttons, 0x10, 0x20 and 0x40 the icon.
constexpr int32_t kAlertOkCancelQuestion = 33;
constexpr int32_t kAlertYesNoQuestion = 36;
constexpr int32_t kAlertInformation = 0x40;
// Answers.
constexpr int32_t kAlertOk = 1;
constexpr int32_t kAlertCancel = 2;
constexpr int32_t kAlertYes = 6;
constexpr int32_t kAlertNo = 7;

// What one alert shows, worked out from MessageBox's arguments.
struct AlertLayout {
    std::u16string message;               // the text before the first blank line (all of it without one)
    std::u16string detail;                // the rest, without surrounding white space and line ends
    std::u16string caption;               // the window title; empty for none
    std::vector<std::u16string> buttons;  // left to right: "OK"; OK, Cancel; Yes, No, Cancel; Yes, No
    bool isCritical;                      // bit 0x10 set without 0x20 or 0x40
};

// The layout of MessageBox(text, caption, type, titles); a null text or caption counts as empty.
// titles: for type 1, two button titles used in place of "OK" and "Cancel" (null: the standard ones).
AlertLayout MakeAlertLayout(const char16_t* text, const char16_t* caption, uint32_t type,
                            const char16_t* const* titles);

// The answer for the button at index (0 = first; -1 = dismissed otherwise) of an alert of type:
// type 1: first 1, else 2; type 3: first 6, second 7, else 2; type 4: first 6, else 7; others 1.
int32_t AlertAnswerForButton(uint32_t type, int32_t buttonIndex);

// The cautious button's answer for an alert of type, given when no box can be shown: type 1 and 3
// Cancel (2), type 4 No (7), others OK (1).
int32_t CautiousAlertAnswer(int32_t type);

// Answers an alert with one of the kAlert answers above.
using AlertAnswerProvider = int32_t (*)(const char16_t* text, const char16_t* title, int32_t type);

// Shows text under caption with the buttons of type (titles: see MakeAlertLayout) and returns the
// answer. Runs a modal Tk box at once, whatever the deferral of information boxes says.
int32_t MessageBox(const char16_t* text, const char16_t* caption, int32_t type,
                   const char16_t* const* titles = nullptr);

// Installs the provider that answers MessageBox in place of the box (null removes it) and returns the
// one it replaces.
AlertAnswerProvider SetAlertAnswerProvider(AlertAnswerProvider provider);
