// The services of higher subsystems that the range edits of a track's time, and the note splits, deletions
// and body changes under them, call: logging a note into the open undo
// step, gathering and storing undo steps (the undo store), re-deriving a note's placement from its time effects
// (rendering), the effect-type test and the frame resize of sampled sound bodies (the sound palette), adding a
// track layer (the layer table), and transposing a note (the editor). The document declares them here and calls
// them through RangeEdit*; the shell installs the real services at start-up (SetRangeEditHooks); a call while
// none is installed stops the program. Main thread, inside the callers' edit brackets.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;
struct NoteSet;
struct UndoChangeSet;

// The installed services; the program's composition root installs every one.
struct RangeEditHooks {
    // Logs note noteIndex of the track into the Fep's open undo step before it changes.
    void (*logNoteChange)(uint32_t fepId, int32_t track, uint32_t noteIndex);
    // Adds note noteIndex of the track to the change set of an undo step being gathered.
    void (*addToChangeSet)(UndoChangeSet* changeSet, int32_t track, uint32_t noteIndex);
    // Stores one undo step holding the notes of the set before they are deleted.
    void (*storeSetUndoStep)(NoteSet* set);
    // Re-derives the note's placement start and end from its start and end (workValue -1 or null,
    // flag 0).
    void (*applyTimeEffects)(DLNote* note, int32_t track, const float* workValue, uint32_t flag);
    // Whether the body's effect list holds an effect of the type.
    bool (*effectListHasType)(const DLNoteData* body, uint32_t type);
    // Resizes a sampled sound body's frames to the note's new length; returns what the stretch returns.
    int32_t (*soundNoteResizeFrames)(DLNote* note, int32_t track, float timeStep);
    // Gives the destination track the layer (id) of a note copied from the source track when it lacks
    // it (unmuteExisting: an existing layer is unmuted); markSelected: the layer is also marked selected
    // when the destination has selected layers.
    void (*addCopiedLayer)(uint16_t layerId, int32_t destinationTrack, int32_t sourceTrack, bool unmuteExisting,
                           bool markSelected);
    // Transposes note noteIndex of the track by semitones.
    void (*transposeNote)(int32_t track, uint32_t noteIndex, float semitones);
};

// Installs the services (every member set) and returns the ones they replace.
// Start-up, main thread.
RangeEditHooks SetRangeEditHooks(RangeEditHooks hooks);

// Calls of the installed services, each stopping the program when none is installed.
void RangeEditLogNote(int32_t track, uint32_t noteIndex);
// The same for the open undo step of the Fep or FepCut with the id; an id whose low 31 bits are all set
// takes the track's own.
void RangeEditLogNoteOfFep(uint32_t fepId, int32_t track, uint32_t noteIndex);
void RangeEditStoreSetUndo(NoteSet* set);
void RangeEditAddToChangeSet(UndoChangeSet* changeSet, int32_t track, uint32_t noteIndex);
void RangeEditApplyTimeEffects(DLNote* note, int32_t track);
bool RangeEditEffectListHasType(const DLNoteData* body, uint32_t type);
int32_t RangeEditResizeSoundFrames(DLNote* note, int32_t track, float timeStep);
void RangeEditAddCopiedLayer(uint16_t layerId, int32_t destinationTrack, int32_t sourceTrack, bool unmuteExisting,
                             bool markSelected);
void RangeEditTransposeNote(int32_t track, uint32_t noteIndex, float semitones);
