// The editing view's settings that FepScripts set through quendal.View and the editor reads: the script
// in control of the view and the pointer shown meanwhile, the spotlight, the unpitched mode's contrast
// and fine drag selections. They keep their last values across scripts
// and documents. Main thread, no lock: read by the frame drawing on the same thread.
#pragma once

#include <cstdint>

// The script cursor table: the value a script passes to View.set_pointer, 0..14, is row
// kScriptCursorRows[value] of the editing view's cursor table (gui/toolkit/gui_cursors.h), which holds each
// image with its hot spot and its high-resolution variant.
constexpr uint32_t kScriptCursorCount = 15;
extern const int32_t kScriptCursorRows[kScriptCursorCount];
// The id of the FepScript in control of the view, -1 when none (the value at start).
extern int32_t ScriptControlId;

// The cursor row shown in the editing view while a script holds control: the FepScript pointer when it
// takes control, then what View.set_pointer chose.
extern int32_t ScriptPointer;

// The spotlight the layer rows draw while a script holds control of the view.
struct ViewSpotlightSettings {
    float duration;        // seconds; 0: no spotlight
    float fadeIn;          // seconds
    float fadeOut;         // seconds
    float brightness;      // linear factor 0..1
    uint8_t selectedOnly;  // only the selected notes
    uint32_t noteType;     // 0 harmonic notes, 1 percussion notes, 2 all notes
    uint32_t sourceBodyId; // unique id of the source note's body; 0 without a source note
    float sourceTime;      // seconds; negative without one
};
extern ViewSpotlightSettings ViewSpotlight;

// The unpitched edit mode's display contrast: 0 automatic, else 1..1024.
extern float ViewContrast;

// Drag selections take notes at a finer grain; false at start.
extern bool FineDragSelections;
