// The pitch column cache of the editing view: per bin width (the spacing of a percussion note's
// spectral bands) a table of the pixel row of every bin from 0 to 20,000 Hz, so that the column-by-
// column drawing of percussion spectra costs one division and one read per band. At most 32 tables,
// replaced round a ring; flushed whenever the pitch axis moves. Outside edit mode 64 the rows squeeze the
// whole band into the lowest 3.26 Hz above FullFreqRange[0] (the foot of the axis). Relies on the pitch
// axis (editor/view/pitch_axis_layout.h). Main thread; guarded by NoteImageCacheMutex like the note images.
#pragma once

#include <cstdint>
#include <vector>

#include "editor/view/pitch_axis_layout.h"

// Tables the cache holds at most.
constexpr uint32_t kPitchColumnTableLimit = 32;

// One bin width's rows.
struct PitchColumnTable {
    float binWidth;          // the key, Hz; compared for exact equality
    uint32_t rowCount;       // trunc(20000 / binWidth + 1)
    std::vector<float> rows; // [rowCount] row of bin i (frequency i x binWidth), points, moved up by 4
};

// The tables; the first tableCount are in use. cursor: the table the next new width replaces once all
// 32 are in use (0 .. 31).
struct PitchColumnTables {
    PitchColumnTable tables[kPitchColumnTableLimit];
    uint32_t tableCount;
    uint32_t cursor;
};
extern PitchColumnTables PitchColumnCache;

// The row (points from the view's top) at which a band of frequency Hz is drawn for bands binWidth Hz
// apart: bin trunc(frequency / binWidth + 0.5) of the width's table, which is built on first use; a
// frequency past the table's last bin is computed directly. binIndex (may be null) receives the bin used,
// or -1 for a direct answer. binWidth must be above 0 (else the row is computed directly). The caller
// holds NoteImageCacheMutex (asserted).
float PitchColumnRow(int32_t* binIndex, float binWidth, float frequency);

// The table of exactly that bin width, or null. The caller holds NoteImageCacheMutex.
const PitchColumnTable* PitchColumnTableFor(float binWidth);

// Releases every table's rows, sets the table count and the cursor to 0 and asks the pitch axis to build
// its inverse table again (PitchAxisTableStale). Waits for NoteImageCacheMutex. Called when the current
// track's frequency range is set, a Fep's stored view values are set and the view's layout is built
// again.
void FlushPitchColumnCache();

// Flushes the tables when the given axis (or the edit mode, or the lowest note frequency) differs from
// the one they were built for: a pitch scroll or zoom moves every row. The notes pass calls it at the
// start of each call, the hover test before it reads rows. The caller holds NoteImageCacheMutex.
void PitchColumnCacheFollowAxis(const PitchAxis& axis);
