// The FepScript editor window's keys (see fep_script_editor_keys.h). Relies on the editor window
// (focus and monitor state), the documents (annotations, switching), the call-tip layer's placeholder
// range, the text aids' find, the hover description, the platform key codes and key state, and the
// command brackets. Main thread only.
#include "scripting/editor/fep_script_editor_keys.h"

#include <cctype>
#include <cstring>

#include "platform/key_codes.h"
#include "platform/key_state.h"
#include "scripting/editor/fep_script_call_tips.h"
#include "scripting/editor/fep_script_documents.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/host/command_contexts.h"

namespace {

// X key names of the keys that are not single letters, with their virtual key code and the character
// the key gives without modifiers (0 for keys without one).
struct KeysymRow {
    const char* name;
    int16_t virtualKey;
    int16_t character;
};
// Shifted and unshifted names of one key share a row value: "exclam" and "1" both give key 18 and
// '1'. Shift is therefore not lost in the character; it has to come from the event's state bits.
// Letters are absent because EditorKeyFromKeysym works them out from kLetterKeys.
constexpr KeysymRow kKeysyms[] = {
    {"1", 18, '1'}, {"exclam", 18, '1'}, {"2", 19, '2'}, {"at", 19, '2'}, {"3", 20, '3'},
    {"numbersign", 20, '3'}, {"4", 21, '4'}, {"dollar", 21, '4'}, {"5", 23, '5'}, {"percent", 23, '5'},
    {"6", 22, '6'}, {"asciicircum", 22, '6'}, {"7", 26, '7'}, {"ampersand", 26, '7'}, {"8", 28, '8'},
    {"asterisk", 28, '8'}, {"9", 25, '9'}, {"parenleft", 25, '9'}, {"0", 29, '0'}, {"parenright", 29, '0'},
    {"equal", 24, '='}, {"plus", 24, '='}, {"minus", 27, '-'}, {"underscore", 27, '-'},
    {"bracketright", 30, ']'}, {"braceright", 30, ']'}, {"bracketleft", 33, '['}, {"braceleft", 33, '['},
    {"Return", 36, '\r'}, {"KP_Enter", 76, '\r'}, {"apostrophe", 39, '\''}, {"quotedbl", 39, '\''},
    {"semicolon", 41, ';'}, {"colon", 41, ';'}, {"backslash", 42, '\\'}, {"bar", 42, '\\'},
    {"comma", 43, ','}, {"less", 43, ','}, {"slash", 44, '/'}, {"question", 44, '/'},
    {"period", 47, '.'}, {"greater", 47, '.'}, {"Tab", 48, '\t'}, {"ISO_Left_Tab", 48, '\t'},
    {"space", 49, ' '}, {"grave", 50, '`'}, {"asciitilde", 50, '`'}, {"BackSpace", 51, 8},
    {"Escape", 53, 27}, {"F1", 122, 0}, {"F2", 120, 0}, {"F3", 99, 0}, {"F4", 118, 0}, {"F5", 96, 0},
    {"F6", 97, 0}, {"F7", 98, 0}, {"F8", 100, 0}, {"F9", 101, 0}, {"F10", 109, 0}, {"F11", 103, 0},
    {"F12", 111, 0}, {"Insert", 114, 0}, {"Home", 115, 0}, {"Prior", 116, 0}, {"Delete", 117, 127},
    {"End", 119, 0}, {"Next", 121, 0}, {"Left", 123, 0}, {"Right", 124, 0}, {"Down", 125, 0},
    {"Up", 126, 0},
};

// Virtual key codes of the letters a to z.
constexpr int16_t kLetterKeys[26] = {0,  11, 8,  2,  14, 3,  5,  4,  34, 38, 40, 37, 46,
                                     45, 31, 35, 12, 15, 1,  17, 32, 9,  13, 7,  16, 6};

// Keys that pass with Command: they reach the menus and the text view.
bool CommandKeyPasses(int32_t key) {
    // The range test comes before strchr because strchr would also find a key of 0, the string's
    // terminator. The letters left out, B, E, K, N, O, P and W, are the ones the editor swallows
    // with Command.
    return key == ' ' || (key >= 'A' && key <= 'Z' && std::strchr("ACDFGHIJLMQRSTUVXYZ", key) != nullptr);
}

bool CommandKeyConsumed(int32_t key) { return !CommandKeyPasses(key); }

void ClearFindMarks() {
    // Clearing a range acts on the current indicator, so the find indicator is selected first;
    // without this line the marks of whichever indicator was used last would go instead.
    SendScintilla(SCI_SETINDICATORCURRENT, kFindIndicator, 0);
    SendScintilla(SCI_INDICATORCLEARRANGE, 0, SendScintilla(SCI_GETLENGTH, 0, 0));
}

// The held keys of one Tk key event, read by GetModifierKeyMask while the filter runs.
class TkEventKeyState : public KeyStateSource {
public:
    explicit TkEventKeyState(uint32_t state) : state_(state) {}
    // Answers from the Tk state bits of this one event, not from the keyboard, so the filter sees
    // the modifiers as they were when the key was struck. Keys other than the three modifiers
    // count as not held.
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        switch (keyCode) {
            case kVirtualKeyCommand: return (state_ & kTkStateControl) != 0;
            case kVirtualKeyShift: return (state_ & kTkStateShift) != 0;
            case kVirtualKeyOption: return (state_ & kTkStateMod1) != 0;
            default: return false;
        }
    }
    // The event carries no map of the other held keys, so the map is reported as empty.
    void GetKeyMap(uint8_t map[16]) const override { std::memset(map, 0, 16); }
    bool IsLeftButtonHeld() const override { return (state_ & kTkStateButton1) != 0; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }

private:
    uint32_t state_;
};

}  // namespace

bool FepScriptEditorKeyFilter(int32_t key, bool isDown, bool command) {
    // Keys count only while the text view has the focus. A pressed Command+R is let through from
    // the tree as well; it hides the hover description and then returns false below, since R is
    // among the passing letters.
    if (!IsScriptViewFocused() && !(isDown && key == kEditorKeyR && command)) return false;
    if (isDown) HideHoverDescription();
    const uint32_t modifiers = GetModifierKeyMask();
    // This compares the whole mask, so it matches Command alone. Command with Shift or Option goes
    // on to the plain command test below.
    if (modifiers == kModifierCommand) {
        // Both press and release are consumed, but the switch happens on the press only. Without a
        // current script the key drops to CommandKeyConsumed, which swallows it as it is neither a
        // space nor a letter.
        if (key == kEditorKeyGrave && CurrentDocumentScript() != nullptr) {
            if (isDown) SwitchToLastScriptDocument();
            return true;
        }
        return command && CommandKeyConsumed(key);
    }
    if (command) return CommandKeyConsumed(key);
    const bool placeholderActive = CallStart >= 0;
    switch (key) {
        case kEditorKeyTab:
            // While a placeholder range is active Tab steps through it, backwards with Shift, and
            // its release is swallowed too. Otherwise Tab shares Escape's clearing of marks and
            // returns false, so that the view still types the tab.
            if (placeholderActive) {
                if (!isDown) return true;
                return MoveToCallPlaceholder((modifiers & kModifierShift) != 0 ? -1 : 1, -1);
            }
            [[fallthrough]];
        case kEditorKeyEscape:
            if (!isDown) return placeholderActive;
            ClearErrorAnnotations();
            ClearFindMarks();
            if (placeholderActive) {
                // A pressed Escape that ends the range is consumed here, so it does not also reach
                // the view's own cancel.
                FinishCallRange();
                return true;
            }
            ClearErrorAnnotations();
            return false;
        case kEditorKeyBackspace:
            if (isDown) ClearErrorAnnotations();
            return false;
        case kEditorKeyF3:
            if (isDown) FindInScript(true, (modifiers & kModifierShift) != 0 ? -1 : 1, true);
            return true;
        default:
            return false;
    }
}

bool EditorKeyFromKeysym(const char* keysym, int32_t* virtualKey, int32_t* character) {
    if (keysym == nullptr) return false;
    // Only one-letter names take this way; "1" is also one character long but is found in the
    // table. The casts keep bytes above 127 from becoming negative arguments.
    if (keysym[0] != '\0' && keysym[1] == '\0' && std::isalpha(static_cast<unsigned char>(keysym[0])) != 0) {
        // "C" and "c" both become 'c', index 2, virtual key 8.
        const int32_t lower = std::tolower(static_cast<unsigned char>(keysym[0]));
        *virtualKey = kLetterKeys[lower - 'a'];
        *character = lower;
        return true;
    }
    for (const KeysymRow& row : kKeysyms) {
        if (std::strcmp(row.name, keysym) == 0) {
            *virtualKey = row.virtualKey;
            *character = row.character;
            return true;
        }
    }
    // The outputs are left untouched for an unknown name.
    return false;
}

bool EditorKeyMonitorEvent(const char* keysym, uint32_t state, bool isDown) {
    // The monitor flag is raised when the window becomes key and dropped when it resigns, so keys
    // that arrive outside that time are not filtered.
    if (FepScriptEditorController == nullptr || !FepScriptEditorController->eventMonitor) return false;
    int32_t virtualKey = 0;
    int32_t character = 0;
    if (!EditorKeyFromKeysym(keysym, &virtualKey, &character)) return false;
    BeginAppCommand(true, false);
    // The message holds the virtual key in the high byte and the character in the low one: Tab, 48
    // and 9, becomes 0x3009.
    const int32_t key = KeyMessageToBindingCode(static_cast<uint16_t>((virtualKey << 8) | (character & 0xff)));
    const TkEventKeyState eventState(state);
    // The event's state object lives on this stack frame, so the previous source must be put back
    // before returning; otherwise later modifier queries would read a dead object.
    const KeyStateSource* previous = &CurrentKeyStateSource();
    SetKeyStateSource(&eventState);
    const bool consumed = FepScriptEditorKeyFilter(key, isDown, (state & kTkStateControl) != 0);
    SetKeyStateSource(previous);
    EndAppCommand();
    return consumed;
}
