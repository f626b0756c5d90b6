// Render bodies: the per-voice copies of a note body that the mixer renders into. Each note body keeps
// its render bodies in an array (slot 0 the main voice, then the added-sound voices in order), and the
// process-wide RenderBodyTable lists every render body the mixer made with the track time until which
// it is needed, so that played ones can be released block by block. Marking bodies for re-rendering
// when their layer or effects change lives here too.
// Relies on document/notes/note_data.h, document/notes/note_group_tree.h and document/tracks/track_table.h.
// Guarded by RenderCacheMutex (document/render_cache_lock.h): the mixer holds it while it renders and
// releases; the main thread takes it around every change.
#pragma once

#include <cstdint>

#include "document/effects/effect_entry.h"

struct DLNote;
struct DLNoteData;

// Entries the table holds; a render body made beyond them is not recorded and lives until its note
// body is freed.
constexpr uint32_t kRenderBodyTableLimit = 8192;

// Flags of DLNoteData::flags on render bodies: copied from the note group of the voice (group flag 4
// gives kRenderBodyGroupBoxed, 8 gives kRenderBodyGroupFolded).
constexpr int16_t kRenderBodyGroupBoxed = 0x2000;
constexpr int16_t kRenderBodyGroupFolded = 0x4000;

// One render body the mixer made.
struct RenderBodyTableEntry {
    DLNoteData* owner;       // the note body whose array holds it
    DLNoteData* renderBody;  // the render body
    float neededUntil;       // track seconds: the note's placement end + its latest voice offset
};

// The table and its count; entries [0, RenderBodyCount) are in use, in order of registration.
extern RenderBodyTableEntry RenderBodyTable[kRenderBodyTableLimit];
extern uint32_t RenderBodyCount;

// Makes the body's render-body array hold at least n slots: a new zeroed array when it has none, or a
// larger zeroed one taking the existing pointers (the old array freed) when its capacity is smaller;
// the capacity becomes n, the count is unchanged. Returns false, the array as it was, when memory
// fails or body is null. Caller holds the render-cache lock for a body the mixer may read.
bool DLNoteDataReserveRenderBodies(DLNoteData* body, uint16_t n);

// Appends renderBody to the note's body's array when the array has a free slot, and an entry
// {note body, renderBody, time} to RenderBodyTable while it holds fewer than kRenderBodyTableLimit.
// Then renderBody takes the note's group id; for a group that exists in the track (-1 = current) its
// boxed and folded flags become kRenderBodyGroupBoxed and kRenderBodyGroupFolded (both cleared first).
// time: track seconds until which the render body is needed. Nothing for a null note, body or
// renderBody. Caller holds the render-cache lock.
void DLNoteDataAddRenderBody(DLNote* note, DLNoteData* renderBody, int32_t track, float time);

// The largest render time offset (seconds) among the body's render bodies; 0 when it has none.
float DLNoteDataLatestVoiceOffset(const DLNoteData* body);

// Removes every occurrence of renderBody from the body's array (later slots move down); an array left
// empty is freed (capacity 0). The render body itself is not destroyed.
void DLNoteDataRemoveRenderBody(DLNoteData* body, const DLNoteData* renderBody);

// Sets the render-pending flag (kNoteDataRefreshRender) of a body that has a render-body array.
void DLNoteDataMarkRenderPending(DLNoteData* body);

// Marks render-pending every owner in RenderBodyTable whose layer id is one of the n ids. Takes no
// lock: called on the main thread by the input-layer code.
void DLMarkRenderPendingByLayers(const uint16_t* layerIds, uint32_t n);

// Under RenderCacheMutex (waiting without limit), marks render-pending every owner in RenderBodyTable
// whose own effect list holds an entry with one of the n keys.
void DLMarkRenderPendingByEffects(const EffectKey* keys, uint32_t n);

// Consistency of the table: every entry in use has an owner and a render body; for asserts and tests.
bool RenderBodyTableIsValid();
