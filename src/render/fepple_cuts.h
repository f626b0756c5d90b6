// Fepples: the FepCuts of kind 8 that hold one loop pass as it sounded, named "1st Fepple", "2nd
// Fepple" and so on. They are never saved with their Fep: saving drops them first and leaves their
// tracks out, and a new playback start drops those the coming passes will make again, unless the user
// keeps one. The end of a loop pass turns the Fepple items the mixer recorded (render/fepple_items.h)
// into such a cut. Relies on document/tracks/track_owner.h, document/feps/fep_cut_hooks.h, document/feps/fep_cuts.h,
// storage/fep_list.h and document/tracks/track_table.h. Main thread, except the pass end, which runs on the
// playback thread inside the mixer's hold of RenderCacheMutex; callers that may race with list changes
// hold FepListMutex.
#pragma once

#include <cstdint>

#include "document/feps/fepple_kind.h"

// The English ordinal suffix of n: "th" for 4 to 20, else "rd", "nd" or "st" by the last digit, "th"
// for the rest.
const char16_t* OrdinalSuffix(uint32_t n);

// Writes "<n><suffix> Fepple" into dest (at most kFepCutNameCapacity units, terminator included).
void FeppleName(char16_t* dest, uint32_t n);

// The number the next Fepple of the Fep owning the track (-1 = current) takes: the current cut's Fepple
// number + 1 when the current cut is a Fepple, else 1. 1 as well when no Fep owns the track.
uint16_t DLNextFeppleNumber(int32_t track);

// Deletes the Fepple cuts of the Fep that owns the track (-1 = current) whose Fepple number is at least
// firstNumber: a loaded one's stored selection sets are removed, its undo files closed and its undo folder
// emptied, its track freed (its slot left free), its undo history released and its record taken out of
// the cut array; the current cut index follows its FepCut.
void DLDeleteFeppleCutsFrom(int32_t track, uint16_t firstNumber);

// Deletes every Fepple cut of the Fep that owns the track (-1 = current); project saving calls it.
void DLDeleteFeppleCuts(int32_t track);

// Whether a new Fepple cut shows its Fep's cuts expanded in the side panel.
// The status file keeps it (its FepCuts-expanded byte) from one run to the next.
extern uint8_t FeppleExpandedSetting;

// The track of the Fepple cut chosen at the end of the last playback, finished by DLFeppleFinishTrack;
// -1 none.
extern int32_t FeppleTrack;

// When one of the Fep's cuts is a Fepple, FeppleExpandedSetting follows the Fep's expanded flag
// (kFepShowCuts) and the status file is stored; nothing for a Fep without a Fepple or a bad index.
void DLFeppleRememberExpanded(int32_t fep);

// Ends a loop pass of the track (-1 = the loop track) over [t0, t1) seconds under FepListMutex and then
// RenderCacheMutex; called by the mixer at
// every loop wrap, and at the end of playback with -1 for all three (the loop's recorded track and
// range are used then). Nothing when the loop is not active. When the loop's re-render flag is set and
// items were recorded, the pass becomes the Fepple cut numbered after the current one: an existing,
// loaded one is filled again, else a new one named FeppleName is added (kind 8, and made-at-a-wrap
// except at the end; the Fep's cuts shown expanded when FeppleExpandedSetting is set). Its notes are
// the items' bodies in order of start, moved by (cut start - loop start) with their leading frames
// before the loop start or silent cut off (a wholly silent one dropped), each note's layer added to
// the cut's track; the loop's bar lines inside it follow, moved the same way, then the loop end (at
// most kMaxBarLines). At the end of playback the cut's track becomes FeppleTrack and its FepList panel
// row flies in (the startFlyIn service). Finally the items
// are freed and the played render bodies released (DLReleasePlayedRenderBodies (t1, t1)).
// A caller that holds RenderCacheMutex already (the mixer at a wrap) cannot take FepListMutex, which
// ranks below it: such a pass refills an existing Fepple cut but makes no new one.
void DLFeppleFinishLoopPass(int32_t track, float t0, float t1);

// After playback, from the idle work: when FeppleTrack is a loaded track, the status file is stored,
// then under the edit lock each of its notes takes its formant frequency over the whole note, the
// pitch of that frequency (440 Hz) and its volume; the notes are sorted, the extent recomputed, the
// owning Fep and cut marked modified. FeppleTrack becomes -1.
void DLFeppleFinishTrack();

// Adds a layer of the id to the track when it has none (the layer operations install it at start-up).
using FeppleAddLayerHook = void (*)(uint16_t layerId, int32_t track);
// Installs the hook and returns the one it replaces; a pass end without one stops the program.
FeppleAddLayerHook SetFeppleAddLayerHook(FeppleAddLayerHook hook);
