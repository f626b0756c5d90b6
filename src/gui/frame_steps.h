// The steps a frame is composed of, in one table: DrawFrame runs each through the table, so the order,
// the gates and the lock outcomes can be followed step by step. The frame's state, collected once at
// its start and handed to every step, is here too. Main thread, inside DrawViewContents.
#pragma once

#include <cstdint>

#include "document/notes/note_set.h"
#include "document/progress_overlay.h"
#include "platform/rectangles.h"

// Every step of a frame. Steps of the menu windows come first, then the main view's shape phase and its
// overlay phase, in the order DrawFrame runs them.
enum FrameStepId : int32_t {
    kFrameSelectContextSet,      // the font and texture set of the view's context
    kFrameRelayout,              // the GUI re-layout (main view, when pending)
    kFrameViewport,              // the viewport and projection
    kFrameLayoutKeyboardStrip,   // the keyboard strip's geometry (when the pitch layout changed)
    kFrameMenuPanelLock,         // menu windows: the side-panel mutex tried for 50 ms
    kFrameMenuDropDown,          // menu windows: the menu bar's drop-down
    kFramePopupBackground,       // menu windows: the popup menu's background
    kFrameMenuDropDownTexts,     // menu windows: the drop-down's texts
    kFramePopupItems,            // menu windows: the popup menu's items
    kFramePitchAxis,             // the pitch axis for this frame
    kFrameSmoothSteps,           // one step of the smooth scroll and zoom
    kFrameUpdateParticles,       // the particle effect advanced
    kFrameFollowPlayback,        // the page-wise scroll that keeps the play cursor in view
    kFrameGuides,                // semitone, octave and frequency guide lines
    kFrameEditLock,              // the edit lock tried in 100 ms waits for at most 1000 ms
    kFrameRulerStripFill,        // the ruler strip filled when the notes cannot be drawn
    kFrameNoteLayers,            // grid, layer rows, note images and the waveform editor
    kFrameLiveInputHighlights,   // live input's and MIDI learn's additions to PitchHighlightTable
    kFrameLoopDropArea,          // the FepList loop-drop area (shapes)
    kFrameReleaseEditLock,       // the edit lock released when taken
    kFrameKeyboardBackground,    // the keyboard strip's background in frequency display
    kFrameLiveInputShapes,       // live input's shapes
    kFrameProgressBand,          // the progress band and bar
    kFrameKeyboardStrip,         // the keyboard strip's shapes
    kFrameTopStrips,             // the top strips and the ruler strip's left part
    kFramePanelLocks,            // the side-panel mutex (5000 ms), then the FepList mutex (500 ms)
    kFrameTimeSelectionShapes,   // the time-selection layer, the grid's and the rulers' shapes
    kFrameSidePanelShapes,       // the side panels' shapes
    kFrameMenuBarStates,         // the menu bar's item states refreshed
    kFrameTimeSelectionUnder,    // the time-selection layer's lower pass
    kFrameScrollBars,            // the two scroll bars
    kFrameMenuBarShapes,         // the menu bar's and toolbar's shapes
    kFrameUpload,                // the vertex batch uploaded
    kFrameClear,                 // the frame cleared
    kFrameDrawVertices,          // the uploaded batch drawn
    kFrameDrawParticles,         // the particles drawn
    kFrameBackgroundImage,       // the Fep's background image
    kFrameOpenOrDropImages,      // the open-or-drop and record images of an empty view
    kFrameGridOverlay,           // the grid's, loop-drop area's, panels' and menu bar's textures
    kFrameCreditsImage,          // the credits image
    kFrameWindowBorderHint,      // the window-border image
    kFrameTemporalOverlay,       // temporal effects and the chord track, overlay pass
    kFrameFrequencyLabels,       // the frequency labels of the keyboard strip
    kFrameRuler,                 // the drop area's text and the ruler
    kFrameHoverHelp,             // hover help, the menu bar's and the panels' texts
    kFrameKeyboardLabels,        // the keyboard strip's labels
    kFrameStatusReadout,         // the status and level readouts
    kFrameLiveInputOverlay,      // live input's overlay passes
    kFrameProgressText,          // the progress text
    kFrameCreditsText,           // the credits text
    kFrameReleasePanelLocks,     // the FepList and side-panel mutexes released
    kFrameDiscardGLErrors,       // GL errors read and discarded
    kFrameStepCount
};

// The names of the steps, for logs and tests.
extern const char* const FrameStepNames[kFrameStepCount];

// What a frame knows, collected once at its start; steps read it and the lock steps write their outcome.
struct FrameState {
    FrameStepId step;            // the step running
    int32_t windowType;          // 3 the main view, 0-2 the menu windows
    uint32_t vertexCount;        // vertices appended to the batch so far
    uint32_t clock100ths;        // GetTime100ths at the start
    float playbackTime;          // DLPlaybackTime at FrameTimeMs, seconds; kNoFramePlayback when none
    bool playing;                // something plays or records
    bool currentPlaying;         // the current track is the one playing
    bool preview;                // the playback is a preview
    bool looping;                // loop playback
    bool armed;                  // a track is armed for input
    bool live;                   // the current track plays and it is not a preview
    bool busy;                   // live, or a track armed
    int32_t pointerX;            // pointer position in the view, points
    int32_t pointerY;
    float trackDuration;         // seconds; 0 without a current track
    bool validTrack;             // a valid current Fep and track
    int32_t mainAreaLeft;        // the main area's left edge, points
    Rect32 editRect;             // the editing rectangle inside the docked panels
    bool menuOpen;               // a menu-bar drop-down is open
    float cutLength;             // length of CutTimeRange; 0 when its end is negative
    ProgressSnapshot progress;   // the overlay as the frame last saw it
    bool editLockHeld;           // written by kFrameEditLock
    bool notesDrawable;          // the note layers may be drawn (lock held or another Fep's overlay)
    bool sidePanelHeld;          // written by kFramePanelLocks and kFrameMenuPanelLock
    bool fepListHeld;            // written by kFramePanelLocks
    bool uploaded;               // written by kFrameUpload
    uint32_t menuBarAlpha;       // the alpha the menu bar's shapes returned for its texts
    float progressFade;          // the progress band's fade this frame; 0 when no band is drawn
    bool selectionCopied;        // the selection's head was copied right after the notes pass
    NoteSet selectionCopy;       // that copy (its index array still the live one's)
};

// No playback time in FrameState::playbackTime.
constexpr float kNoFramePlayback = -1.0f;

using FrameStep = void (*)(FrameState& frame);

// Installs step in the table for id (null puts the built-in step back) and returns the one it
// replaces. Start-up or a test; main thread.
FrameStep SetFrameStep(FrameStepId id, FrameStep step);
// Runs the table's step for id with frame.step set to id.
void RunFrameStep(FrameStepId id, FrameState& frame);
