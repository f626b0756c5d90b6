// Frame pacing: how long the main view's 1 ms timer waits between two timer-driven redraws. Fast while
// the pointer drags or the transport runs, slower two seconds after the last input, and practically
// never ten seconds after it while no progress overlay is up. Main thread.
#pragma once

#include <cstdint>

// The interval of an idle view: practically never.
constexpr uint32_t kIdleFrameIntervalMs = 100000000;

// What the interval is chosen from, read once per timer tick.
struct FramePacingInputs {
    uint32_t nowMs;             // GetTickCount (31 bits)
    uint32_t lastActivityMs;    // LastGuiActivityMs
    bool firstFrameDrawn;       // false until the first frame after a (re-)layout completes
    int32_t physicalCores;      // PhysicalCPUCount; 1 until it is read
    bool progressUp;            // a progress overlay is up (ProgressPercent >= 0)
    bool playing;               // DLIsPlayingOrRecording
    bool playingCurrentTrack;   // the current track is the one playing
    bool preview;               // the playback is a preview
    bool previewOfSelection;    // a preview's source is the selection or nothing
    bool armed;                 // a track is armed for input into layers
    bool dragging;              // a drag action runs or the pointer drags
    bool notesSelected;         // the selection holds notes
};

// The chosen interval in milliseconds (0 = a redraw on every tick), and whether the row chosen
// counts as activity now (playback and armed input never let the view go idle).
struct FramePacing {
    uint32_t intervalMs;
    bool activityNow;
};

// The first row of the pacing table that matches the inputs. Pure.
FramePacing ChooseFrameInterval(const FramePacingInputs& inputs);

// The interval for this tick, from the clock, the activity time, the transport, the drag state, the
// selection and the processor cores; a row that counts as activity sets LastGuiActivityMs to now.
// Called once per tick by the main view's timer.
int32_t NextFrameInterval();
