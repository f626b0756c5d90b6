// The pitch column cache (see pitch_column_cache.h). Main thread, under NoteImageCacheMutex.
#include "editor/view/pitch_column_cache.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/notes/note_image_cache.h"

// Answers which pixel row a spectral band belongs on, from one table of rows per bin width.
// PitchColumnRow searches the tables in use and builds a missing one through BuildTable. The
// tables all assume a single axis, remembered in the Built values when the first is made, so
// PitchColumnCacheFollowAxis must run before rows are read after the axis may have moved.
// FlushPitchColumnCache drops everything without comparing and takes the mutex itself, whereas the
// row look-up and the axis check expect the caller to hold it.
PitchColumnTables PitchColumnCache{};

namespace {

constexpr float kTopFrequency = 20000.0f;
constexpr float kLowestRowFrequency = 10.0f;
constexpr float kSqueeze = 6144.0f;
constexpr float kRowLift = 4.0f;

// The axis and mode the tables were built for.
PitchAxis BuiltAxis{};
uint32_t BuiltMode = 0;
float BuiltLow = 0.0f;
// False means the next build records its axis as the reference for those that follow.
bool BuiltAxisKnown = false;

// The added 1 makes room for bin 0: a width of 100 Hz gives 201 rows, the last for 20,000 Hz.
uint32_t RowCountOf(float binWidth) { return static_cast<uint32_t>(kTopFrequency / binWidth + 1.0f); }

// The row of a frequency on the axis: outside edit mode 64 first squeezed towards the lowest note
// frequency, never below 10 Hz, moved up by 4.
float RowOf(const PitchAxis& axis, float frequency) {
    float f = std::max(kLowestRowFrequency, frequency);
    if (EditMode != kEditModeUnpitched) {
        const float low = FullFreqRange[0];
        // With a lowest frequency of 100 Hz, a band at 6244 Hz is placed as if it were at 101 Hz.
        f = low + (f - low) / kSqueeze;
    }
    return static_cast<float>(FreqToY(axis, f)) - kRowLift;
}

void ReleaseTables() {
    for (PitchColumnTable& table : PitchColumnCache.tables) {
        // Swapping with an empty vector gives the memory back, which clear() would not have to do.
        std::vector<float>().swap(table.rows);
        table.binWidth = 0.0f;
        table.rowCount = 0;
    }
    PitchColumnCache.tableCount = 0;
    PitchColumnCache.cursor = 0;
}

// The staff steps are left out, since the row mappings do not read them.
bool SameAxis(const PitchAxis& a, const PitchAxis& b) {
    return a.height == b.height && a.fLow == b.fLow && a.fHigh == b.fHigh && a.logScale == b.logScale &&
           a.logLow == b.logLow;
}

// Builds the table of a new width in the next free slot or, with all in use, at the cursor.
PitchColumnTable* BuildTable(float binWidth) {
    const PitchAxis axis = PitchAxisLayout();
    PitchColumnTable* table = nullptr;
    if (PitchColumnCache.tableCount < kPitchColumnTableLimit) {
        table = &PitchColumnCache.tables[PitchColumnCache.tableCount++];
    } else {
        // The cursor goes round the slots in order, so the table replaced is the one built longest
        // ago.
        table = &PitchColumnCache.tables[PitchColumnCache.cursor];
        PitchColumnCache.cursor = (PitchColumnCache.cursor + 1) % kPitchColumnTableLimit;
    }
    if (!BuiltAxisKnown) {
        BuiltAxis = axis;
        BuiltMode = EditMode;
        BuiltLow = FullFreqRange[0];
        BuiltAxisKnown = true;
    }
    table->binWidth = binWidth;
    table->rowCount = RowCountOf(binWidth);
    table->rows.resize(table->rowCount);
    for (uint32_t i = 0; i < table->rowCount; ++i) {
        table->rows[i] = RowOf(axis, static_cast<float>(i) * binWidth);
    }
    return table;
}

}  // namespace

// The pointer leads into the cache itself: a later build may refill that slot, and a flush empties
// it.
const PitchColumnTable* PitchColumnTableFor(float binWidth) {
    for (uint32_t i = 0; i < PitchColumnCache.tableCount; ++i) {
        if (PitchColumnCache.tables[i].binWidth == binWidth) return &PitchColumnCache.tables[i];
    }
    return nullptr;
}

float PitchColumnRow(int32_t* binIndex, float binWidth, float frequency) {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    if (binIndex != nullptr) *binIndex = -1;
    if (!(binWidth > 0.0f)) return RowOf(PitchAxisLayout(), frequency);
    const PitchColumnTable* table = PitchColumnTableFor(binWidth);
    if (table == nullptr) table = BuildTable(binWidth);
    // Rounds to the nearest bin: 260 Hz at a width of 100 Hz gives 3.1 and so bin 3, whose row is
    // that of 300 Hz.
    const float bin = frequency / binWidth + 0.5f;
    // The range is tested before the cast, because converting a negative or too large float to an
    // unsigned integer is undefined. NaN fails the test as well.
    if (bin >= 0.0f && bin < static_cast<float>(table->rowCount)) {
        const uint32_t i = static_cast<uint32_t>(bin);
        if (binIndex != nullptr) *binIndex = static_cast<int32_t>(i);
        return table->rows[i];
    }
    return RowOf(PitchAxisLayout(), frequency);
}

void FlushPitchColumnCache() {
    MutexGuard images(&NoteImageCacheMutex);
    ReleaseTables();
    BuiltAxisKnown = false;
    PitchAxisTableStale = 1;
}

void PitchColumnCacheFollowAxis(const PitchAxis& axis) {
    assert(MutexHeldByThisThread(&NoteImageCacheMutex));
    // Without a recorded axis no table has been built since the last release, so there is nothing
    // to drop.
    if (!BuiltAxisKnown) return;
    if (SameAxis(axis, BuiltAxis) && BuiltMode == EditMode && BuiltLow == FullFreqRange[0]) return;
    ReleaseTables();
    BuiltAxisKnown = false;
}
