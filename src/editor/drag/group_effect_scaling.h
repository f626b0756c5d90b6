// Scaling a note group's effect times while the group is dragged to a new length: the first call of a
// drag keeps an unscaled copy of each group's effect list beside it, every call puts the unscaled point
// times back and scales them by the drag's ratio, and the end of the drag drops the copies. Nested
// groups are scaled with the group that holds them.
// Relies on document/notes/note_group_tree.h, document/tracks/track_table.h and render/effects (list merge, free,
// point-time copy and scale). Main thread; the caller holds the edit lock.
#pragma once

#include <cstdint>

// Scales the envelope point times of the effect list of group groupId of the current track, and of every
// group nested in it, by ratio, measured from the times the list had when the drag began: the first call
// keeps an unscaled copy of the list in the group (savedEffects), later calls copy its point times back
// before scaling, so a drag may call this as often as it likes. A group without effects keeps no copy
// and scales nothing of its own, but the groups inside it are still scaled. When the copy cannot be
// made (memory), the group's list is left as it is. Nothing without a current track or for an id that
// names no group of it. Nesting deeper than a group may have (a damaged tree) is not followed.
void NoteGroupScaleEffects(uint32_t groupId, float ratio);

// Ends a drag: frees the unscaled copies kept by NoteGroupScaleEffects in group groupId of the current
// track and in every group nested in it. The scaled lists stay as they are. Nothing without a current
// track or for an unknown id.
void NoteGroupDropEffectCopies(uint32_t groupId);
