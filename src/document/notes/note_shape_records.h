// Shape records of note bodies that scripts reshape: before a setter changes a body's harmonic count,
// layer counts or frame count, the shape it had is recorded once per body; when the script call ends
// the body is tidied but never below that shape. Owns the NoteShapeRecords list (the records are made
// by script_api/script_shape_recording.h). Relies on document/notes/note_body_tidy.h, document/notes/note_record.h and
// the FepList lookups. Main thread only, inside a script call's edit bracket.
#pragma once

#include <cstdint>

#include "document/notes/note_data.h"

struct DLNote;

// Kinds of shape a record holds (bits of NoteShapeRecord::kinds).
constexpr uint8_t kShapeHarmonicCount = 1;
constexpr uint8_t kShapeLayerCounts = 2;
constexpr uint8_t kShapeFrameCount = 4;

// The shape a body had before a script first changed it, in the order recorded.
struct NoteShapeRecord {
    uint8_t harmonicCount;                  // harmonics, when kinds has kShapeHarmonicCount
    uint8_t layerCounts[kMaxHarmonics];     // layers per harmonic, when kinds has kShapeLayerCounts
    uint8_t mergeFlag;                      // bit 0: merge continuing layers when tidying
    uint32_t frameCount;                    // frames, when kinds has kShapeFrameCount
    uint8_t kinds;                          // kShape* bits recorded so far
    uint32_t bodyId;                        // the body's unique id
    uint32_t fepId;                         // Fep (or FepCut) id of the note's track
    NoteShapeRecord* next;
};

// Head of the list; null when empty.
extern NoteShapeRecord* NoteShapeRecords;

// The record of the body with that id, or null when none was made.
NoteShapeRecord* NoteShapeRecordFind(uint32_t bodyId);

// Consumes the records of the Fep id (0xFFFFFFFF = all), with a note only the one of its body. For each
// record, on the track of its Fep id: when no note there has the body id any more the record is
// dropped; otherwise the note's part summary is refreshed and, unless the body is the one of the open
// multi-edit (the record then stays for a later call), the body is tidied against the record
// (NoteBodyTidy) and the note's script objects are told when it was rebuilt; the record is removed.
void NoteShapeRecordsApply(uint32_t fepId, const DLNote* note);
