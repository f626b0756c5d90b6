// FepCuts: the further documents a Fep holds beside its own, each with a record in its FepList entry's
// cut array (storage/fep_list.h). A FepCut has its own id, view state, stored selection, value slots
// and undo history; when loaded, its track is an ordinary track of the track table.
// The arrays are guarded by FepListMutex; records are changed on the main thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "storage/status_file.h"

struct FepUndoHistory;

// At most this many FepCuts per Fep (the count is one byte and 255 is the limit).
constexpr int32_t kMaxFepCuts = 255;
// Units of a FepCut's name, the terminator included.
constexpr int32_t kFepCutNameCapacity = 128;

// Bits of FepCutEntry::flags.
constexpr uint16_t kFepCutScriptTouched = 0x1;   // changed by the running FepScript call
constexpr uint16_t kFepCutMadeByScript = 0x2;    // deleting it quietly does not mark the Fep changed
constexpr uint16_t kFepCutChanged = 0x4;         // changed since it was last saved
constexpr uint16_t kFepCutKindMask = 0x18;       // the kind bits
constexpr uint16_t kFepCutKindFepple = 0x8;      // kind: a Fepple (a variation made by the mixer)
constexpr uint16_t kFepCutRevealMark = 0x40;     // the FepList panel scrolls to it at its next build
// Stem-kind bits of a stem FepCut made by the Fepper queue.
constexpr uint16_t kFepCutStemDrums = 0x200;
constexpr uint16_t kFepCutStemBass = 0x400;
constexpr uint16_t kFepCutStemVocals = 0x800;
constexpr uint16_t kFepCutStemPiano = 0x1000;
constexpr uint16_t kFepCutStemOther = 0x2000;
constexpr uint16_t kFepCutStemGuitar = 0x4000;

// One FepCut of a Fep.
struct FepCutEntry {
    int32_t track;                       // its track in the track table; -1 when not loaded
    char16_t name[kFepCutNameCapacity];
    float viewStart;                     // seconds at the view's left edge; -1 until set
    float viewScale;                     // the view's time zoom; 4.0 when created
    uint32_t fepId;                      // unique for the run, never 0 or 0x7fffffff
    float duration;                      // stored duration in seconds; 0 until known
    uint16_t flags;                      // the kFepCut bits above
    uint16_t startKey[2];                // the two 16-bit header fields: the key at its start
    uint32_t attributes;                 // the 32-bit header field: the cut attribute of the project file
    float tempo;                         // beats per minute; 0 until known
    float selStart;                      // the stored selected time range; -1 / -1 for none
    float selEnd;
    uint32_t selectionSetId;             // note set of the stored selection (0 none)
    uint32_t rangeSetId;                 // note set of the stored selected time range (0 none)
    int32_t scrollA[2];                  // view scroll (horizontal, vertical), normal view mode
    int32_t scrollB[2];                  // view scroll in view mode 64
    FepValueSlot values[kFepValueSlotCount];
    FepUndoHistory* undo;                // zeroed when created; none for the cuts of a built-in palette
    int32_t undoWord;                    // -1 when created
    uint16_t feppleNumber;               // the further 16-bit header field
    int64_t fingerprint;                 // the 64-bit header field
    uint8_t separationState;             // 0..99 progress, 100 or 101 finished, 255 not started
    int32_t scriptFirstNote;             // first note a running FepScript added, -1 none
    uint32_t scriptChangeCount;          // note edits made by the running FepScript call
    FILE* undoFiles[2];                  // the undo store's open note-data and id files; null when none
    int32_t recordedBarCount;            // bar count when a script first made a bar object in this call;
                                         // -1 = none (the script's new bars are trimmed against it)
};

// Clears the cut record and gives it its starting values: track -1, a new id taken from NextFepId
// (which then advances), selected range -1 / -1, view scale 4.0, the default value slots, undo word -1,
// script first note -1, and a new zeroed undo history unless the owning entry (entryIndex, -1 for
// CurrentFep) is a built-in palette. When the history cannot be allocated the cut goes without one
// (and so keeps no undo steps). A null cut is ignored.
// Interim: the least the FepList needs; adding, naming, moving and deleting FepCuts come later.
void FepCutEntryInit(FepCutEntry* cut, int32_t entryIndex);
