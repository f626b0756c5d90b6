// The timbre training data file ("idat", current layout version 8): the reader that fills the timbre
// store at start-up and the writer of the training data. All integers and floats little-endian; names are UTF-16 lines ended by CR LF.
// Layout: u32 version; type records (512 below version 8, 128 from it; read and dropped: the built-in
// table is authoritative); u32 note-data version and sub-version; u32 group count and the groups
// (u8 note, u16 type id, u8 level, a name line, f32 start time; below version 6 each also carries a
// note body record, read and dropped); u32 description count and the descriptions (u8 harmonic count,
// per harmonic f32 amplitude and, from version 4, f32 phase; from version 5 f32 inharmonicity ratio;
// i32 group index). Relies on recognition/timbre_store.h and document/notes/note_data_record.h.
// Main thread (the reader at start-up).
#pragma once

#include <cstdint>

struct TimbreStore;

// The newest layout version the reader accepts.
constexpr uint32_t kTimbreDataVersion = 8;

// Reads the file at path into the timbre store, which the caller has emptied: groups and descriptions
// are appended in file order, group type ids 2, 5 and 8 read as 1, 4 and 7. Reading stops, keeping
// what was read, at the store's capacities (2,048 groups, 16,384 descriptions), at a description of
// more than 48 harmonics, at a group whose note body cannot be read, and at the end of the file; the
// counts are those of the records read whole. A missing file or a version above 8 reads nothing.
// Returns the number of descriptions read.
uint32_t ReadTimbreTrainingFile(const char16_t* path);

// The note-data layout version and sub-version the writer records (step 3 of the layout); bodies are
// written at the sub-version.
constexpr uint32_t kTimbreNoteDataVersion = 121;
constexpr uint32_t kTimbreNoteDataSubVersion = 164;

// Writes the store (the global one when store is null) to path in layout version 8: the 128 built-in
// type records, the groups and descriptions, and with withBodies each group's source note after the
// descriptions (an empty body record for a group without one). The file is written as "<path>.tmp"
// and renamed over path only when complete, so a failure leaves an earlier file as it was. Returns
// whether the file was written.
bool WriteTimbreTrainingFile(const char16_t* path, bool withBodies, const TimbreStore* store);
