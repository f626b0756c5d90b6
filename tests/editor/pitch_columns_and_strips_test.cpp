// The pitch column tables and the unpitched strips: a table per exact bin width, replaced round a ring
// of 32; the rows of 0 Hz and of frequencies past the last bin; the strip column of a pixel; the strips'
// reset; and the strips drawn as merged runs of colour.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "document/notes/note_image_cache_lock.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_axis_layout.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/notes/unpitched_strip_drawing.h"
#include "editor/notes/unpitched_strips.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "platform/window_calls.h"

namespace {

// Fixture that isolates the global tables and strips. Column tables are looked up by bin width
// alone, so one left behind by another test would answer with rows of a different axis or mode;
// the cache is therefore flushed both before and after each test.
class PitchColumns : public ::testing::Test {
protected:
    void SetUp() override {
        savedBounds = StoredViewBounds;
        StoredViewBounds = Rect32{0, 0, 800, 1280};
        savedView[0] = ViewFreqRange[0];
        savedView[1] = ViewFreqRange[1];
        savedMode = EditMode;
        EditMode = kEditModeMoveResize;
        FlushPitchColumnCache();
    }
    void TearDown() override {
        FlushPitchColumnCache();
        ResetUnpitchedStrips(0);
        StoredViewBounds = savedBounds;
        ViewFreqRange[0] = savedView[0];
        ViewFreqRange[1] = savedView[1];
        EditMode = savedMode;
    }
    // Moves the visible frequency range, which moves every row, without flushing the tables.
    static void MoveAxis(float low, float high) {
        ViewFreqRange[0] = low;
        ViewFreqRange[1] = high;
    }

    // A member rather than a local, so it is taken before SetUp and released after TearDown, and
    // covers the cache calls in both.
    NoteImageCacheLock lock;

private:
    Rect32 savedBounds{};
    float savedView[2] = {0, 0};
    uint32_t savedMode = 0;
};

TEST_F(PitchColumns, ATableIsKeptPerExactBinWidth) {
    MoveAxis(20.0f, 4434.0f);
    EditMode = kEditModeUnpitched;  // true rows, so that an axis move shows
    const float width = 21.533203f;
    const float before = PitchColumnRow(nullptr, width, 1000.0f);
    MoveAxis(40.0f, 8000.0f);
    // The axis has moved, yet the old row must come back: a cached table does not follow the axis,
    // so whoever needs the new rows has to flush first.
    EXPECT_EQ(PitchColumnRow(nullptr, width, 1000.0f), before) << "a second call with the same width built a new table";
    // The nearest larger float. Its table is built only now, on the moved axis, so an equal row
    // would mean that the lookup tolerated a small difference in width.
    const float nextWidth = std::nextafter(width, 100.0f);
    EXPECT_NE(PitchColumnRow(nullptr, nextWidth, 1000.0f), before)
        << "a width one bit apart was answered from another width's table";
}

TEST_F(PitchColumns, The33rdWidthReplacesTheFirstTableAndTheRingGoesOn) {
    EditMode = kEditModeUnpitched;
    MoveAxis(20.0f, 4434.0f);
    std::vector<float> widths;
    std::vector<float> oldRows;
    for (int i = 0; i < 34; ++i) widths.push_back(10.0f + static_cast<float>(i));
    // Fills all 32 slots on the old axis. Everything built after the move below has new rows, so
    // comparing with oldRows tells whether a table survived.
    for (int i = 0; i < 32; ++i) oldRows.push_back(PitchColumnRow(nullptr, widths[i], 1000.0f));
    MoveAxis(40.0f, 8000.0f);
    PitchColumnRow(nullptr, widths[32], 1000.0f);  // replaces the first width's table
    EXPECT_EQ(PitchColumnRow(nullptr, widths[1], 1000.0f), oldRows[1]) << "the 33rd width replaced the second table";
    // This lookup misses and so builds a table itself, which overwrites slot 1. The check of width
    // 1 has to come before it, since that table is gone afterwards.
    EXPECT_NE(PitchColumnRow(nullptr, widths[0], 1000.0f), oldRows[0])
        << "the 33rd width did not replace the first table";
    // Building the first width again took the second slot of the ring.
    EXPECT_EQ(PitchColumnRow(nullptr, widths[2], 1000.0f), oldRows[2]) << "the ring skipped a slot";
    // Another miss, which rebuilds width 1 in slot 2; width 2 must already have been checked by
    // now.
    EXPECT_NE(PitchColumnRow(nullptr, widths[1], 1000.0f), oldRows[1]) << "the 34th table did not replace table 1";
    EXPECT_LE(PitchColumnCache.tableCount, kPitchColumnTableLimit) << "more than 32 tables were kept";
}

TEST_F(PitchColumns, RowsOfZeroHertzAndPastTheLastBin) {
    struct Row {
        uint32_t mode;
        const char* name;
    };
    for (const Row row : {Row{kEditModeMoveResize, "outside edit mode 64"}, Row{kEditModeUnpitched, "in edit mode 64"}}) {
        SCOPED_TRACE(row.name);
        // Both passes use width 100, so without the flush the second mode would be answered from
        // the first mode's table.
        FlushPitchColumnCache();
        EditMode = row.mode;
        const PitchAxis axis = PitchAxisLayout();
        // Gives the row a frequency should have. Outside edit mode 64 the distance from the low
        // bound is divided by 6144, which squeezes the spectrum against that bound: with a low of
        // 33, 1000 Hz is placed at about 33.16 Hz. Every row is then raised by 4.
        const auto expected = [&](float f) {
            const float low = FullFreqRange[0];
            const float shown = row.mode == kEditModeUnpitched ? f : low + (f - low) / 6144.0f;
            return static_cast<float>(FreqToY(axis, shown)) - 4.0f;
        };
        // Neither bin 0 nor 10 nor -1, so the first check proves that the bin was written.
        int32_t bin = 99;
        // Bin 0 stands for 0 Hz, which has no place on a logarithmic axis, so its row is taken at
        // 10 Hz instead.
        EXPECT_EQ(PitchColumnRow(&bin, 100.0f, 0.0f), expected(10.0f)) << "0 Hz does not read the row of 10 Hz";
        EXPECT_EQ(bin, 0) << "0 Hz did not read bin 0";
        // 1049 / 100 is 10.49, which rounds to bin 10, and the row is that of the bin's own 1000
        // Hz, not of 1049 Hz.
        EXPECT_EQ(PitchColumnRow(&bin, 100.0f, 1049.0f), expected(1000.0f)) << "1049 Hz did not round to bin 10";
        EXPECT_EQ(bin, 10);
        EXPECT_EQ(PitchColumnRow(&bin, 100.0f, 30000.0f), expected(30000.0f))
            << "a frequency past the last bin was not computed directly";
        EXPECT_EQ(bin, -1) << "a direct answer reported a bin";
    }
}

// The four sums of strip cell (column, bin) of the slot of width.
std::vector<float> Cell(float width, uint32_t column, int32_t bin) {
    for (uint32_t s = 0; s < UnpitchedStrips.slotCount; ++s) {
        const UnpitchedStripSlot& slot = UnpitchedStrips.slots[s];
        // Compared exactly, as the slots are kept per exact width.
        if (slot.binWidth != width) continue;
        // Cells lie column after column, each with binCount bins of four floats: weighted red,
        // green and blue, then the weight.
        const float* c = slot.cells.data() + (static_cast<size_t>(column) * slot.binCount + bin) * 4;
        return {c[0], c[1], c[2], c[3]};
    }
    // No slot has this width. A caller that indexes the result must have added to that width since
    // the slots were last dropped.
    return {};
}

TEST_F(PitchColumns, StripsSumIntoTheColumnOfThePixelAndResetByWidth) {
    ResetUnpitchedStrips(100);
    ASSERT_EQ(UnpitchedStrips.columnCount, 50u);
    // Pixel 5 falls in column 5 / 2 = 2, and the bin range 3 to 5 excludes its end. Colours are
    // summed multiplied by the weight: 2 * 10, 2 * 20 and 2 * 30, with the weight 2 itself in the
    // fourth float.
    UnpitchedStripAdd(5, 3, 5, 100.0f, 2.0f, 10.0f, 20.0f, 30.0f);
    UnpitchedStripAdd(-1, 0, 1, 100.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(Cell(100.0f, 2, 3), (std::vector<float>{20.0f, 40.0f, 60.0f, 2.0f})) << "pixel 5 is not strip column 2";
    EXPECT_EQ(Cell(100.0f, 2, 4)[3], 2.0f) << "the second bin of the range got nothing";
    EXPECT_EQ(Cell(100.0f, 2, 5)[3], 0.0f) << "the end bin was filled";
    EXPECT_EQ(Cell(100.0f, 0, 0)[3], 1.0f) << "pixel -1 is not strip column 0";

    // 101 / 2 is still 50 columns, which is why this counts as unchanged.
    ResetUnpitchedStrips(101);  // same column count: cells zeroed, the slot stays
    ASSERT_EQ(UnpitchedStrips.slotCount, 1u) << "an unchanged width dropped the slots";
    EXPECT_EQ(Cell(100.0f, 2, 3)[3], 0.0f) << "an unchanged width left the cells filled";
    ResetUnpitchedStrips(200);
    EXPECT_EQ(UnpitchedStrips.slotCount, 0u) << "a resized view kept its slots";
    EXPECT_EQ(UnpitchedStrips.columnCount, 100u);
}

// The quads DrawUnpitchedStrips appends, one record each.
struct StripQuad {
    // The vertical extent comes from all four corners; x and the colour come from the first vertex
    // only.
    float x, top, bottom;
    uint32_t alpha, red, green, blue;
};

// Adds a private vertex batch and a four-column strip view to the base fixture. The base SetUp
// runs first and its TearDown last, so the lock, bounds and tables are in place around everything
// done here.
class UnpitchedStripDrawing : public PitchColumns {
protected:
    void SetUp() override {
        PitchColumns::SetUp();
        // Moved aside rather than reset, because reset would free the batch that TearDown has to
        // hand back.
        savedBatch = std::move(GuiVertexBatch);
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        EditMode = kEditModeUnpitched;
        UnpitchedStripsShown = 1;
        NoteVertexReserve = 0;
        UnpitchedStripVertexBudget = 0;
        savedZoom = ViewZoomX;
        savedScroll = ViewScrollX;
        ResetUnpitchedStrips(8);  // four strip columns
    }
    void TearDown() override {
        UnpitchedStripsShown = 0;
        ViewZoomX = savedZoom;
        ViewScrollX = savedScroll;
        // The move assignment also frees the batch allocated for the test.
        GuiVertexBatch = std::move(savedBatch);
        PitchColumns::TearDown();
    }
    // Draws into the front of the batch, as count starts at 0, and folds each group of four
    // vertices into one record. The rectangle is 8 wide to match the 8 pixels the strips were
    // reset to.
    std::vector<StripQuad> Draw() {
        uint32_t count = 0;
        DrawUnpitchedStrips(&count, Rect32{0, 0, 800, 8}, 0, false, false, nullptr, -1.0f);
        std::vector<StripQuad> quads;
        // Written as i + 3 < count because count - 3 would wrap round when nothing was drawn.
        for (uint32_t i = 0; i + 3 < count; i += 4) {
            float top = 1e9f;
            float bottom = -1e9f;
            // Taking the minimum and maximum keeps the result independent of the order in which
            // the corners are emitted.
            for (uint32_t k = 0; k < 4; ++k) {
                top = std::min(top, GuiVertexBatch[i + k].y);
                bottom = std::max(bottom, GuiVertexBatch[i + k].y);
            }
            const GuiVertex& v = GuiVertexBatch[i];
            quads.push_back(StripQuad{v.x, top, bottom, v.alpha, v.red, v.green, v.blue});
        }
        return quads;
    }

private:
    std::unique_ptr<GuiVertex[]> savedBatch;
    float savedZoom = 4.0f;
    float savedScroll = 0.0f;
};

TEST_F(UnpitchedStripDrawing, EqualNeighboursMergeIntoOneRunAndEmptyColumnsDrawNothing) {
    const float width = 100.0f;
    // Adding to a strip does not build this table, and drawing skips a width that has none, so it
    // must exist before Draw.
    PitchColumnRow(nullptr, width, 0.0f);  // the width's table
    // Column 1: bins 10 and 11 differ only below the rounding step, bin 12 differs.
    UnpitchedStripAdd(2, 10, 11, width, 100.0f, 200.0f, 100.0f, 50.0f);
    // The means 200.2, 100.3 and 49.8 round to 200, 100 and 50, the colour of bin 10.
    UnpitchedStripAdd(2, 11, 12, width, 100.0f, 200.2f, 100.3f, 49.8f);
    UnpitchedStripAdd(2, 12, 13, width, 100.0f, 10.0f, 100.0f, 50.0f);
    const std::vector<StripQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 2u) << "bins equal after rounding were not merged into one run";
    for (const StripQuad& q : quads) {
        // Pixel 2 went to column 1, and that column begins at 1 * 2 = 2.
        EXPECT_EQ(q.x, 2.0f) << "a run was drawn outside strip column 1 (or an empty column drew)";
    }
    const PitchColumnTable* table = PitchColumnTableFor(width);
    ASSERT_NE(table, nullptr);
    // Higher bins lie higher on the screen, so the first bin gives the bottom edge. The run covers
    // bins 10 and 11 and reaches up to the row of bin 12, leaving no gap before the next run.
    EXPECT_EQ(quads[0].bottom, table->rows[10]) << "the merged run does not start at its first bin's row";
    EXPECT_EQ(quads[0].top, table->rows[12]) << "the merged run does not end at the row of the first differing bin";
    EXPECT_EQ(quads[0].red, 200u);
    EXPECT_EQ(quads[1].red, 10u);
}

TEST_F(UnpitchedStripDrawing, HeavyCellsAreOpaqueInTheirWeightedMeanColour) {
    PitchColumnRow(nullptr, 50.0f, 0.0f);
    // Both calls hit the same cell, whose weight becomes 300. Red is 200 * 255 / 300 = 170 and
    // blue 100 * 255 / 300 = 85, while the alpha stops at 255.
    UnpitchedStripAdd(0, 4, 5, 50.0f, 200.0f, 255.0f, 0.0f, 0.0f);
    UnpitchedStripAdd(0, 4, 5, 50.0f, 100.0f, 0.0f, 0.0f, 255.0f);
    const std::vector<StripQuad> quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].alpha, 255u) << "a weight of 300 is not drawn opaque";
    EXPECT_EQ(quads[0].red, 170u) << "the colour is not the weighted mean";
    EXPECT_EQ(quads[0].blue, 85u) << "the colour is not the weighted mean";
}

TEST_F(UnpitchedStripDrawing, ASlotWithoutARowTableDrawsNothing) {
    // The same weight of 100 is drawn in the merging test, so only the missing table for width 77
    // can keep this cell from appearing.
    UnpitchedStripAdd(0, 4, 5, 77.0f, 100.0f, 255.0f, 255.0f, 255.0f);
    EXPECT_TRUE(Draw().empty()) << "a strip whose width has no row table was drawn";
}

}  // namespace
