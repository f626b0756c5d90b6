// The track table: one DLTrack record per loaded Fep or FepCut in the fixed table DLTracks, the number
// of counted slots, the current track and the per-slot marks; putting a record at a position
// (appending, inserting, reusing a slot), freeing it with or without closing the gap, and freeing all.
// A slot's large tables (bar lines, scale list, layers, stems, per-bar list, text slots) live in a block
// made on first use, so an unused slot costs only its small fields. Relies on document/notes/note_list.h,
// document/tracks/track_temp_files.h, document/tracks/track_audio_reset.h and document/tracks/layer_record.h.
// Changed on the main thread, with the edit lock held by the caller where notes may be in use.
#pragma once

#include <cstdint>
#include <type_traits>

#include "document/tracks/layer_record.h"
#include "document/wave/wave_format.h"
#include "platform/rgb_color.h"

struct DLNote;
struct EffectEntry;
struct LayerIdList;
struct Marker;
struct NoteGroupNode;

// Slots of the track table.
constexpr uint32_t kMaxTracks = 768;
// Most notes one note list holds.
constexpr uint32_t kMaxNotesPerList = 5000000;
// Most bar lines, scale segments, layers, per-bar entries and stems of one track.
constexpr uint32_t kMaxBarLines = 3072;
constexpr uint32_t kMaxScaleSegments = 3072;
constexpr uint32_t kMaxTrackLayers = 512;
constexpr uint32_t kMaxPerBarEntries = 2048;
constexpr uint32_t kTrackStemCount = 4;
// Most layer ids one scale segment's layer list keeps.
constexpr uint32_t kMaxScaleSegmentLayers = 512;
// Units of a track name and of each of the two text slots, terminator included.
constexpr uint32_t kTrackNameUnits = 128;
constexpr uint32_t kTrackTextSlotUnits = 1024;
// Track-wide mixing values: four levels in 1/128 dB, a setting, and the value stored beside the
// time signature.
constexpr uint32_t kTrackMixValueCount = 6;

// Bits of DLTrack::flags.
constexpr uint8_t kTrackFlagPassDone = 0x02;     // the drum-layer note pass has run
constexpr uint8_t kTrackFlagCutClear = 0x04;     // cleared when a FepCut is made or analysis is prepared
constexpr uint8_t kTrackFlagCopied = 0x08;       // copied from a Fep to its FepCuts
constexpr uint8_t kTrackFlagRetune = 0x10;       // the latest notes may be retuned
constexpr uint8_t kTrackFlagAutoScale = 0x20;    // automatic pitch-to-scale
constexpr uint8_t kTrackSlotInUse = 0x40;        // the slot holds a track
constexpr uint8_t kTrackFlagLoop = 0x80;         // passed to playback as its loop flag
// Bit of DLTrack::flagsWord: input-layer mode was switched on while the track was current (its
// selected layers take live input); cleared when the mode goes off on the current track.
constexpr uint16_t kTrackFlagWordInput = 0x400;
// DLAddTrack flags argument: leave the audio track bytes alone.
constexpr uint32_t kAddTrackKeepAudioTrack = 0x01;

// Audio track byte of a track whose audio lives nowhere.
constexpr uint16_t kNoAudioTrack = 0xFFFF;

// One note list of a track. The array is a malloc-family allocation of capacity records.
struct DLNoteList {
    DLNote* notes;      // owned; null exactly when capacity is 0
    uint32_t count;     // notes in use, at most kMaxNotesPerList
    uint32_t capacity;  // records allocated
    uint32_t listWord;  // a value kept with the list and stored in project files; cleared on reuse
};

// One segment of a track's scale track: from its bar line on, a built-in scale on a key is in force for
// every layer or for the layers of its list (notation/scale_segments.h answers what is in force).
// Segments are kept in ascending start order; several may start at one bar line for different layers.
// Changed on the main thread; read by drawing and rendering without a lock.
struct ScaleSegment {
    int16_t startBarLine;  // bar line the segment starts at; -1 = from the start of the Fep
    uint32_t scale;        // built-in scale 0..17 (a stored value outside reads as 0)
    uint32_t key;          // tonic pitch class 0..11, 0 = C (a stored value outside reads as 0)
    uint32_t keptScale;    // a further scale value saved with the project; not read by the scale code
    uint32_t keptKey;      // a further key value saved with the project; not read by the scale code
    uint8_t flags;         // kScaleSegmentRandom
    uint16_t* layers;      // owned malloc-family array of at most kMaxScaleSegmentLayers layer ids;
                           // null = the segment applies to every layer
    uint16_t layerCount;   // ids in layers
};

// Bit of ScaleSegment::flags: the segment takes a random key and scale at playback starts and loop
// repeats.
constexpr uint8_t kScaleSegmentRandom = 0x01;

// One entry of the per-bar list that project files carry.
struct TrackPerBarEntry {
    int32_t first;
    float second;
    uint8_t firstByte;
    uint8_t secondByte;
};

// One stem of a track (Vocals, Bass, Other, Drums in that order).
struct TrackStem {
    char16_t name[kTrackNameUnits];
    RGBColor colour;
};

// The large fixed tables of a track, made zeroed on first use (DLTrackTablesOf) and freed with the
// track's contents. The counts live in DLTrack: each is 0 while the block does not exist.
struct DLTrackTables {
    float barLineTimes[kMaxBarLines];                   // entry k-1: seconds of bar line k (1..barCount)
    double perBarValues[kMaxBarLines];                  // entry k-1 belongs to bar line k
    ScaleSegment scaleSegments[kMaxScaleSegments];      // scaleSegmentCount in use
    DLLayer layers[kMaxTrackLayers];                    // layerCount in use
    TrackStem stems[kTrackStemCount];
    TrackPerBarEntry perBarList[kMaxPerBarEntries];     // perBarCount in use
    char16_t textSlots[2][kTrackTextSlotUnits];         // two texts stored with the project
};

// One loaded Fep or FepCut: the in-memory document. Records are moved whole between slots; the
// pointers they hold move with them. Main thread; notes under the edit lock.
struct DLTrack {
    DLNoteList noteLists[2];   // list 0 holds the notes every operation uses
    uint8_t listCount;         // lists in use, 1 or 2
    uint8_t staffCount;        // notation staves, 1 or 2: written by the notation code, 1 on a new track;
                               // kept in memory only (project files keep the list count, not this)
    uint32_t barCount;         // bar lines, at most kMaxBarLines; bar line 0 is startTime
    float startTime;           // seconds of bar line 0
    uint16_t scaleSegmentCount;  // at most kMaxScaleSegments
    char16_t name[kTrackNameUnits];
    uint16_t timeSigNumerator;
    uint16_t timeSigDenominator;
    uint8_t timeSigType;       // the byte stored before the time signature ("DL Timesig Type"); cleared on add
    uint8_t timeSigExtra;      // the byte stored after it
    uint8_t flags;             // kTrackSlotInUse and the kTrackFlag* bits
    uint16_t flagsWord;        // kTrackFlagWordInput; kept in memory only (project files keep the flags
                               // byte, not this); cleared when the track is made
    uint16_t audioTrack;       // the owner: the track whose temporary wave files hold this track's audio (a
                               // FepCut's is its Fep's track, a Fep's its own); kNoAudioTrack none. Wider
                               // than the project file's byte, so a Fep on track 255 or above keeps its cuts
    uint64_t analysisPosition; // analysis frame offset; cleared when the audio is reset or the track freed
    uint32_t captureFirstFrame; // captured frame range of the track: first frame and end frame; 0, 0 when
    uint32_t captureEndFrame;   // nothing was captured (cleared when the track is made)
    double timeStep;           // seconds per analysis frame; 0 until analysis is prepared
    uint32_t frameSize;        // analysis frame step in samples
    uint32_t frameCount;       // analysis frames of the track
    float startOffset;         // seconds: where the analysis starts in the source
    float bandOrigin;          // Hz: frequency of the first analysis band
    float bandStep;            // Hz between analysis bands
    float lowFrequency;        // analysed frequency range, Hz
    float highFrequency;
    uint32_t frameSizeCopy;    // second copy of the frame size kept with the analysis values
    WaveFormat sourceFormat;   // source audio format; extensionSize is the extra-format size
    int8_t viewFrequencyScale; // the view's frequency-scale setting
    uint16_t layerCount;       // layers in tables->layers, at most kMaxTrackLayers
    DLLayer metronomeLayer;    // the track's metronome layer (id kMetronomeLayerId)
    int16_t mixValues[kTrackMixValueCount];
    uint32_t selectionSetId;   // NoteSet id of the saved selection; 0 = none
    uint32_t rangeSetId;       // NoteSet id of the saved selected range; 0 = none
    NoteGroupNode* groupHead;  // the track's note-group list; null when empty
    uint8_t* backgroundImage;  // owned PNG bytes (malloc-family); null = none
    uint32_t backgroundImageSize;
    uint16_t markerCount;
    Marker* markers;           // owned malloc-family array of markerCount records
    uint16_t perBarCount;      // entries of tables->perBarList in use
    uint16_t perBarValue;      // the 16-bit value stored with the per-bar list
    EffectEntry* effects;      // track effects (malloc-family) and their layer-id companions
    LayerIdList* effectCompanions;
    uint16_t effectCount;
    uint16_t effectCapacity;
    uint8_t chordDiagramMode;
    uint16_t tag;              // a 16-bit tag kept with the record
    DLTrackTables* tables;     // large tables, made on first use; owned; null until then
};
// Records are moved between slots as whole blocks and tables are made zeroed with calloc.
static_assert(std::is_trivially_copyable_v<DLTrack> && std::is_trivially_copyable_v<DLTrackTables>,
              "track records and their tables are moved and cleared as plain bytes");

extern DLTrack DLTracks[kMaxTracks];
// Leading slots that count as tracks; a counted slot is free when its kTrackSlotInUse bit is clear.
extern uint32_t DLNumTracks;
// Index of the current track, -1 when there is none.
extern int32_t DLCurrentTrack;
// One mark byte per slot, moved with its record; bulk track operations set and read them.
extern uint8_t DLTrackMarks[kMaxTracks];

// The index that a track argument names: -1 gives DLCurrentTrack; the result is -1 when that index is
// not a valid track (negative, or at or past DLNumTracks).
int32_t DLResolveTrack(int32_t track);

// The record of a track argument (-1 = current), or null when it names no valid track.
DLTrack* DLTrackRecord(int32_t track);

// The record's large tables, made zeroed when it has none yet. Null when memory fails (the record is
// then unchanged) or for a null record.
DLTrackTables* DLTrackTablesOf(DLTrack* record);

// Named values of DLAddTrack's arguments, for call sites (kAddTrackKeepAudioTrack above is its one flag bit).
constexpr uint32_t kAddTrackOneList = 1;         // listCount: the track starts with one note list
constexpr uint32_t kAddTrackResetFormat = 1;     // resetAudio: the audio reset clears the source format too
constexpr uint32_t kAddTrackKeepFormat = 0;      // resetAudio: the source format is left as it is
constexpr uint32_t kAddTrackKeepTempFiles = 1;   // keepTempFiles: the slot's temporary files stay in place
constexpr uint32_t kAddTrackDeleteTempFiles = 0; // keepTempFiles: the slot's temporary files are deleted
constexpr uint32_t kAddTrackInsert = 1;          // insert: later tracks move up one slot
constexpr uint32_t kAddTrackInPlace = 0;         // insert: a slot below DLNumTracks is reused, else appended
constexpr uint32_t kAddTrackNoFlags = 0;         // flags: none (see kAddTrackKeepAudioTrack)
constexpr int32_t kAddTrackUnused = -1;          // ignored
constexpr uint32_t kAddTrackKeepArrays = 1;      // keepArrays: a reused slot keeps its note arrays
constexpr uint32_t kAddTrackFreshArrays = 0;     // keepArrays: the note arrays start empty

// Puts a new track at position and returns position, or -1 when refused: "DLAddTrack() - Track
// position past end" when position > DLNumTracks (tested first), "DLAddTrack() - Too many tracks" when
// 768 tracks exist (both shown with ShowMessage). insert != 0 moves the records, marks and temporary
// files at and after position one slot up; insert 0 with position < DLNumTracks reuses that slot.
// The new track: mark 0, listCount lists (at most 2; no notes; keepArrays = 1 keeps a reused slot's
// note arrays),
// cleared bars, scale list, effects, saved selection, groups, layers, markers and image, flags 0xC0,
// the default instrument name, the metronome layer, audio track = position unless flags has
// kAddTrackKeepAudioTrack (with insert, other audio track bytes >= position then rise by one), and its
// audio reset (DLTrackResetAudio with resetAudio and keepTempFiles). DLCurrentTrack is not changed.
// `ignored` is not used. Main thread.
int32_t DLAddTrack(uint32_t position, uint32_t listCount, uint32_t resetAudio, uint32_t keepTempFiles,
                   uint32_t insert, uint32_t flags, int32_t ignored, uint32_t keepArrays);

// Frees a track and deletes its temporary files. compact = 0 leaves the slot counted but free (audio
// track 255); otherwise the later records, marks and files move down one slot, the count drops by one,
// audio track bytes naming the track become 255 and those above it drop by one. A bad index shows
// "DLRemoveTrack() - Track does not exist". DLCurrentTrack is not changed. Main thread; the caller
// holds the edit lock when notes may be in use.
void DLRemoveTrack(uint32_t track, uint32_t compact);

// Frees every counted track (note lists with keepNoteArrays, contents, marks; temporary files deleted
// only when both arguments are 0), then DLNumTracks = 0 and every mark 0. Main thread.
void DLRemoveAllTracks(uint32_t keepTempFiles, uint32_t keepNoteArrays);

// DLFreeNoteLists(record, 0) then DLTrackFreeContents(record).
void DLTrackFree(DLTrack* record);

// Frees what a record owns besides its note lists: each layer's effect lists (layer count becomes 0),
// the metronome layer's effect lists (the lists become empty), the track effects, the scale segments'
// value arrays (segment count 0), the markers (pointer null, count 0) and the large tables block (null;
// bar, per-bar counts 0). Null is allowed.
void DLTrackFreeContents(DLTrack* record);

// Normalises the flags of a valid track: 0xC0 | (flags & 0x26). Nothing for a bad index.
void DLTrackResetFlags(uint32_t track);

// The table's invariants, for asserts around the operations that change it (and for tests): at most
// 768 counted slots; in every counted slot in use, at most 2 lists, each list's array null exactly
// when its capacity is 0 and its count within its capacity and 5,000,000; the bar, scale segment,
// layer and per-bar counts within their limits and all 0 while the slot has no tables block; the
// effect count within its capacity; markers present when counted; and no note array shared by two
// slots. True when every one holds. Reads only; O(tracks x log tracks). Main thread, or with the edit
// lock held.
bool TrackTableIsValid();
