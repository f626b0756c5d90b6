// Freeing render bodies: those of one note body when the note body goes or is rebuilt, every one the
// mixer registered when playback ends, and, block by block, those the playback has passed. A render
// body that the note body's Fepple item holds while a loop runs is left to that item.
// Relies on render/render_bodies.h, render/playback_render_state.h and render/fepple_items.h.
// The mixer calls DLReleasePlayedRenderBodies holding RenderCacheMutex; the other two take it.
#pragma once

#include <cstdint>

struct DLNote;
struct DLNoteData;

// Frees every render body of the body's array, under RenderCacheMutex (waiting without limit), after the
// Fepple items of the body let go of it (DLFeppleItemsForget): each
// leaves RenderBodyTable (its first entry) and the live voices; when t1 > 0 and [t0, t1) (track
// seconds, the note's placement span) overlaps the current range [rs, re] with the playback start
// before re - 0.001, the loop's re-render flag is raised; a render body the Fepple item holds while
// the loop is active only leaves its slot, every other one is destroyed. Then the array is freed
// (count and capacity 0). Pass -1, -1 when no time span applies. Null is allowed. Main thread or the
// thread that frees the note body; may be called with the edit lock held.
void DLNoteDataFreeRenderBodies(DLNoteData* body, float t0, float t1);

// DLNoteDataFreeRenderBodies of the note's body over the note's placement span. Null is allowed.
void DLNoteFreeRenderBodies(DLNote* note);

// Under RenderCacheMutex, frees every render body of RenderBodyTable (a render body the owner's Fepple
// item holds while the loop is active only leaves the owner's array) and empties the table. Called at
// the end of playback and after bulk edits. Main thread.
void DLFlushDeferredNoteFrees();

// Releases the render bodies the playback no longer needs after a block that ends at t (track
// seconds): those needed until t or earlier, and, when the block reached the loop end (t at or after
// loopEnd - 0.001, loopEnd > 0) while no preview plays and the playback started before loopEnd - 0.001,
// every one (the next pass renders anew). Releasing removes the render body from its owner's array and
// destroys it, except one the owner's Fepple item holds while the loop is active. The table is then
// compacted in order. Expects RenderCacheMutex held (the mixer's block lock); playback thread.
void DLReleasePlayedRenderBodies(float t, float loopEnd);
