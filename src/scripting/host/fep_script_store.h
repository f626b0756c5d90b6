// Installed FepScripts: one QDFepScript record per script, in the list InstalledFepScripts. The
// command and script contexts read a script's id, state, bindings, windows and toolbar items; the
// runner starts and stops it. Main thread.
#pragma once

#include <cstdint>
#include <vector>

// States of QDFepScript::state.
constexpr uint8_t kFepScriptIdle = 0;
constexpr uint8_t kFepScriptStartPending = 1;
constexpr uint8_t kFepScriptRunning = 2;
constexpr uint8_t kFepScriptControlEnded = 3;  // control ended, not yet delivered
constexpr uint8_t kFepScriptFailed = 4;

// Binding type numbers of the plain mouse-button and key events.
constexpr uint32_t kBindButtonPress = 3;
constexpr uint32_t kBindButtonRelease = 4;
constexpr uint32_t kBindKeyPress = 18;
constexpr uint32_t kBindKeyRelease = 19;

// One event binding of a script, in the order the bindings were made.
// Interim: only the type and the detail (button, key code, 0 = any); the modifiers, click count,
// view, bound function and id come with the event bindings.
struct QDFepScript_BindEvent {
    uint32_t type;
    uint32_t detail;
};

// One installed FepScript.
// Interim: names, texts, the Tk window records and the toolbar items themselves come with the
// FepScript store; windows and toolbar are only counted.
struct QDFepScript {
    int32_t id;     // 0 or more, unique among the installed scripts
    uint8_t state;  // a kFepScript state above
    std::vector<QDFepScript_BindEvent> bindings{};
    uint32_t liveWindowCount = 0;     // Tk windows whose window object still exists
    uint16_t toolbarItemCount = 0;    // items placed in a tool panel
    bool hasToolbarObject = false;    // an object receives the tool panel's clicks
    std::vector<uint32_t> undoDisabled{};  // Feps whose script edit bracket is open: no further undo step
    QDFepScript* next = nullptr;      // the next installed script
};

// The installed scripts in list order (null: none).
// Interim: the list is not read from the FepScripts folder yet; whoever makes a record links it here.
extern QDFepScript* InstalledFepScripts;

// The installed script with that id, or null.
QDFepScript* FindFepScriptById(int32_t id);
