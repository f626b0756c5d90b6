// Modal alerts (see alert_box.h): the layout of a message-box call (the text split at its first blank
// line, the button table, the style), the answer table, and the one place that shows it: the answer
// provider when one is installed, else the Tk box (scripting/host/tk_dialogs.h), else the error stream.
// Main thread.
#include "scripting/host/alert_box.h"

#include "platform/message_box.h"
#include "platform/task.h"
#include "scripting/host/tk_dialogs.h"

namespace {

AlertAnswerProvider answerProvider = nullptr;

bool IsLineSpace(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r'; }

std::u16string Trimmed(const std::u16string& text) {
    size_t first = 0;
    size_t end = text.size();
    while (first < end && IsLineSpace(text[first])) ++first;
    while (end > first && IsLineSpace(text[end - 1])) --end;
    return text.substr(first, end - first);
}

}  // namespace

AlertLayout MakeAlertLayout(const char16_t* text, const char16_t* caption, uint32_t type,
                            const char16_t* const* titles) {
    AlertLayout layout;
    const std::u16string whole = text != nullptr ? text : u"";
    const size_t blankLine = whole.find(u"\n\n");
    if (blankLine == std::u16string::npos) {
        layout.message = whole;
    } else {
        layout.message = whole.substr(0, blankLine);
        layout.detail = Trimmed(whole.substr(blankLine));
    }
    layout.caption = caption != nullptr ? caption : u"";
    switch (type & 15) {
        case 1:
            if (titles != nullptr && titles[0] != nullptr && titles[1] != nullptr) {
                layout.buttons = {titles[0], titles[1]};
            } else {
                layout.buttons = {u"OK", u"Cancel"};
            }
            break;
        case 3:
            layout.buttons = {u"Yes", u"No", u"Cancel"};
            break;
        case 4:
            layout.buttons = {u"Yes", u"No"};
            break;
        default:
            layout.buttons = {u"OK"};
            break;
    }
    layout.isCritical = (type & 0x10) != 0 && (type & 0x60) == 0;
    return layout;
}

int32_t CautiousAlertAnswer(int32_t type) {
    switch (type & 15) {
        case 1:
        case 3:
            return kAlertCancel;
        case 4:
            return kAlertNo;
        default:
            return kAlertOk;
    }
}

int32_t AlertAnswerForButton(uint32_t type, int32_t buttonIndex) {
    switch (type & 15) {
        case 1:
            return buttonIndex == 0 ? kAlertOk : kAlertCancel;
        case 3:
            return buttonIndex == 0 ? kAlertYes : buttonIndex == 1 ? kAlertNo : kAlertCancel;
        case 4:
            return buttonIndex == 0 ? kAlertYes : kAlertNo;
        default:
            return kAlertOk;
    }
}

int32_t MessageBox(const char16_t* text, const char16_t* caption, int32_t type, const char16_t* const* titles) {
    if (!IsMainTask()) return CautiousAlertAnswer(type);
    if (answerProvider != nullptr) return answerProvider(text != nullptr ? text : u"", caption, type);
    const uint32_t bits = static_cast<uint32_t>(type);
    const AlertLayout layout = MakeAlertLayout(text, caption, bits, titles);
    const int32_t pressed = RunTkAlert(layout, bits);
    if (pressed == kNoTkDialog) {
        // Without a Tk root the user still learns what happened; the cautious button answers.
        WriteMessageToErrorStream(text != nullptr ? text : u"");
        return CautiousAlertAnswer(type);
    }
    return AlertAnswerForButton(bits, pressed);
}

AlertAnswerProvider SetAlertAnswerProvider(AlertAnswerProvider provider) {
    const AlertAnswerProvider previous = answerProvider;
    answerProvider = provider;
    return previous;
}
