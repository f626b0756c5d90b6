// Event bindings: the sequence parser's word tables, binding and unbinding. Relies on the whole-word
// search of platform/shortcut_text.h, the keysym table (keysym_names.h), the current script of the
// script contexts (scripting/host/command_contexts.h) and the script in control of the view
// (editor/view/view_settings.h). Main thread; references are taken and released with the interpreter
// lock held.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "scripting/events/event_bindings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "scripting/host/vexmoor_tool_menu.h"
#include "editor/view/view_settings.h"
#include "platform/clocks.h"
#include "platform/shortcut_text.h"
#include "scripting/events/events_internal.h"
#include "scripting/events/keysym_names.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"

uint32_t BindingIdCounter = 1;

namespace {

// BindModifierTable: searched in this order; words without an effect are removed and change nothing
// ("Option" gives no mask: only "Alt" stands for the Option key).
struct ModifierWord {
    const char* word;
    uint32_t mask;       // OR-ed into the modifiers
    uint8_t clickCount;  // replaces the click count when not 0
};

constexpr ModifierWord BindModifierTable[] = {
    {"Control", 2, 0}, {"Cntrl", 2, 0}, {"Ctrl", 2, 0},  {"Ctl", 2, 0},     {"Alt", 1, 0},    {"Shift", 4, 0},
    {"Shft", 4, 0},    {"Lock", 0, 0},  {"Extended", 0, 0}, {"Button1", 0, 0}, {"B1", 0, 0},  {"Button2", 0, 0},
    {"B2", 0, 0},      {"Button3", 0, 0}, {"B3", 0, 0},  {"Button4", 0, 0}, {"B4", 0, 0},     {"Button5", 0, 0},
    {"B5", 0, 0},      {"Mod1", 2, 0},  {"M1", 2, 0},    {"Command", 2, 0}, {"Cmd", 2, 0},    {"Mod2", 0, 0},
    {"M2", 0, 0},      {"Option", 0, 0}, {"Mod3", 0, 0}, {"M3", 0, 0},      {"Mod4", 0, 0},   {"M4", 0, 0},
    {"Mod5", 0, 0},    {"M5", 0, 0},    {"Meta", 0, 0},  {"Double", 0, 1},  {"Triple", 0, 2}, {"Quadruple", 0, 3},
};

// BindEventTypeTable: searched in this order, so "ButtonPress" is found before "Button" and "KeyPress"
// before "Key".
struct TypeWord {
    const char* word;
    uint32_t type;
};

constexpr TypeWord BindEventTypeTable[] = {
    {"All", 1},         {"Activate", 2},     {"ButtonPress", 3},  {"ButtonRelease", 4}, {"Button", 3},
    {"CirculateRequest", 6}, {"Circulate", 5}, {"Colormap", 7},  {"ConfigureRequest", 9}, {"Configure", 8},
    {"Create", 10},     {"Deactivate", 11},  {"Destroy", 12},     {"Enter", 13},        {"Expose", 14},
    {"FocusIn", 15},    {"FocusOut", 16},    {"Gravity", 17},     {"KeyPress", 18},     {"KeyRelease", 19},
    {"Key", 18},        {"Leave", 20},       {"MapRequest", 22},  {"Map", 21},          {"Motion", 23},
    {"MouseWheel", 24}, {"Property", 25},    {"Reparent", 26},    {"ResizeRequest", 27}, {"Unmap", 28},
    {"Visibility", 29}, {"Timer", 30},       {"ControlEnded", 31}, {"Undo", 33},
};

// BindButtonTable.
constexpr const char* BindButtonTable[] = {"1", "2", "3", "4", "5"};

// Modifier phases: at most three words are taken.
constexpr int kModifierPasses = 3;

// The detail of a key sequence: the first keysym name of the table that is a whole word of text (exact
// case), letters "A".."Z" as "a".."z"; 0 when none is.
uint32_t KeyDetail(char* text) {
    for (const KeysymName& entry : KeysymNameTable) {
        if (!RemoveWholeWordA(text, entry.name, true)) continue;
        return entry.keysym >= 'A' && entry.keysym <= 'Z' ? entry.keysym + ('a' - 'A') : entry.keysym;
    }
    return 0;
}

// The first run of decimal digits in text as a number; 0 without digits.
uint32_t TimerInterval(const char* text) {
    const char* digits = text;
    while (*digits != '\0' && std::isdigit(static_cast<unsigned char>(*digits)) == 0) ++digits;
    uint32_t interval = 0;
    for (; std::isdigit(static_cast<unsigned char>(*digits)) != 0; ++digits) {
        interval = interval * 10 + static_cast<uint32_t>(*digits - '0');
    }
    return interval;
}

bool ComparesDetail(uint32_t type) {
    return type == kBindButtonPress || type == kBindButtonRelease || type == kBindKeyPress ||
           type == kBindKeyRelease;
}

// Whether binding is one that a bind or unbind of parsed by view removes (unbinding: id 0 for any).
bool MatchesForRemoval(const QDFepScript_BindEvent& binding, _object* view, const ParsedBindSequence& parsed,
                       bool unbinding, uint32_t id) {
    if (binding.view != view) return false;
    if (unbinding && id != 0 && binding.id != id) return false;
    if (parsed.type == kBindAll) return true;
    if (binding.type != parsed.type) return false;
    if (parsed.type != kBindTimer && binding.modifiers != parsed.modifiers) return false;
    if (ComparesDetail(parsed.type) && (binding.detail != parsed.detail || binding.clickCount != parsed.clickCount)) {
        return false;
    }
    return true;
}

void ReleaseBinding(QDFepScript_BindEvent& binding) {
    Py_XDECREF(binding.view);
    Py_XDECREF(binding.function);
    binding.view = nullptr;
    binding.function = nullptr;
}

}  // namespace

ParsedBindSequence ParseBindSequence(const char* sequence, uint32_t nowTicks) {
    ParsedBindSequence parsed{0, 0, 0, 0};
    std::string copy(sequence != nullptr ? sequence : "");
    char* text = copy.data();
    const size_t length = copy.size();
    const unsigned char first = length > 0 ? static_cast<unsigned char>(text[0]) : 0;
    const bool singleKey = length == 1 && first >= 32 && first != '<' && first != '>' && first != 127;
    if (!singleKey) {
        if (length < 3 || text[0] != '<' || text[length - 1] != '>') return parsed;
        for (int pass = 0; pass < kModifierPasses; ++pass) {
            const ModifierWord* found = nullptr;
            for (const ModifierWord& word : BindModifierTable) {
                if (RemoveWholeWordA(text, word.word, false)) {
                    found = &word;
                    break;
                }
            }
            if (found == nullptr) break;
            parsed.modifiers |= found->mask;
            if (found->clickCount != 0) parsed.clickCount = found->clickCount;
        }
        for (const TypeWord& word : BindEventTypeTable) {
            if (RemoveWholeWordA(text, word.word, false)) {
                parsed.type = word.type;
                break;
            }
        }
    }
    switch (parsed.type) {
        case 0:
        case kBindKeyPress:
        case kBindKeyRelease:
            parsed.detail = KeyDetail(text);
            if (parsed.detail != 0 && parsed.type == 0) parsed.type = kBindKeyPress;
            break;
        case kBindButtonPress:
        case kBindButtonRelease:
            for (uint32_t button = 0; button < 5; ++button) {
                if (RemoveWholeWordA(text, BindButtonTable[button], false)) {
                    parsed.detail = button + 1;
                    break;
                }
            }
            break;
        case kBindTimer:
            parsed.detail = TimerInterval(text);
            parsed.modifiers = nowTicks;
            break;
        default:
            break;  // no detail; ControlEnded and Undo have none either
    }
    return parsed;
}

uint32_t ViewBindEvent(_object* view, const char* sequence, _object* function, bool add, uint32_t* id) {
    QDFepScript* script = CurrentFepScript();
    if (script == nullptr) return kBindNoScript;
    const ParsedBindSequence parsed = ParseBindSequence(sequence, GetTickCount());
    if (parsed.type == 0) return kBindNotRecognised;
    if (function != nullptr && parsed.type == kBindAll) return kBindAllWithFunction;
    if (parsed.type == kBindAll && ScriptControlId == script->id) {
        // Dropped quietly: no ControlEnded, the pointer stays as it is.
        ScriptControlId = -1;
        SyncVexmoorToolMenu();
    }
    const bool unbinding = function == nullptr;
    bool removed = false;
    if (unbinding || !add) {
        const uint32_t unbindId = unbinding && id != nullptr ? *id : 0;
        auto& list = script->bindings;
        for (auto it = list.begin(); it != list.end();) {
            if (!MatchesForRemoval(*it, view, parsed, unbinding, unbindId)) {
                ++it;
                continue;
            }
            ReleaseBinding(*it);
            it = list.erase(it);
            removed = true;
        }
    }
    if (unbinding) return removed || parsed.type == kBindAll ? kBindDone : kBindNothingRemoved;
    QDFepScript_BindEvent binding;
    binding.type = parsed.type;
    binding.detail = parsed.detail;
    binding.modifiers = parsed.modifiers;
    binding.clickCount = parsed.clickCount;
    binding.view = view;
    binding.function = function;
    Py_XINCREF(view);
    Py_INCREF(function);
    binding.id = BindingIdCounter++;
    script->bindings.push_back(binding);
    if (id != nullptr) *id = binding.id;
    ScriptRefreshPending = 1;
    return kBindDone;
}

bool BindingStillListed(const QDFepScript* instance, uint32_t bindingId) {
    return std::any_of(instance->bindings.begin(), instance->bindings.end(),
                       [bindingId](const QDFepScript_BindEvent& binding) { return binding.id == bindingId; });
}

void RemoveAllBindings(QDFepScript* instance) {
    for (QDFepScript_BindEvent& binding : instance->bindings) ReleaseBinding(binding);
    instance->bindings.clear();
}

void ScriptObjectIncRef(_object* object) { Py_XINCREF(object); }

void ScriptObjectDecRef(_object* object) { Py_XDECREF(object); }
