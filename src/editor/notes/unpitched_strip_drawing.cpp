// The unpitched strips drawn (see unpitched_strip_drawing.h). Main thread, inside the frame.
#include "editor/notes/unpitched_strip_drawing.h"

#include <algorithm>
#include <cmath>

#include "audio_io/playback/transport.h"
#include "document/notes/note_set.h"
#include "editor/notes/notes_pass.h"
#include "editor/view/pitch_column_cache.h"
#include "editor/notes/unpitched_strips.h"
#include "editor/view/view_pointer_state.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "audio_io/playback/fep_time_range.h"

namespace {

// Has to match the constant of the same name in unpitched_strips.cpp, which sets each slot's bin
// count; otherwise the vertex budget no longer follows the number of bins.
constexpr float kTopFrequency = 20000.0f;

// The run colour of a cell: the weighted mean of its colour sums and the weight as alpha.
struct RunColour {
    uint32_t alpha, red, green, blue;
    bool operator==(const RunColour&) const = default;
};

// Dividing by the summed weight turns the sums back into a colour: a red sum of 300 at weight 2
// gives 150. The weight must not be 0, so the caller skips empty cells first. Alpha is truncated,
// so a weight of 0.5 gives alpha 0.
RunColour ColourOf(const float* cell) {
    const float w = cell[3];
    return RunColour{static_cast<uint32_t>(std::min(255.0f, w)), static_cast<uint32_t>(cell[0] / w + 0.5f),
                     static_cast<uint32_t>(cell[1] / w + 0.5f), static_cast<uint32_t>(cell[2] / w + 0.5f)};
}

// The strips may use UnpitchedStripVertexBudget vertices of the reserve and no more: with a
// capacity of 1000, a reserve of 300 and a budget of 200 they stop at 900.
bool BudgetReached(const uint32_t* count) {
    const int64_t limit = static_cast<int64_t>(GuiVertexBatchCapacity) - NoteVertexReserve + UnpitchedStripVertexBudget;
    return static_cast<int64_t>(*count) >= limit;
}

}  // namespace

// Worst case of one quad, four vertices, for every bin of every column: width 100 and 400 columns
// give 4 x 201 x 400 = 321600. The product is formed in double and capped before the cast, so a
// tiny bin width cannot overflow the result.
int32_t UnpitchedStripBudget(float binWidth, uint32_t columnCount) {
    if (!(binWidth > 0.0f)) return 0;
    const double budget = 4.0 * (kTopFrequency / binWidth + 1.0) * columnCount;
    return static_cast<int32_t>(std::min(budget, static_cast<double>(GuiVertexBatchCapacity)));
}

void DrawUnpitchedStrips(uint32_t* vertexCount, const Rect32& view, int32_t originX, bool preview,
                         bool currentTrackPlaying, const NoteSet* playingSource, float playbackTime) {
    if (UnpitchedStripsShown == 0 || BudgetReached(vertexCount)) return;
    float rangeStart = 0.0f;
    float rangeEnd = -1.0f;
    CurrentFepTimeRange(&rangeStart, &rangeEnd);
    // Transport positions are in hundredths of a second, so 250 becomes 2.5 s; without a start
    // position playback counts from 0.
    const double queueStart = PlayStartPosition == kNoPlayPosition ? 0.0 : PlayStartPosition / 100.0;
    const bool startedBeforeEnd = rangeEnd >= 0.0f && queueStart < rangeEnd - 0.001;
    const bool playing = currentTrackPlaying && playbackTime >= 0.0f;
    const double now = playbackTime;
    // Limits the swelling ahead of the playing position to one second (100 units), or less when
    // playback ends sooner.
    const double playEnd = std::min<double>(PlaybackEndPosition, static_cast<double>(PlayPosition) + 100.0) / 100.0;
    const float dim = preview ? 0.333f : 1.0f;
    const NoteSet* selection = NoteSelectionSet;
    // When this holds, runs of every frequency may swell; otherwise only those that overlap the
    // selection's frequency band.
    const bool unrestricted = selection == nullptr || !(selection->end > selection->start) ||
                              selection->upperFrequency <= 0.0f || (startedBeforeEnd && !preview) ||
                              playingSource == nullptr;
    const double pps = static_cast<double>(ViewZoomX) * 32.0;
    for (uint32_t s = 0; s < UnpitchedStrips.slotCount; ++s) {
        const UnpitchedStripSlot& slot = UnpitchedStrips.slots[s];
        const PitchColumnTable* table = PitchColumnTableFor(slot.binWidth);
        if (table == nullptr || table->rowCount < 1) continue;
        // A run ending before bin e reads rows[e], so the table needs one row more than the bins
        // drawn.
        const int32_t n = std::min(slot.binCount, static_cast<int32_t>(table->rowCount) - 1);
        if (n < 1 || UnpitchedStrips.columnCount == 0) continue;
        for (uint32_t c = 0; c < UnpitchedStrips.columnCount; ++c) {
            // The time at the middle of the two-point column, hence the added 1. At 32 points per
            // second with no scroll and view.left equal to originX, column 16 lies at 33 / 32 =
            // 1.03 s.
            const double t = (view.left + 2.0 * c + 1.0 - originX + ViewScrollX) / pps;
            const float* column = slot.cells.data() + static_cast<size_t>(c) * slot.binCount * 4;
            int32_t b = 0;
            while (b < n) {
                const float* cell = column + static_cast<size_t>(b) * 4;
                if (cell[3] == 0.0f) {
                    ++b;
                    continue;
                }
                // Runs merge on the rounded colour, not the raw sums, so cells with slightly
                // different weights can still share a quad.
                const RunColour colour = ColourOf(cell);
                int32_t e = b + 1;
                while (e < n) {
                    const float* next = column + static_cast<size_t>(e) * 4;
                    if (next[3] == 0.0f || !(ColourOf(next) == colour)) break;
                    ++e;
                }
                float y0 = table->rows[b];
                float y1 = table->rows[e];
                // The run covers b x binWidth up to e x binWidth. Bins 2 and 3 at width 50 span
                // 100 to 200 Hz, and a selection starting at 200 does not touch them.
                const bool inBand = unrestricted || (selection->lowerFrequency < slot.binWidth * static_cast<float>(e) &&
                                                     slot.binWidth * static_cast<float>(b) < selection->upperFrequency);
                if (playing && inBand && t >= queueStart) {
                    const float w = cell[3];
                    double g = 0.0;
                    // Behind the playing position the swell fades slowly: a weight of 4 or more
                    // starts near 3.2 points and halves after 1/12 s. Ahead of it the swell halves
                    // within about 1 ms, so hardly more than the nearest column shows it.
                    if (t < now) {
                        g = std::min(16.0f, w * w) * 0.2 / ((now - t) * 12.0 + 1.0);
                    } else if (t < playEnd) {
                        g = w / ((t - now) * 1024.0 + 1.0);
                    }
                    // Lower bins lie further down, so y0 is the bottom edge; adding to it and
                    // taking from y1 widens the run both ways. The quad height y1 - y0 is then
                    // negative.
                    y0 += static_cast<float>(dim * g);
                    y1 -= static_cast<float>(dim * g);
                }
                const uint32_t argb = (std::min(colour.alpha, 255u) << 24) | (std::min(colour.red, 255u) << 16) |
                                      (std::min(colour.green, 255u) << 8) | std::min(colour.blue, 255u);
                GLAddQuad(vertexCount, argb, static_cast<float>(2 * c), y0, 2.0f, y1 - y0);
                // Checked after each quad, so the limit is passed by one quad at most; the
                // remaining bins, columns and slots are left out of this frame.
                if (BudgetReached(vertexCount)) return;
                b = e;
            }
        }
    }
}
