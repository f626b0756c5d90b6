// The envelope the editing view derives for effect entries: the one that follows the loudness of the
// notes of chosen source layers over an effect's span. Relies on the current track's notes and bodies,
// the effected amplitude previews (render/effects/) and the envelope storage of effect entries. Main
// thread; callers hold the edit lock (inside an edit bracket) while an open document's entries change.
#pragma once

#include <cstdint>

struct EffectEntry;

// Most points a loudness envelope gets.
constexpr uint32_t kMaxLoudnessPoints = 2000000;

// Rebuilds the envelope of value slot k of entry e (currentSlots) from its source layer list (the
// envelope's layer ids, noteIds/noteIdCount; 65535 = no list): one point per analysis frame step of the
// current track over the span (at most kMaxLoudnessPoints), each the sum over the visible notes of the
// listed layers of gain x loudness^0.6020599913 at that time, gain = the type's maximum of slot k x the
// envelope's scale x 0.1. An empty list leaves every point at 0; an envelope that cannot grow is left
// empty. False when the slot has no envelope or the envelope has no source list; true otherwise.
bool BuildLoudnessEnvelope(EffectEntry* e, uint32_t k);
