// The services of higher subsystems that the effect edits, the palette effect commands, re-timing and the evolving
// effects call: the current Fep's evolving-effect settings and time range, the editing view's note marks, previews
// and drags, the live recording state and the edit brackets of the bake command. Effects declare them here and call
// them through EffectService*; the shell installs the real services at start-up (SetEffectServiceHooks,
// app/effect_services.cpp); a call while none is installed stops the program. Main thread, except the evolving
// settings, also read by the playback mixer, and the series shaping, called by rendering threads.
#pragma once

#include <cstdint>

struct DLNote;
struct EffectEntry;
struct LiveNoteView;
struct FepValueSlot;
struct NoteSet;

// The installed services; the program's composition root installs every one.
struct EffectServiceHooks {
    // The 14 per-type evolving settings of the current Fep, or of its current FepCut when one is shown.
    const FepValueSlot* (*evolvingSettings)();
    // The current FepCut's or Fep's selected time range; -1, -1 when none.
    void (*currentFepTimeRange)(float* start, float* end);
    // Marks the note's rendered data and images for refreshing.
    void (*markNoteDirty)(DLNote* note);
    // Whether a sound preview of the key sounds.
    bool (*soundPreviewing)(uint64_t key);
    // Whether a Sound Palette drag of an effect is under way.
    bool (*paletteDragActive)();
    // Playback time in track seconds; negative when not playing.
    float (*playbackTime)();
    // The live recording as effect recording sees it: *track the track being recorded into (-1 none),
    // *pass the recording pass (negative none), *startTime the playback start, *loop whether playback
    // loops.
    void (*liveRecording)(int32_t* track, int32_t* pass, float* startTime, bool* loop);
    // A playback time brought into the loop range (the time itself without a loop).
    float (*loopWrappedTime)(float time);
    // The same for a note being recorded: its script start plus the time since its analysed start once
    // the time has passed the loop's end.
    float (*noteLoopWrappedTime)(const DLNote* note, float time);
    // The notes live input is recording: how many records there are, and record index as a view (false
    // past the end).
    uint32_t (*liveNoteCount)();
    bool (*liveNoteAt)(uint32_t index, LiveNoteView* view);
    // Marks record index as having effects recorded on its note.
    void (*liveNoteMarkEffects)(uint32_t index);
    // Whether an input device has that id; *ownNotesOnly tells whether its live changes go only to the
    // notes it plays (and to no track-level entry while none is held).
    bool (*inputDeviceRecord)(int32_t deviceId, bool* ownNotesOnly);
    // Whether the live recording waits for its timed stop.
    bool (*liveTimedStopPending)();
    // The editor's modes the palette commands follow: *wholeTrack (effects go to the track-level list),
    // *timeRange (the palette acts on the selected time range even with notes selected), *soundTool
    // (the sound tool applies: effects go to the selected layers).
    void (*editModes)(bool* wholeTrack, bool* timeRange, bool* soundTool);
    // Opens the track-level edit of the current track (splitting notes at the range edges when the
    // editor asks, the edit lock taken); false when refused.
    bool (*beginTrackEdit)();
    // Closes it, sorting the notes when asked.
    void (*endTrackEdit)(bool sortNotes);
    // The 12-entry in-scale mask in force for the layer of the track (-1 = current) at time.
    int32_t (*scaleMaskAtTime)(uint8_t* mask, int32_t track, uint16_t layerId, float time);
    // The in-scale whole pitch nearest a fractional pitch; a tie gives the lower.
    int32_t (*snapPitchToScale)(const uint8_t* mask, float pitch);
    // The in-scale pitches around a fractional pitch: *lower searched downwards from trunc(pitch),
    // *upper upwards from trunc(pitch + 1).
    void (*scaleNeighbourPitches)(const uint8_t* mask, int32_t* lower, int32_t* upper, float pitch);
    // Whether the sound of the palette key comes from a Sound Palette Fep (its source Fep's name is
    // bracketed).
    bool (*soundFromPaletteFep)(uint64_t key);
    // Makes sure the track a sound entry plays from is loaded (a combo: each of its sounds); true when it
    // is.
    bool (*resolveSoundSource)(const EffectEntry* entry);
    // The shaped harmonic series of the analysis: x (n levels, compressed scale, harmonic h at h - 1)
    // shaped into y with the series' fundamental f in Hz. Called by the repairs on rendering threads,
    // so the service must keep no state.
    void (*spectrumPickPeaks)(const float* x, float* y, int32_t n, float f);
    // Opens the edit brackets around a change of the set's notes with one undo step, showing the
    // progress text of the key; false when refused.
    bool (*beginApplyingEdits)(const char* progressKey, NoteSet* set);
    // Closes them (notes sorted, panels refreshed, the track marked changed).
    void (*endApplyingEdits)(NoteSet* set);
};

// One note live input is recording, as effect recording sees it.
struct LiveNoteView {
    uint32_t noteIndex;      // in the first note list of its track
    uint32_t track;
    int32_t deviceId;        // the playing input device's id; -1 for the on-screen keyboard
    uint8_t effectsRecorded; // effects were recorded on it (skipFlagged passes it over)
};

// What liveRecording answers.
struct LiveRecordingState {
    int32_t track;
    int32_t pass;
    float startTime;
    bool loop;
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
EffectServiceHooks SetEffectServiceHooks(EffectServiceHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
const FepValueSlot* EffectServiceEvolvingSettings();
void EffectServiceCurrentFepTimeRange(float* start, float* end);
void EffectServiceMarkNoteDirty(DLNote* note);
bool EffectServiceSoundPreviewing(uint64_t key);
bool EffectServicePaletteDragActive();
float EffectServicePlaybackTime();
LiveRecordingState EffectServiceLiveRecording();
float EffectServiceLoopWrappedTime(float time);
float EffectServiceNoteLoopWrappedTime(const DLNote* note, float time);
uint32_t EffectServiceLiveNoteCount();
bool EffectServiceLiveNoteAt(uint32_t index, LiveNoteView* view);
void EffectServiceLiveNoteMarkEffects(uint32_t index);
bool EffectServiceInputDeviceRecord(int32_t deviceId, bool* ownNotesOnly);
bool EffectServiceLiveTimedStopPending();
void EffectServiceEditModes(bool* wholeTrack, bool* timeRange, bool* soundTool);
bool EffectServiceBeginTrackEdit();
void EffectServiceEndTrackEdit(bool sortNotes);
void EffectServiceScaleMaskAtTime(uint8_t* mask, int32_t track, uint16_t layerId, float time);
int32_t EffectServiceSnapPitchToScale(const uint8_t* mask, float pitch);
void EffectServiceScaleNeighbourPitches(const uint8_t* mask, int32_t* lower, int32_t* upper, float pitch);
bool EffectServiceSoundFromPaletteFep(uint64_t key);
bool EffectServiceResolveSoundSource(const EffectEntry* entry);
void EffectServiceSpectrumPickPeaks(const float* x, float* y, int32_t n, float f);
bool EffectServiceBeginApplyingEdits(const char* progressKey, NoteSet* set);
void EffectServiceEndApplyingEdits(NoteSet* set);
