// Note records: the DLNote record that every note of a track's note list is, its initialisation, its
// two notation lists (made on first use), the summary of its part (frequency, pitch, volume) and the
// numeric operations that the note and note-body code share (phase wrapping and packing, model
// harmonic frequencies, amplitude expansion, pan sides). Relies on document/notes/note_data.h for bodies.
// Notes are changed under the edit lock (document/selection/edit_lock.h); the numeric operations keep no state
// and are safe on any thread.
#pragma once

#include <cstdint>
#include <type_traits>

struct DLNoteData;
struct EffectEntry;
struct NoteValue;
struct NotationSubRecord;
struct NoteGroupNode;

// Entries of a note's two notation lists.
constexpr uint32_t kNotationEntriesA = 64;
constexpr uint32_t kNotationEntriesB = 16;
// A notation count meaning "no entries" (all bits set); list A also takes 0 for none.
constexpr uint32_t kNotationNone = 0xFFFFFFFF;
// The notation link of a note that no note index set holds.
constexpr float kNotationLinkNone = 100.0f;
// The notation tick of a note the transcription has placed on no tick (all bits set).
constexpr uint32_t kNoNotationTick = 0xFFFFFFFF;

// The notation pass marks in DLNote::levelFlags: a tuplet's first note carries both tuplet bits, its
// inner notes kNoteTupletInner and the note that closes it on the next beat kNoteTupletClose; a note
// with either bit counts as a tuplet note.
constexpr uint8_t kNoteTupletClose = 0x08;
constexpr uint8_t kNoteTupletInner = 0x10;
constexpr uint8_t kNoteTupletMarks = 0x18;
constexpr uint8_t kNoteNotationMark = 0x20;  // a further pass mark, cleared with the tuplet bits

// Bits of DLNote::flags that the document model sets and tests; the others belong to the group,
// chord, undo, mixer and note-image code.
constexpr uint32_t kNoteOpensGroup = 0x0001;       // member of a group that opens; a chord-pass mark
constexpr uint32_t kNoteUndoLogged = 0x0010;       // logged in the open undo step
constexpr uint32_t kNoteUndoMark = 0x0020;         // log before the next change
constexpr uint32_t kNoteNoAutoPhase = 0x0040;      // automatic phase rebuilding is off
constexpr uint32_t kNoteNoChordGroup = 0x0080;     // left out of chord grouping
constexpr uint32_t kNoteHidden = 0x0100;           // hidden by a collapsed group
constexpr uint32_t kNoteSelectedMark = 0x0800;     // in the selection
constexpr uint32_t kNoteInOpenGroup = 0x1000;      // member of an open note group
constexpr uint32_t kNoteRenderHook = 0x2000;       // set by the mixer, cleared by the note images
constexpr uint32_t kNoteRebuildSampled = 0x4000;   // its sampled rendering must be rebuilt

// The sounding part of a note: its summary and its analysed body.
struct DLNotePart {
    float frequency;   // Hz: the mean fundamental of the body
    float pitch;       // the same frequency as a fractional MIDI number (69 = 440 Hz)
    uint32_t volume;   // representative level, truncated; 0 = silent
    DLNoteData* body;  // owned; null for a note without a body yet
};

// One note of a track's note list. Stored by value in the list and copied whole when notes move; a
// copy shares the body and the notation lists until the copier duplicates them (DLNoteData copy,
// DLNoteDuplicateNotation). Changed under the edit lock.
struct DLNote {
    float sourceStart;     // seconds in the analysed source audio where the note begins
    float sourceEnd;       // seconds in the source audio where it ends
    float start;           // seconds in the track: the note's own start (script `start`)
    float end;             // seconds in the track: its own end (script `end`)
    float placementStart;  // start after the note's time effects; notes are ordered and range-tested by it
    float placementEnd;    // placement start plus the per-frame durations after the time effects
    float sortedStart;     // placement start as of the last sort, moved with the note
    float sortedEnd;       // placement end as of the last sort, moved with the note
    DLNotePart part;       // the note's one part record
    uint8_t partCount;     // parts in use: 1 for every note the system builds, 0 for a placeholder
    uint8_t levels[3];     // noise levels; 0 after DLNoteInit
    uint8_t levelFlags;    // bit 0 levels computed, bit 1 copy mark, bits 3-5 notation pass marks
    uint8_t staff;         // staff the notation code assigns
    uint8_t voice;         // voice within that staff
    uint32_t flags;        // kNote* bits
    NoteValue* notationA;  // kNotationEntriesA entries, made on first use (null until then); owned
    uint32_t notationCountA;   // entries used in A; 0 or kNotationNone mean none
    NoteValue* notationB;  // kNotationEntriesB entries, made on first use (null until then); owned
    uint32_t notationCountB;   // entries used in B; kNotationNone for a non-lead member of an index set
    float notationLink;        // index of the lead note of its note index set; kNotationLinkNone when none
    uint32_t barIndex;         // bar the notation code placed the note in (bar line k closes bar k); kept in
                               // memory only, never stored; 0 after DLNoteInit
    uint32_t NotationTick;     // the note's start on the transcription's tick grid (32 ticks a whole note,
                               // counted from the first bar); kNoNotationTick for none, as after
                               // DLNoteInit; kept in memory only, never stored
    uint32_t groupId;          // NoteGroupNode id; 0 = none
    NoteGroupNode* groupNode;  // cached node of groupId; null when none
    uint32_t undoKey;          // key of the note's logged copy in the open undo step
    void* scriptAttributes;    // the scripts' attribute dictionary (an interpreter reference); null = none
    EffectEntry* undoEffects;  // undo store's carried copy of the body's effect entries; owned by it
    uint16_t undoEffectCount;  // entries in undoEffects
    uint16_t undoLayerId;      // the body's layer id carried through an undo step
};
// Note lists grow with realloc and clear new slots with memset.
static_assert(std::is_trivially_copyable_v<DLNote>, "notes are moved and cleared as plain bytes");

// Sets up a record for a new note: notation link 100.0, notation tick kNoNotationTick; the levels, flags, staff, voice, bar index, group id and
// node, script attributes, both notation list pointers and counts zeroed (the record is taken to own
// no notation lists and no script reference: nothing is freed). With partCount 1 the part count is 1
// and the part record (frequency, pitch, volume, body) is zeroed; with 0 the part count and part are
// left as they were. The times, level flags, undo key and undo carry are not touched. Null is allowed.
void DLNoteInit(DLNote* note, int32_t partCount);

// Notation list `list` (0 = A with 64 entries, 1 = B with 16) of the note, made zeroed on first use.
// The counts are not changed. Null when memory fails, for a null note or a list above 1.
NoteValue* DLNoteNotationList(DLNote* note, uint32_t list);

// Frees the note's notation lists (with the byte blocks and sub-records their entries carry) and sets
// the pointers to null; the counts are not changed.
void DLNoteFreeNotation(DLNote* note);
// Frees one notation list taken from a note (as DLNoteFreeNotation does for each); null is allowed.
void DLNotationListFree(NoteValue* entries);

// After a by-value copy of a note: gives the copy its own copies of the notation lists it shares with
// the original, byte blocks and sub-records included. Returns 1, or 0 when memory fails (the copy then
// has no notation lists, pointers null).
int DLNoteDuplicateNotation(DLNote* copy);

// Copies every entry of notation list `list` of source into the same list of target (made on first
// use), each entry's byte block and sub-records into the target's own storage; the counts are not
// changed. Returns 1, or 0 when memory fails or an argument is bad (the target's entries then hold
// no blocks or sub-records from the source).
int DLNoteCopyNotationList(DLNote* target, const DLNote* source, uint32_t list);

// Gives entry `index` of notation list `list` (made on first use) copies of a byte block of length
// bytes and of count sub-records, kept in the list's own storage; a length or count of 0 gives none.
// The entry's other fields are not touched. Returns 1, or 0 when memory fails or an argument is bad
// (the entry then keeps what it had).
int DLNoteSetNotationExtras(DLNote* note, uint32_t list, uint32_t index, const uint8_t* bytes, uint32_t length,
                            const NotationSubRecord* records, uint32_t count);

// Recomputes part `partIndex` of the note from its body: frequency = NoteFormantAtFrame of the
// fundamental over the whole note, pitch = 12 log2(f / 440) + 69, volume = NoteVolumeAtFrame truncated.
// Nothing when the track (-1 = current) is not valid or the part does not exist.
void NoteRefreshPartSummary(DLNote* note, uint32_t partIndex, int32_t track);

// The first part's pitch + 0.5, truncated, of note noteIndex of list 0 of the track (-1 = current);
// 0 when the note has no part or the track or index is bad.
int32_t NoteRoundedPitch(int32_t track, uint32_t noteIndex);
// NoteRoundedPitch on the current track.
int32_t NoteRoundedPitchCurrent(uint32_t noteIndex);
// The first part's volume; 0 when the note has no part or the track or index is bad.
uint32_t NoteStoredVolume(int32_t track, uint32_t noteIndex);
// NoteStoredVolume on the current track.
uint32_t NoteStoredVolumeCurrent(uint32_t noteIndex);
// Lowest and highest part pitch, each + 0.5 and truncated; 255 and 0 when the note has no part.
void NotePitchRange(const DLNote* note, uint8_t* lowest, uint8_t* highest);
// The note and part index whose part record is at `part` in list 0 of the track (-1 = current);
// -1 and -1 when none.
void NotePartLocate(int32_t track, const DLNotePart* part, int32_t* noteIndex, int32_t* partIndex);

// 2 pi in double precision, the turn of the phase code.
constexpr double kTwoPi = 6.283185307179586;

// The angle brought into [0, 2 pi): above 2 pi it loses whole turns (x - trunc(x / 2 pi) 2 pi); below 0
// it gains trunc(x / -2 pi) + 1 turns. Exactly 2 pi stays 2 pi.
double WrapPhase(double angle);

// The weighted circular mean of two phases: WrapPhase(atan2(w sin a + (1 - w) sin b,
// w cos a + (1 - w) cos b)) in single precision.
float DLBlendPhase(float a, float b, float w);

// Packs two phases (radians, any range) into *out: each wrapped, x 10000, + 0.5001 and truncated;
// a in the low 16 bits, b in the high 16 bits.
void DLPackPhasePair(uint32_t* out, double a, double b);

// Unpacks a phase pair: *a = low 16 bits / 10000, *b = high 16 bits / 10000 (radians).
void DLUnpackPhasePair(uint32_t packed, double* a, double* b);

// Partial kind of a harmonic of a pitched note, the kind the note-body code always asks for.
constexpr uint32_t kPartialHarmonic = 1;

// The frequency of a partial. Kind 1: n f0 (1 + B (n^2 - 1)) when B > 0, else n f0 (single
// precision). A kind above 191 (the analysis engine's unpitched kinds): f0 itself. Any other kind: 0.
// Inline: the harmonic grouping asks it millions of times a block, mostly in its inner loops.
inline float DLHarmonicFrequency(uint32_t kind, float n, float inharmonicity, float f0) {
    if (kind == kPartialHarmonic) {
        if (inharmonicity > 0.0f) return n * f0 * (1.0f + inharmonicity * (n * n - 1.0f));
        return n * f0;
    }
    if (kind > 191) return f0;
    return 0.0f;
}

// 32767 (a / 32767)^1.6609640475208238 in double precision, as f32; 0 for a <= 0. The inverse of the
// compression curve of stored amplitudes (document/tracks/level_pitch_conversions.h).
float DLExpandAmplitude(float a);

// Channel slots of the current recording or analysis: 1 for mono, the channel count + 1 otherwise.
// Set by the input side and the unpitched buffer; 1 at start. Pans are only told apart from 3 slots.
extern uint32_t AnalysisChannelSlots;

// 1 (left) for a pan below -18432, 2 (right) above 18432, else 0; always 0 while AnalysisChannelSlots < 3.
int32_t DLPanSide(int32_t pan);

// The pan of a partial from its channel levels {mix, left, right}: right / (left + right) x 65534 - 32767,
// moved 0.5001 away from zero, clamped to -32767..32767 and truncated. 0 when neither left nor right is
// above 0, or while AnalysisChannelSlots < 3.
int32_t DLPanFromChannelLevels(const float levels[3]);
