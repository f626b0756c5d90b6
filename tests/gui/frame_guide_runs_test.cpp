// The semitone and octave guides a main-view frame draws: the octave guides follow their View menu
// option, and the key segments split the guides into runs: before the first segment every pitch class
// counts, from each segment's bar line to the next the classes of its scale, with segments of one bar
// joined and a segment for another layer left out while a pitched note of a layer is current.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../document/track_fixture.h"
#include "document/selection/selection.h"
#include "document/tracks/track_table.h"
#include "document/view_ranges.h"
#include "editor/edit_modes.h"
#include "gui/toolkit/guide_view_flags.h"
#include "editor/view/view_options.h"
#include "editor/view/view_pointer_state.h"
#include "gui/frame_guides.h"
#include "gui/frame_steps.h"
#include "gui/toolkit/gui_vertex_batch.h"
#include "platform/backing_scale.h"

namespace {

// One drawn guide: its left and right x and its alpha.
struct DrawnLine {
    float left;
    float right;
    uint32_t alpha;
};

class FrameGuideRuns : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        savedBatch_ = std::move(GuiVertexBatch);
        GuiVertexBatch.reset(new GuiVertex[GuiVertexBatchCapacity]);
        saved_ = {BackingScaleX, BackingScaleY, ViewZoomX, ViewScrollX, ViewPitchRange[0], ViewPitchRange[1]};
        savedOptions_[0] = ShowSemitoneGuides;
        savedOptions_[1] = ShowOctaveGuides;
        savedMode_ = EditMode;
        BackingScaleX = BackingScaleY = 1.0f;
        ViewZoomX = 4.0f;  // 128 pixels a second
        ViewScrollX = 0.0f;
        // C4 (60) up to just below C5 (72): one line per pitch class of a mask.
        ViewPitchRange[0] = 60.0f;
        ViewPitchRange[1] = 71.5f;
        EditMode = kEditModeMoveResize;
        CurrentNoteIndex = -1;
        FixtureTrack table;
        table.layers = {FixtureLayer{3}, FixtureLayer{7}};
        FixtureNote note;
        note.layerId = 7;
        table.notes = {note};
        track_ = AddTrack(table, true);
        ASSERT_GE(track_, 0);
        DLTrack& record = DLTracks[track_];
        record.startTime = 0.0f;
        record.tables->barLineTimes[0] = 2.0f;
        record.tables->barLineTimes[1] = 4.0f;
        record.barCount = 2;
    }
    void TearDown() override {
        DLTrack& record = DLTracks[track_];
        for (uint32_t i = 0; record.tables != nullptr && i < record.scaleSegmentCount; ++i) {
            std::free(record.tables->scaleSegments[i].layers);
            record.tables->scaleSegments[i].layers = nullptr;
        }
        if (record.tables != nullptr) record.scaleSegmentCount = 0;
        CurrentNoteIndex = -1;
        GuiVertexBatch = std::move(savedBatch_);
        BackingScaleX = saved_[0];
        BackingScaleY = saved_[1];
        ViewZoomX = saved_[2];
        ViewScrollX = saved_[3];
        ViewPitchRange[0] = saved_[4];
        ViewPitchRange[1] = saved_[5];
        ShowSemitoneGuides = savedOptions_[0];
        ShowOctaveGuides = savedOptions_[1];
        EditMode = savedMode_;
        TrackTableFixture::TearDown();
    }

    // Adds a key segment at the bar line (-1: the Fep's start) for the layer ids (none: every layer).
    void AddSegment(int16_t bar, uint32_t scale, uint32_t key, const std::vector<uint16_t>& layers = {}) {
        DLTrack& record = DLTracks[track_];
        ScaleSegment& segment = record.tables->scaleSegments[record.scaleSegmentCount++];
        segment = ScaleSegment{};
        segment.startBarLine = bar;
        segment.scale = scale;
        segment.key = key;
        if (layers.empty()) return;
        segment.layers = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * layers.size()));
        for (size_t i = 0; i < layers.size(); ++i) segment.layers[i] = layers[i];
        segment.layerCount = static_cast<uint16_t>(layers.size());
    }

    // Runs the guides step and reads back the lines it appended.
    std::vector<DrawnLine> Draw() {
        FrameState frame{};
        frame.windowType = 3;
        frame.validTrack = true;
        frame.editRect = Rect32{0, 0, 600, 1000};
        RunFrameStep(kFramePitchAxis, frame);
        RunFrameStep(kFrameGuides, frame);
        std::vector<DrawnLine> lines;
        for (uint32_t v = 0; v + 3 < frame.vertexCount; v += 4) {
            lines.push_back({GuiVertexBatch[v].x, GuiVertexBatch[v + 2].x, GuiVertexBatch[v].alpha});
        }
        return lines;
    }

    // The x of a time on the view.
    static float XOf(float seconds) { return static_cast<float>(MainAreaLeft(true)) + seconds * ViewZoomX * 32.0f; }

    // How many drawn lines span exactly left..right.
    static int Spanning(const std::vector<DrawnLine>& lines, float left, float right) {
        int n = 0;
        for (const DrawnLine& line : lines) n += line.left == left && line.right == right ? 1 : 0;
        return n;
    }

    int32_t track_ = -1;
    std::unique_ptr<GuiVertex[]> savedBatch_;
    std::vector<float> saved_;
    uint8_t savedOptions_[2] = {};
    uint32_t savedMode_ = 0;
};

TEST_F(FrameGuideRuns, TheOctaveGuidesFollowTheirOption) {
    ShowSemitoneGuides = 0;
    ShowOctaveGuides = 0;
    EXPECT_TRUE(Draw().empty()) << "guides were drawn with both guide options off";
    ShowOctaveGuides = 1;
    const std::vector<DrawnLine> lines = Draw();
    ASSERT_EQ(lines.size(), 1u) << "the octave guides alone draw the lowest pitch class of the full mask (C)";
    EXPECT_EQ(lines[0].alpha, kGuideAlphaStrong) << "an octave guide is not drawn strong";
    EXPECT_EQ(lines[0].left, 0.0f) << "without key segments the guide does not start at the view's left edge";
    EXPECT_EQ(lines[0].right, 1000.0f) << "the guide does not reach the main area's right edge";
}

TEST_F(FrameGuideRuns, KeySegmentsSplitTheSemitoneGuidesIntoRuns) {
    ShowSemitoneGuides = 1;
    ShowOctaveGuides = 0;
    AddSegment(0, 1, 2);       // D major from bar line 1 (2 s): 7 classes
    AddSegment(0, 1, 7);       // G major at the same bar: joined with D major, adding C
    AddSegment(1, 1, 0, {3});  // C major from bar line 2 (4 s), for layer 3 only
    struct Case {
        const char* what;
        int32_t currentNote;  // -1 none
        int before, joined, last;
    };
    const Case cases[] = {
        {"no current note: both runs", -1, 12, 8, 7},
        {"a current note of layer 7 leaves out layer 3's segment", 0, 12, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CurrentNoteIndex = c.currentNote;
        const std::vector<DrawnLine> lines = Draw();
        EXPECT_EQ(Spanning(lines, 0.0f, XOf(2.0f)), c.before) << "before the first segment every class counts";
        const float joinedEnd = c.last == 0 ? 1000.0f : XOf(4.0f);
        EXPECT_EQ(Spanning(lines, XOf(2.0f), joinedEnd), c.joined)
            << "the two segments of one bar are not joined into one run";
        if (c.last > 0) {
            EXPECT_EQ(Spanning(lines, XOf(4.0f), 1000.0f), c.last) << "the last run does not hold its scale";
        }
        EXPECT_EQ(lines.size(), static_cast<size_t>(c.before + c.joined + c.last)) << "lines outside the runs";
    }
}

}  // namespace
