// The editor's key codes offered to the FepScripts' key bindings first (see editor_key_offer.h). Main
// thread.
#include "scripting/events/editor_key_offer.h"

#include <algorithm>
#include <iterator>

#include "editor/editor_keys.h"
#include "scripting/events/key_delivery.h"

namespace {

// The codes FepScripts may bind, offered to them before the editor runs them.
constexpr uint32_t kScriptKeyCodes[] = {1,   3,   4,   5,   7,   10,  18,  19,  22,  23,  24,  25,  26,
                                        27,  76,  77,  82,  257, 263, 266, 269, 275, 278, 282, 513, 515,
                                        531, 538, 775, 786};
// Modifier bits of a key offered to the scripts.
constexpr uint32_t kScriptOption = 1;
constexpr uint32_t kScriptCommand = 2;
constexpr uint32_t kScriptShift = 4;

// Offers the code to the scripts' key bindings as a press with its letter and modifiers; true when a
// binding took it.
bool TakenByScripts(uint32_t code) {
    if (std::find(std::begin(kScriptKeyCodes), std::end(kScriptKeyCodes), code) == std::end(kScriptKeyCodes)) {
        return false;
    }
    uint32_t key = code;
    uint32_t modifiers = 0;
    if (code >= 1 && code <= 26) {
        key = code + 64;
        modifiers = kScriptCommand;
    } else if (code >= 257 && code <= 282) {
        key = code - 192;
        modifiers = kScriptCommand | kScriptShift;
    } else if (code >= 513 && code <= 538) {
        key = code - 448;
        modifiers = kScriptCommand | kScriptOption;
    }
    return DeliverKeyEvent(true, key, modifiers, key);
}

}  // namespace

uint32_t EditorOnKey(uint32_t code, uint32_t offeredToScripts) {
    if (!EditorKeyBegins()) return 0;
    if ((offeredToScripts & 1) == 0 && TakenByScripts(code)) return 0;
    return EditorKeyCommand(code);
}
