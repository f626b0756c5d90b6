// The FepScript editor's text tests and hover descriptions (see fep_script_reference.h). Relies on the
// editor window's SendScintilla and the text aids' hover state, and on the platform timers. Main thread.
#include "scripting/editor/fep_script_reference.h"

#include <algorithm>
#include <vector>

#include "platform/timers.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/text_edit_messages.h"

bool InStringLiteral(const std::string& text, int32_t position) {
    bool singleQuoted = false;
    bool doubleQuoted = false;
    bool inBraces = false;
    const int32_t end = std::min<int32_t>(position, static_cast<int32_t>(text.size()));
    for (int32_t index = 0; index < end; ++index) {
        const char character = text[static_cast<size_t>(index)];
        if (!singleQuoted && !doubleQuoted && character == '#') {
            while (index + 1 < end && text[static_cast<size_t>(index + 1)] != '\n' &&
                   text[static_cast<size_t>(index + 1)] != '\r') {
                ++index;
            }
            continue;
        }
        if (character == '\'' && !doubleQuoted) singleQuoted = !singleQuoted;
        if (character == '"' && !singleQuoted) doubleQuoted = !doubleQuoted;
        if (character == '{') inBraces = true;
        if (character == '}') inBraces = false;
    }
    return (singleQuoted || doubleQuoted) && !inBraces;
}

bool IsInCode(int32_t position) {
    if (position < 0) return false;
    std::vector<char> buffer(static_cast<size_t>(position) + 1, '\0');
    const intptr_t fetched = SendScintilla(SCI_GETTEXT, static_cast<uintptr_t>(position) + 1,
                                           reinterpret_cast<intptr_t>(buffer.data()));
    const std::string text(buffer.data(), static_cast<size_t>(std::max<intptr_t>(0, std::min<intptr_t>(fetched, position))));
    const int32_t length = static_cast<int32_t>(text.size());
    int32_t lineStart = length;
    while (lineStart > 0 && text[static_cast<size_t>(lineStart - 1)] != '\n' && text[static_cast<size_t>(lineStart - 1)] != '\r') {
        --lineStart;
    }
    for (int32_t index = lineStart; index < length; ++index) {
        if (text[static_cast<size_t>(index)] == '#' && !InStringLiteral(text, index)) return false;
    }
    return !InStringLiteral(text, length);
}

void HoverTimerFired() { KillTimer(0, kHoverTimerId); }

void HideHoverDescription() {
    if (SendScintilla(SCI_AUTOCACTIVE, 0, 0) != 0) return;
    KillTimer(0, kHoverTimerId);
    if (HoveredWordFirst >= 0) {
        SendScintilla(SCI_SETINDICATORCURRENT, 13, 0);
        SendScintilla(SCI_INDICATORCLEARRANGE, static_cast<uintptr_t>(HoveredWordFirst), HoveredWordLast - HoveredWordFirst + 1);
    }
}

void ShowCompletionDescription(const char*) {}
