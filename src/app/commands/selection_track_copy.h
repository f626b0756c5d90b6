// Copying or moving the selected notes into other tracks: one given track, or every other marked track
// (DLTrackMarks), a new cut track after the current one being made when none is marked. A target whose
// bars end before the copied notes (or that has none) takes the source track's start and bar lines.
// Relies on document/selection/range_copy.h, document/selection/range_delete.h, document/tracks/track_commands.h,
// document/timing/bar_lines.h and the editing view's current track (editor/view/current_track_view.h). Main thread; takes the edit lock around the copies (the view switch of a new
// track happens before it).
#pragma once

#include <cstdint>

// Copies (move = false) or moves the selected notes of the current track into track `destination`,
// keeping their times; a move deletes the source notes afterwards, makes the destination current in the
// view and selects the moved notes there. Returns 1, or 0 with nothing changed without selected notes, without a
// current track, or for a destination that is the current track or not below DLNumTracks.
int32_t CopySelectionToTrack(int32_t destination, bool move);

// CopySelectionToTrack into every marked track other than the current one. With none marked, a new
// track is first made right after the current one (DLNewTrack, so refused with "MGS_DLMaxTracksReached"
// when the table is full), given the current track's time signature, start and bar lines and the
// current track as its parent (audio track byte). A move deletes the source notes once, after every
// copy, and the selection becomes the moved notes in the last target; so it does after a copy into a
// new track, which the view has made current. Returns the number of tracks
// copied into; 0 when refused.
int32_t CopySelectionToMarkedTracks(bool move);
