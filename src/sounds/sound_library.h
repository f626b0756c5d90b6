// The built-in sound library: the twenty category Feps that ship as resources ("Sound Palettes/%s.fep"
// one-shots, "Loops/%s.fep" loops, or the user's copies of them in the Korvo documents folder), listed
// in the FepList, and the Sound Palette's sound entries rebuilt from every category Fep of the list
// (one entry per FepCut with a fingerprint, named by the display table, sorted by name within a Fep).
// Relies on the FepList and project save (storage/), the palette table, sounds/sound_groups.h,
// sounds/sound_display_names.h and the fingerprints of document/tracks/track_content_hash.h. Main thread; the
// FepList path replacement holds FepListMutex.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

// Slots of the built-in category table: 12 one-shot names, an empty slot, 8 loop names.
constexpr uint32_t kBuiltInCategorySlots = 21;
constexpr uint32_t kBuiltInOneShotCategories = 12;
constexpr uint32_t kBuiltInLoopCategories = 8;
// The table, in order ("" in the empty slot, which is never loaded and never matches).
extern const char16_t* const kBuiltInCategoryNames[kBuiltInCategorySlots];

// The message shown when a shipped category Fep is missing.
extern const char16_t* const kMissingInstallationFileText;

// Makes sure the built-in category Fep `name` is listed: false (after the missing-file message) only when
// its resource file is missing. A user copy whose bytes equal the shipped file is deleted, and a listed
// entry then points at the shipped file again; a differing copy is kept, and a listed entry keeps the
// file it was opened from. An unlisted category is added quietly (a list that cannot grow is skipped).
// "#Classic#" and "#Classic Drum Kit#" are loaded at once, and a category just listed once so that the
// FepList learns its FepCuts; the others when a sound of theirs is needed.
bool DLLoadPaletteFep(const char16_t* name, bool isLoop);

// Rebuilds every sound entry (type 224) of the palette: lists the built-in categories, removes the old
// sound entries, then, one-shot categories first (palette category 7), loop categories second (8), for
// each category Fep of the FepList in list order ("#Primary#" and "#Primary Drum Kit#" skipped, "#Hi Hats
// & Cymbals#" renamed "#Hi-Hats & Cymbals#"): the groups of FepCuts without fingerprint are cleaned and,
// when that changed anything, the Fep is saved (which gives its FepCuts their fingerprints); every FepCut
// with a fingerprint gets an entry (display name, glyph, sound key, source Fep id, loop flag), and the
// Fep's entries are sorted by name. Returns false at once when an entry cannot be added (the entries
// added so far stay, the Sounds panel is not invalidated); true otherwise. A call made while a rebuild
// runs (listing a category Fep rebuilds) does nothing and answers true.
bool DLBuildSoundPalette();

// Whether name equals (ignoring case) one of the 12 one-shot or 8 loop names of the table.
bool IsBuiltInCategoryName(const char16_t* name);
// Whether the id names a Fep (not a FepCut) of the FepList whose name is a built-in category name.
bool FepIsBuiltInCategory(uint32_t fepId);
// Whether the key's sound entry comes from a built-in category Fep; false when no entry has the key.
bool SoundIsBuiltIn(EffectKey key);
