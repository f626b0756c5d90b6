// The effect entries of a note group and of every group that encloses it, gathered for a note of the
// group: first counted, then copied into an array the caller sized by the count.
// Relies on document/notes/note_group_tree.h and document/tracks/track_table.h. Reads the track's groups (and sets
// the times of their entries when copying) under the caller's edit lock or render-cache lock.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct NoteGroupNode;

// Walks from the group (group, or the group of groupId in the track, -1 = current, when group is null)
// outward through its enclosing groups. Without copy, adds each group's entry count to *count. With
// copy, gives each of a group's entries the group's placement start and end, then appends a copy of the
// entry (sharing its slot arrays, which the group alone releases) to out at index *count and
// increments *count. The walk stops at an outermost group, at a parent that cannot be found, and after
// the deepest nesting a group may have. Nothing for a track index that names no track. out must have
// room for what a counting call found.
void NoteGroupCollectEffects(int32_t track, uint32_t groupId, EffectEntry* out, uint16_t* count, bool copy,
                             NoteGroupNode* group);
