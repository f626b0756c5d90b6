// Previews of notes: a set, a time range, a range of a track, a bar range or one note played through the
// transport from a private copy (PlayingNoteSet) while the document stays as it is; and the removal of
// a track whose notes are being previewed, deferred until the preview ends. Relies on document/notes/note_set.h,
// document/notes/note_set_collect.h, document/timing/bar_ranges.h, the GUI's activity record (platform/gui_activity.h)
// and the transport (transport.h, deferred_track_removal.h); a preview's start is announced as a
// NotesPreviewStarting record (document/document_changes.h), so the open menus close and a script call
// that started it refreshes the views at its end. Main thread; PlayingNoteSet is replaced under the
// transport's restart lock and then SelectionMutex.
#pragma once

#include <cstdint>

struct NoteSet;

// Seconds a preview of a set starts before its notes; a single note starts at once.
constexpr float kPreviewLeadIn = 0.025f;

// The track removal waiting for the end of a preview: its track (-1 none) and whether it is a FepCut.
// The transport carries it out when the preview ends (DLRunDeferredTrackRemoval). Main thread.
extern int32_t DeferredRemovalTrack;
extern bool DeferredRemovalIsCut;

// Plays a copy of the set as a preview. Ignored with 1 while a playback other than a preview runs. 0 for
// a null set, and when the set's track is not a track (the previous preview copy is dropped all the
// same). Otherwise the running playback ends as after an edit, the copy replaces PlayingNoteSet and the
// preview starts 0.025 s early; 1.
int32_t DLPlayPreview(const NoteSet* set);

// DLPlayPreview of the linked set with the id (0 when there is none, unless ignored).
int32_t NoteSetPlay(uint32_t setId);

// Plays the visible notes overlapping the range of the time-range set with the id; 0 when the set or its
// track does not exist or the notes cannot be collected.
int32_t TimeRangePlay(uint32_t setId);

// Plays the notes of the track overlapping [start, end), hidden ones too with includeHidden, only those
// on the listed layers with a layer list. 0 for a track not below DLNumTracks.
int32_t DLPlayTrackRange(int32_t track, bool includeHidden, const uint16_t* layers, uint32_t layerCount,
                         float start, float end);

// DLPlayTrackRange over bars first..last of the track (their times from DLBarRangeTimes).
int32_t BarRangePlay(int32_t track, uint32_t first, uint32_t last, bool includeHidden, const uint16_t* layers,
                     uint32_t layerCount);

// Plays note `note` of the track as DLPlayPreview plays a set, from a one-note copy without lead-in; a
// hidden note or one on a locked layer is left out of the copy, so the preview is silent. 0 for a note
// index not below the track's note count or when the copy cannot be made (locks released).
int32_t DLPlayNote(int32_t track, uint32_t note);

// Defers the removal of the track while a preview of its notes plays or is about to start: a removal
// deferred before is carried out first, then the track and whether it is a FepCut (flag non-zero) are
// recorded and 1 returned. Otherwise
// 0: the caller may remove the track now. Takes SelectionMutex to read PlayingNoteSet.
int32_t DLDeferTrackRemoval(int32_t track, int32_t flag);
