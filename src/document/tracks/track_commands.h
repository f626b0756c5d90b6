// Commands on whole tracks: adding a track at a position (named after the FepCut counter), deleting
// one or every marked track with their undo steps, and applying a new time signature with its bar
// lines re-detected. Relies on document/tracks/track_table.h and reaches the editor, transport, undo store
// and rendering through document/tracks/track_command_hooks.h. Main thread; the commands take the edit lock
// around the track change.
#pragma once

#include <cstdint>

// Running number of the names of new cut tracks ("FepCut 3"); 1 after the first track of an empty
// table is made.
extern int32_t NewTrackNameCounter;

// keepParent values of DLNewTrack.
constexpr bool kNewTrackKeepParent = true;   // the track's audio track byte stays its own slot
constexpr bool kNewTrackNoParent = false;    // the audio track byte becomes 255 (no parent)

// Most tracks DLNewTrack leaves; one slot below the table's size stays free for loading.
constexpr uint32_t kMostTracksBeforeNew = 767;

// Adds a track at position (0..DLNumTracks) and makes it current in the view. A running drag of the
// editor is cancelled first. Refused (0, nothing else changed) while an input layer is armed unless
// the audio input records, while a normal playback or capture runs, for a position past DLNumTracks,
// and from 767 tracks on (with the message "MGS_DLMaxTracksReached"). With tracks present the new track
// is named "MGS_FCfepcutinst" followed by NewTrackNameCounter (which then grows) and an undo step is
// stored first; in an empty table its name is empty and the counter becomes 1. The track's "ssk" file
// is deleted; its flags bit 2 is cleared; without keepParent its audio track byte becomes 255. Returns 1.
// Takes the edit lock around the change.
int32_t DLNewTrack(uint32_t position, bool keepParent);

// Removes track (DLRemoveTrack with mode as its compact argument) after stopping any preview; with
// storeUndo one undo step holds every note of the track first; with lock the edit lock and then the
// note image cache's mutex are held around the removal. Returns 1, or 0 for a track not below
// DLNumTracks (nothing changed), which an unsigned -1 always is.
int32_t DLDeleteTrack(uint32_t track, bool storeUndo, uint32_t mode, bool lock);

// Stores one undo step holding every note of every marked track (DLTrackMarks), then deletes the
// first marked track while one is marked and more than one track remains. Returns 1.
int32_t DLRemoveMarkedTracks();

// Gives the current track a new time signature after one undo step: with a current track its bar
// lines are detected again (DLTrackDetectRhythm with progress, mode 1), every note's time effects are
// applied again from time 0 and its duration and tempo are stored for the FepList panel. Holds the
// edit lock around the change.
void ApplyTimeSignature(uint16_t numerator, uint16_t denominator);

// Makes an empty track for a new Fep in the first slot not in use (the one after the last when all are
// used): the analysis module's start (44100 Hz 16-bit stereo; through the track command services), the
// default time signature, one bar and the automatic pitch-to-scale flag from the settings. Returns the
// track, or -1 when the table is full.
int32_t DLAddEmptyTrack();
