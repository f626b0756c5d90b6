// Installed FepScripts: one QDFepScript record per script, in the list InstalledFepScripts. The
// command and script contexts read a script's id and state. Main thread.
#pragma once

#include <cstdint>

// States of QDFepScript::state.
constexpr uint8_t kFepScriptIdle = 0;
constexpr uint8_t kFepScriptStartPending = 1;
constexpr uint8_t kFepScriptRunning = 2;
constexpr uint8_t kFepScriptControlEnded = 3;  // control ended, not yet delivered
constexpr uint8_t kFepScriptFailed = 4;

// One installed FepScript.
// Interim: only the id and the state; names, texts, windows, bindings, toolbar items and the list of
// installed scripts come with the FepScript store.
struct QDFepScript {
    int32_t id;     // 0 or more, unique among the installed scripts
    uint8_t state;  // a kFepScript state above
};
