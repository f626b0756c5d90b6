// What a note's display image holds: percussion squeezed into the bottom of the pitch axis, the
// straight-notes view's single frequency without pans, pans held to -127..127, notes of a folded group
// drawn flat and quieter, highlights carried over to a note's new image but dropped by a rebuild, a full
// cache leaving the old image alone, and a note's band on screen following its image.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio_io/input_layers/live_note_table.h"
#include "document/notes/note_body_measurements.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "editor/notes/note_highlights.h"
#include "editor/notes/note_image_build.h"
#include "editor/notes/note_vertical_band.h"
#include "editor/notes/note_view_refresh.h"
#include "editor/view/pitch_axis_layout.h"
#include "gui/toolkit/panel_area.h"
#include "gui/toolkit/view_rects.h"
#include "note_image_fixture.h"
#include "platform/clocks.h"

namespace {

// Passing no existing entry asks for a new image, which takes the place of the note's previous
// one; passing an entry asks for a rebuild of that entry. The tests here hold a NoteImageCacheLock
// around the call and for as long as they read the returned entry.
NoteImageCacheEntry* Build(DLNote& note) {
    return NoteImageBuild(&note, note.part.body, nullptr, 0, false, -1, nullptr, nullptr);
}

// Writes the pan of the first harmonic alone, over all frames of the body.
void SetPans(DLNoteData* body, int16_t pan) {
    const int32_t frames = NoteDataFrameCount(body);
    for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->pan[t] = pan;
}

}  // namespace

// Adds the two axis ranges to what the base fixture looks after. The base is set up first and torn
// down last, so the ranges are put back while the base fixture's state still stands.
class NoteImageBuilding : public NoteImageTrack {
protected:
    void SetUp() override {
        NoteImageTrack::SetUp();
        savedRange[0] = FullFreqRange[0];
        savedRange[1] = FullFreqRange[1];
        savedPitches[0] = ViewPitchRange[0];
        savedPitches[1] = ViewPitchRange[1];
    }
    void TearDown() override {
        FullFreqRange[0] = savedRange[0];
        FullFreqRange[1] = savedRange[1];
        ViewPitchRange[0] = savedPitches[0];
        ViewPitchRange[1] = savedPitches[1];
        NoteImageTrack::TearDown();
    }

private:
    float savedRange[2] = {33.0f, 2217.0f};
    float savedPitches[2] = {24.0f, 97.0f};
};

// The height above the bottom of the range is divided by 6144: 10000 - 33 = 9967, and 9967 / 6144
// is about 1.62, giving 34.62 Hz. Unsqueezed, the drum would lie far above the top of 2217 Hz.
// Both ends of the range are set here because the expected value depends on the bottom one.
TEST_F(NoteImageBuilding, PercussionIsSqueezedIntoTheBottomOfTheAxis) {
    FullFreqRange[0] = 33.0f;
    FullFreqRange[1] = 2217.0f;
    DLNote& drum = AddImageNote(0.0f, 6, 10000.0f, 8000.0f, true);
    NoteImageCacheLock lock;
    const NoteImageCacheEntry* image = Build(drum);
    ASSERT_NE(image, nullptr) << "the percussion note got no image";
    EXPECT_NE(image->flags & kNoteImagePercussion, 0) << "the image is not marked as percussion";
    const float expected = 33.0f + 9967.0f / 6144.0f;  // about 34.62 Hz
    for (int32_t i = 0; i < image->frameCount; ++i) {
        EXPECT_NEAR(image->frequencies[i], expected, 1e-3f) << "a 10,000 Hz drum is drawn at the wrong height";
        EXPECT_NEAR(image->logFrequencies[i], std::log(expected), 1e-5f) << "the logarithm does not match";
    }
}

TEST_F(NoteImageBuilding, StraightNotesCarryTheNoteFrequencyAndNoPan) {
    struct Row {
        const char* name;
        bool straight;
        float frequency;
        int8_t pan;
    };
    const Row kRows[] = {
        {"detailed view", false, 440.0f, -127},
        {"straight notes", true, 300.0f, 0},
    };
    DLNote& note = AddImageNote(0.0f, 6, 440.0f);
    // Differs from the 440 Hz in the frames on purpose, so the result shows which source was read:
    // the frames in the detailed view, this field in the straight view.
    note.part.frequency = 300.0f;
    // The lowest 16-bit value has no positive counterpart, which makes it the case where a plain
    // scaling to 8 bits could give -128 instead of the -127 expected below.
    SetPans(note.part.body, -32768);  // fully left
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        StraightNotes = row.straight ? 1 : 0;
        NoteImageCacheLock lock;
        const NoteImageCacheEntry* image = Build(note);
        ASSERT_NE(image, nullptr) << "the note got no image";
        EXPECT_EQ(image->voiceCount, 0) << "voices were made for a note without voice effects";
        for (int32_t i = 0; i < image->frameCount; ++i) {
            EXPECT_NEAR(image->frequencies[i], row.frequency, 0.01f) << "frame " << i << " has the wrong frequency";
            EXPECT_EQ(image->pans[i], row.pan) << "frame " << i << " has the wrong pan (-32,768 must give -127)";
        }
        // An id of -1 clears all images, so the second row starts from an empty table.
        NoteImageCacheClear(-1, false);
    }
}

// With frames of 0.01 s, a start at 0.5 s is track frame 50, and 8 frames later comes 58. endFrame
// is therefore exclusive: the last frame shown is 57.
TEST_F(NoteImageBuilding, ImageFramesFollowTheNotesPlaceOnTheTrack) {
    DLNote& note = AddImageNote(0.5f, 8);
    NoteImageCacheLock lock;
    const NoteImageCacheEntry* image = Build(note);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->firstFrame, 50) << "the image does not start at the note's frame on the track";
    EXPECT_EQ(image->frameCount, 8) << "the image does not cover the note's frames";
    EXPECT_EQ(image->endFrame, 58);
    EXPECT_EQ(image->bodyId, note.part.body->id) << "the image is not keyed by its body's id";
    EXPECT_NEAR(image->timeSteps[0], 0.01f, 1e-6f) << "the image lost the frame length";
    EXPECT_GT(image->loudness[0], 0.0f) << "a sounding note's image is silent";
    EXPECT_LE(image->loudness[0], 32767.0f) << "the loudness left its range";
}

// Building without an entry copies the highlights of the image it replaces, while a refresh
// rebuilds the entry and leaves it with none. Other tests use this difference to tell whether a
// rebuild took place.
TEST_F(NoteImageBuilding, ANewImageTakesOverHighlightsButARebuildDropsThem) {
    DLNote& note = AddImageNote(0.0f);
    NoteImageCacheEntry* first = nullptr;
    {
        NoteImageCacheLock lock;
        first = Build(note);
        ASSERT_NE(first, nullptr);
        // The highlight starts now and lasts 300 hundredths, 3 seconds, so it is still running
        // when the second image is built.
        ASSERT_TRUE(NoteHighlightAdd(&note, NoteHighlight{2, 0, 1.0f, 2.0f, GetTime100ths(), 300}, true, false));
        NoteImageCacheEntry* second = Build(note);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(NoteImageCacheEntryCount(), 1u) << "the new image did not replace the note's previous one";
        ASSERT_EQ(second->highlightCount, 1) << "the new image lost the running highlight";
        EXPECT_EQ(second->highlights[0]->value2, 2.0f) << "the highlight was not copied as it was";
    }
    // The set borrows this storage, so the vector has to outlive the refresh. Index 0 is the
    // fixture's one note.
    std::vector<uint32_t> index{0};
    NoteSet set{};
    set.indexes = index.data();
    set.count = set.capacity = 1;
    RefreshNoteSetImages(true, &set);
    NoteImageCacheLock lock;
    ASSERT_EQ(NoteImageCacheEntryCount(), 1u);
    EXPECT_EQ(NoteImageCacheEntryAt(0)->highlightCount, 0) << "a rebuilt image kept its highlights";
}

TEST_F(NoteImageBuilding, AFullCacheLeavesTheNoteWithoutAnImageAndTheTableUnchanged) {
    DLNote& note = AddImageNote(0.0f);
    NoteImageCacheLock lock;
    NoteImageCacheEntry* entry = Build(note);
    ASSERT_NE(entry, nullptr);
    // Counting starts at 1 because the note's own image already holds a slot; 1 + 4095 fills the
    // 4,096 entries.
    for (int32_t i = 1; i < kNoteImageCacheCapacity; ++i) ASSERT_NE(NoteImageCacheAppend(), nullptr);
    // The rebuild is refused even though the entry already has its slot. A null result therefore
    // doesn't mean that the old entry is gone: it stays valid and keeps its data.
    EXPECT_EQ(NoteImageBuild(&note, note.part.body, entry, 0, false, -1, nullptr, nullptr), nullptr)
        << "a rebuild in a full cache went ahead";
    EXPECT_EQ(entry->frameCount, 8) << "a refused rebuild touched the old image";
    EXPECT_NE(entry->loudness, nullptr) << "a refused rebuild freed the old image";
}

TEST_F(NoteImageBuilding, ANoteOfAFoldedGroupIsDrawnFlatAtAQuarterOfItsLoudness) {
    const Rect32 savedView = MainViewRect;
    MainViewRect = Rect32{0, 0, 800, 1280};
    // Showing the full pitch range makes the zoom factor 1, which is why span / span stands in the
    // expected pitch below.
    for (int i = 0; i < 2; ++i) ViewPitchRange[i] = FullPitchRange[i];
    DLNote& note = AddImageNote(0.0f, 6, 440.0f);
    float openLoudness = 0.0f;
    {
        NoteImageCacheLock lock;
        const NoteImageCacheEntry* open = Build(note);
        ASSERT_NE(open, nullptr);
        // Measured before the note joins the group, as the reference for the quieter flat image.
        openLoudness = open->loudness[0];
        NoteImageCacheClear(-1, false);
    }
    std::vector<uint32_t> member{0};
    NoteSet set{};
    set.indexes = member.data();
    set.count = set.capacity = 1;
    set.start = set.end = -1.0f;
    NoteGroupNode* group = NoteGroupCreate(&set, kGroupFolded, 1, nullptr);
    ASSERT_NE(group, nullptr) << "the fixture's group could not be made";
    // The header band starts at this pitch, so it is set before the flat image is built.
    group->highPitch = 60.0f;
    ASSERT_EQ(note.groupId, group->id) << "the note did not join the fixture's group";
    const Rect32 area = ViewRectInsidePanels(MainViewRect);
    const float span = FullPitchRange[1] - FullPitchRange[0];
    const float height = static_cast<float>(area.bottom - area.top);
    // The middle of a band 20.5 rows high, converted from rows to pitch. For instance, with 820
    // rows for a span of 80 there are 10.25 rows per pitch unit, the band is 2 units high and its
    // middle lies at 61.
    const float flatPitch = 60.0f + 0.5f * (20.5f / (height / span)) * span / span;
    const float flatFrequency = static_cast<float>(DLPitchToFrequency(flatPitch, 440.0));
    NoteImageCacheLock lock;
    const NoteImageCacheEntry* flat = Build(note);
    ASSERT_NE(flat, nullptr);
    EXPECT_NE(flat->flags & kNoteImageFlat, 0) << "the image is not marked as drawn flat";
    for (int32_t i = 0; i < flat->frameCount; ++i) {
        EXPECT_NEAR(flat->frequencies[i], flatFrequency, 0.01f)
            << "frame " << i << " is not in the group's header band";
    }
    // A quarter of the amplitude sum: loudness falls by 0.25^0.602.
    EXPECT_NEAR(flat->loudness[0], openLoudness * std::pow(0.25f, 0.6020599913f), 1.0f)
        << "a flat note does not sound a quarter as loud in its image";
    MainViewRect = savedView;
}

TEST_F(NoteImageBuilding, ANotesBandFollowsItsImageWhileItHasOne) {
    DLNote& note = AddImageNote(0.0f, 8, 440.0f);
    const PitchAxis axis = PitchAxisLayout();
    int32_t lower = 0;
    int32_t upper = 0;
    // No image has been built yet, so this first band comes from the body and serves as the
    // reference. The span of 0 to 0.08 s covers all 8 frames.
    NoteVerticalBand(&note, 0, &lower, &upper, axis, 0.0f, 0.08f);
    const int32_t bodyLower = lower;
    {
        NoteImageCacheLock lock;
        NoteImageCacheEntry* image = Build(note);
        ASSERT_NE(image, nullptr);
        // The image shows the note an octave up, as a pitch effect would.
        for (int32_t i = 0; i < image->frameCount; ++i) image->logFrequencies[i] = std::log(880.0f);
    }
    NoteVerticalBand(&note, 0, &lower, &upper, axis, 0.0f, 0.08f);
    // Rows count downwards, so a higher pitch has a smaller y and the difference is taken as 440
    // Hz minus 880 Hz.
    const int32_t rowsUp = FreqToY(axis, 440.0f) - FreqToY(axis, 880.0f);
    EXPECT_EQ(bodyLower - lower, rowsUp) << "the band does not follow the pitch the note's image shows";
    NoteImageCacheClear(-1, false);
    NoteVerticalBand(&note, 0, &lower, &upper, axis, 0.0f, 0.08f);
    EXPECT_EQ(lower, bodyLower) << "without an image the band does not come from the body";
}

TEST_F(NoteImageBuilding, TheLiveInputRefreshRebuildsOnlyTheNotesBeingPlayed) {
    AddImageNote(0.0f);
    AddImageNote(1.0f);
    AddImageNote(2.0f);
    DLNote* notes = DLTracks[DLCurrentTrack].noteLists[0].notes;
    // Every note gets an image with a running highlight, which a rebuild drops.
    const auto highlightAll = [&] {
        NoteImageCacheLock lock;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(Build(notes[i]), nullptr);
            ASSERT_TRUE(NoteHighlightAdd(&notes[i], NoteHighlight{2, 0, 1.0f, 2.0f, GetTime100ths(), 300}, true, false));
        }
    };
    const auto rebuilt = [&] {
        NoteImageCacheLock lock;
        std::vector<bool> result;
        for (int i = 0; i < 3; ++i) result.push_back(NoteImageCacheFind(&notes[i], 1)->highlightCount == 0);
        return result;
    };
    DLLiveNoteTable.clear();
    // Record 0 names note 1 and record 1 names note 2. The offset keeps a record's index apart
    // from its note's index: the later refresh of record 1 must rebuild note 2, whereas -1 takes
    // in both records.
    for (uint32_t index : {1u, 2u}) {
        DLLiveNote live;
        live.noteIndex = index;
        live.track = static_cast<uint32_t>(DLCurrentTrack);
        DLLiveNoteTable.push_back(live);
    }
    highlightAll();
    RefreshInputLayerNoteImages(-1);
    EXPECT_EQ(rebuilt(), (std::vector<bool>{false, true, true})) << "every live note, and only they, are rebuilt";
    highlightAll();
    RefreshInputLayerNoteImages(1);
    EXPECT_EQ(rebuilt(), (std::vector<bool>{false, false, true})) << "an index rebuilds that record's note alone";
    DLLiveNoteTable.clear();
}
