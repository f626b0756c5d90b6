// Calls from the application into FepScripts outside their event bindings: the built-in panels driven
// as part of the application ("Sound Palette" checks its selection when documents change, "Harmonic
// Editor" refreshes after edits at most every 100 ms) and the items of a script's panel menu (the callback
// a script left with a queued fepping job is script_api/application_script_services.h's). Each call runs
// inside a call of its script. Main thread.
#pragma once

#include <cstdint>

struct _object;

// Timer id of the Harmonic Editor's deferred refresh.
constexpr uint32_t kHarmonicEditorTimerId = 1100;
// Shortest time between two Harmonic Editor refreshes, in ms.
constexpr uint32_t kHarmonicEditorRefreshMs = 100;

// Tick count (ms) of the last Harmonic Editor refresh, 0 at start; the id of its pending timer, 0 none.
extern uint32_t HarmonicEditorLastRefresh;
extern uint32_t HarmonicEditorTimerId;

// When "Sound Palette" runs: its validate_selection() (Python errors cleared). True when the scripting
// object has the palette. Called after a Fep left the FepList and after FepCuts were deleted.
bool SoundPaletteValidateSelection();

// When "Harmonic Editor" runs: its refresh(), or, within 100 ms of the last refresh, a one-shot timer
// (1100) that refreshes when the 100 ms are over (one pending timer at most). Returns true when it
// refreshed and the scripting object has the editor, or when it deferred. Python errors are cleared.
bool HarmonicEditorRefresh();
// The same at a given tick count (ms), for the timer and for tests with their own clock.
bool HarmonicEditorRefreshAt(uint32_t nowTicks);


// The user chose item itemIndex of the panel menu of script scriptId: callable is called with the index.
// A failing callable is reported and stops its script.
void CallScriptPanelItem(uint32_t scriptId, _object* callable, uint32_t itemIndex);
