// The note image cache of the editing view: one display image per drawn note (per-frame log frequency,
// frequency, colour, loudness, time step and pan, made by editor/notes/note_image_build.h), kept between
// frames so that a frame renders only the notes whose images are missing. One process-wide table of at
// most 4,096 entries, dense and in creation order; emptied, never freed. Guarded by NoteImageCacheMutex
// (rank kLockRankNoteImageCache, after the edit lock): the main thread and the fepping task wait for it;
// code on the playback thread never does and asks for a deferred clear, which the next notes pass does.
#pragma once

#include <cstdint>

#include "document/notes/note_image_cache_lock.h"

struct DLNote;
struct DLNoteData;
struct NoteColumnCache;

// Entries the table holds at most.
constexpr int32_t kNoteImageCacheCapacity = 4096;
// Highlight items one entry carries at most.
constexpr uint8_t kNoteHighlightLimit = 8;

// Entry flags.
constexpr uint8_t kNoteImageDrawn = 0x01;         // used by the layer rows in this frame
constexpr uint8_t kNoteImagePercussion = 0x02;    // the body is a percussion body
constexpr uint8_t kNoteImageReverb = 0x04;        // a Reverb without voices acts on the note
constexpr uint8_t kNoteImageGhost = 0x08;         // built for a dragged copy, placed relative to the note
constexpr uint8_t kNoteImageDelay = 0x10;         // a Delay without voices acts on the note
constexpr uint8_t kNoteImageFlat = 0x20;          // drawn flat in a folded group's header band
constexpr uint8_t kNoteImageBodyBit7 = 0x40;      // bit 7 of the body's flags word
constexpr uint8_t kNoteImagePitchQuantize = 0x80; // a Quantize Pitch with a non-zero value acts on the note

// A timed highlight on a note image; the entry owns it. Active while now < start + duration
// (hundredths of a second on GetTime100ths).
struct NoteHighlight {
    uint32_t kind;       // 1: the note's image is removed when the item expires; others are drawn
    uint32_t flags;      // bit 0 restart on expiry; bit 1 a highlight clear may remove it; bit 2 variant
    float value1;        // parameters of the kind
    float value2;
    uint32_t startTime;  // 1/100 s
    uint32_t duration;   // 1/100 s
};

// One frame's colour of an image.
struct NoteImageColour {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};

// One display image of a note body (n = frameCount frames). Every array and highlight item is owned by
// the entry; the body is borrowed and must outlive the entry (body-replacing edits clear images first).
struct NoteImageCacheEntry {
    int32_t firstFrame;   // track frame of image frame 0 (relative to the note for a ghost image)
    int32_t endFrame;     // firstFrame + n
    int32_t tailFrames;   // frames after the body for echo voices; 0 without such effects
    float* logFrequencies;       // [n] ln of the displayed frequency; -1 where there is none
    float* frequencies;          // [n] displayed frequency, Hz
    NoteImageColour* colours;    // [n] (all frames alike)
    float* loudness;             // [n] perceptual loudness, 0 .. 32,767
    float* timeSteps;            // [n] seconds per frame
    int8_t* pans;                // [n] -127 left .. 127 right
    const DLNoteData* body;      // the body the image was made from (not owned)
    uint32_t key;                // the body's id for a note's own image; ghosts add copy number x 2^20
    uint32_t layerId;            // the body's layer id, 0 when it has none (65535)
    uint8_t* marks;              // [n] per-frame bytes for the layer rows, 0 when built
    int32_t frameCount;          // n
    float startFrequency;        // harmonic 0 of the body at its frame 0, Hz
    uint32_t groupId;            // the note's group id at build time, 0 none
    float endTime;               // the note's placement end at build time, seconds
    float** voiceLogFrequencies; // [voiceCount] arrays of [n], or null without voices
    float** voiceLoudness;       // [voiceCount] arrays of [n], or null without voices
    uint8_t voiceCount;          // extra voices, 0 .. 255
    uint8_t state;               // 0 built; the layer rows write 1 shown, 255 too quiet this frame
    uint8_t highlightCount;      // 0 .. kNoteHighlightLimit
    uint8_t flags;               // kNoteImage*
    uint32_t bodyId;             // the body's unique id: the key of NoteImageCacheClear
    NoteHighlight* highlights[kNoteHighlightLimit];  // the first highlightCount are in use
    NoteColumnCache* columns;    // the ribbon columns drawn last (editor/notes/note_column_cache.h), or null;
                                 // owned, freed with the arrays
};

// Entries the table holds, 0 .. kNoteImageCacheCapacity. The caller holds NoteImageCacheMutex.
uint32_t NoteImageCacheEntryCount();

// Entry index (0 .. count - 1, oldest first), or null out of range. The caller holds the mutex.
NoteImageCacheEntry* NoteImageCacheEntryAt(uint32_t index);

// The first entry matching the note's body (its body, key equal to the body's id, not a ghost): from
// the newest backwards when direction < 0, else from the oldest forwards. Null for a note without a
// body or when none matches. The caller holds the mutex.
NoteImageCacheEntry* NoteImageCacheFind(const DLNote* note, int32_t direction);

// The oldest entry matching body; null when none. The caller holds the mutex.
NoteImageCacheEntry* NoteImageCacheFindBody(const DLNoteData* body);

// The oldest entry with the key and body that is a ghost image (kNoteImageGhost) or not, as asked, with
// its index in *index; null when none. Answers from a key index that follows the table (rebuilt after a
// removal, extended by the entries appended since), so the lookups of a frame do not walk the table.
// An entry is indexed under the key it carries when first looked up after it was made: the builder
// fills a new entry before anyone looks it up and rebuilds in place under the same key. The caller
// holds the mutex.
NoteImageCacheEntry* NoteImageCacheFindKey(uint32_t key, const DLNoteData* body, bool ghost, uint32_t* index);

// Appends a new zeroed entry (the builder fills it) and returns it; null when the table is full or
// memory fails. The caller holds the mutex.
NoteImageCacheEntry* NoteImageCacheAppend();

// Frees entry index's arrays and highlight items, the entry itself, and closes the gap; nothing for an
// index out of range. The caller holds the mutex.
void NoteImageCacheRemoveAt(uint32_t index);

// Frees every per-frame and voice array, the kept columns and every highlight item in use; the entry's
// pointers are cleared and its highlight count becomes 0. Null is allowed.
void NoteImageFreeArrays(NoteImageCacheEntry* entry);

// Immediate form (deferred false): waits for the mutex without a limit, removes every entry (id -1) or
// the oldest entry whose body id is id and no other, raises the chord track's refresh request and
// releases. Deferred form: only raises the deferred-clear request (no lock, any thread, the playback
// thread included), which the next notes pass carries out.
void NoteImageCacheClear(int32_t id, bool deferred);

// Carries out a pending deferred clear: removes every entry and drops the request; false when none was
// pending. Called by the notes pass with the mutex held.
bool NoteImageCacheRunDeferredClear();

// Removes, under the mutex, every entry whose layer id is in ids[0 .. count - 1] and whose end time is
// later than time (seconds). Live input calls it for the input layers of the current track.
void NoteImageCacheClearLayers(const uint16_t* ids, uint32_t count, float time);

// Removes the newest entry matching the note's body (with the mutex when lock is set); false for a note
// without a body or when only ghost images (or none) exist.
bool NoteImageCacheRemoveNote(const DLNote* note, bool lock);

// Removes every ghost image (with the mutex when lock is set), before a note drag builds new ghosts.
void NoteImageCacheRemoveGhosts(bool lock);

// Clears the drawn-in-this-frame flag of every entry, before the layer rows draw. Caller holds mutex.
void NoteImageCacheBeginFrame();

// After the frame's note drawings: while the current track plays and no preview plays, removes every
// entry not drawn in this frame; otherwise every entry neither drawn nor carrying a highlight item.
// The caller holds the mutex.
void NoteImageCachePurge(bool playingCurrent, bool preview);

// Expires the highlight items of the entry at index (now = GetTime100ths): active items stay; an expired
// item with flag bit 0 restarts; an expired kind-1 item removes the whole entry and ends the walk; any
// other expired item is freed. Returns true when the entry was removed: the caller must not touch it
// again. The caller holds the mutex.
bool NoteImageExpireHighlights(NoteImageCacheEntry* entry, int32_t index);
