// Joining notes on fixture bodies with known pitches and phases: two touching notes, a gap held at the
// earlier pitch with silent harmonics, differently stretched notes refused with their message, layers
// joined apart, percussion joined by first-frame pitch only, groups merged outside pair mode, Escape
// stopping after the first pass, and a phase clash that opens a second harmonic layer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../document/note_set_fixture.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_join_check.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_extent.h"
#include "document/selection/selection.h"
#include "editor/notes/note_join.h"
#include "platform/key_state.h"
#include "support/shown_messages.h"

namespace {

// Seconds per body frame: Note turns a frame count into an end time with it, and Sound advances
// phases by it.
constexpr double kStep = 0.01;

// Holds Escape from the n-th time it is asked about on.
class EscapeAfter : public KeyStateSource {
public:
    // The object is the key state source for exactly as long as it lives. Copying is deleted
    // because the destructor of a copy would reset the source to null while the first object still
    // counts.
    explicit EscapeAfter(int askedBefore) : left_(askedBefore) { SetKeyStateSource(this); }
    ~EscapeAfter() override { SetKeyStateSource(nullptr); }
    EscapeAfter(const EscapeAfter&) = delete;
    EscapeAfter& operator=(const EscapeAfter&) = delete;
    bool IsLiveKeyHeld(int32_t keyCode) const override {
        // Only questions about key 53 use up the count. With EscapeAfter(1) the first question
        // finds 1 and answers no, the second finds 0 and answers yes, and the count keeps falling,
        // so every later answer is yes as well.
        if (keyCode != 53) return false;
        return left_-- <= 0;
    }
    void GetKeyMap(uint8_t map[16]) const override {
        for (int i = 0; i < 16; ++i) map[i] = 0;
    }
    bool IsLeftButtonHeld() const override { return false; }
    bool QueryFrontProcess(bool* isFront) const override {
        *isFront = true;
        return true;
    }

private:
    // Mutable because the const query IsLiveKeyHeld counts down as it answers.
    mutable int left_;
};

class NoteJoin : public NoteSetFixture {
protected:
    void TearDown() override {
        // Messages go before the base teardown so that the message counts of the next test start
        // from nothing.
        ClearShownMessages();
        NoteSetFixture::TearDown();
    }

    // A note of `frames` frames from start with a flat fundamental on the layer.
    static FixtureNote Note(float start, int32_t frames, float f0, uint16_t layer = 0, bool percussion = false) {
        // The end is derived from the frame count so that the note's time and its body agree: 100
        // frames from 1.0 end at 2.0, which is why a note starting at 2.0 touches it.
        FixtureNote n{start, start + static_cast<float>(frames * kStep)};
        n.frames = frames;
        n.fundamental = f0;
        n.layerId = layer;
        n.percussion = percussion;
        return n;
    }

    // Gives the note a volume and every layer of every harmonic of its body a steady partial: amplitude
    // 1000, the harmonic's frequency and phases that advance with it from phase0.
    static void Sound(int32_t track, uint32_t index, double phase0) {
        DLNote& note = NoteAt(track, index);
        DLNoteData* body = note.part.body;
        note.part.volume = 1000;
        // Amplitude and phase are stored per harmonic frame, frequency per pitch frame. The two
        // counts are taken separately because each is also the stride from one layer to the next
        // in its own arrays.
        const int32_t frames = NoteDataFrameCount(body);
        const int32_t pitchFrames = NoteDataPitchFrameCount(body);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            const float f = note.part.frequency * static_cast<float>(k + 1);
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < frames; ++t) {
                    // The phase advances with the frequency: at 220 Hz one frame adds 2.2 cycles.
                    // Continuous phases are what let a join compare two notes, so a test sets a
                    // match or a clash through phase0 alone.
                    const double phase = phase0 + kTwoPi * f * kStep * t;
                    // Layers lie one after another in a single array, so frame t of layer l is at
                    // l * frames + t.
                    body->harmonics[k]->amplitude[l * frames + t] = 1000;
                    DLPackPhasePair(&body->harmonics[k]->phase[l * frames + t], phase, phase);
                }
                for (int32_t t = 0; t < pitchFrames; ++t) body->harmonics[k]->frequency[l * pitchFrames + t] = f;
            }
        }
    }

    static void SelectAll(int32_t track) {
        // The track only bounds the loop; NoteSelect is given an index and no track.
        for (uint32_t i = 0; i < DLTracks[track].noteLists[0].count; ++i) {
            NoteSelect(i, nullptr, nullptr, false, false, false, kSelectOptionsPlain);
        }
    }
    // The track with bar lines reaching past its notes, so that it has a duration.
    static int32_t Song(const FixtureTrack& table) {
        const int32_t track = AddTrack(table);
        DLTrackRecomputeExtent(track);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_GT(DLTrackDuration(track), 0.0) << "the fixture track has no duration";
        return track;
    }
    static uint32_t Count(int32_t track) { return DLTracks[track].noteLists[0].count; }
};

TEST_F(NoteJoin, TouchingNotesBecomeOneFollowingEachPitch) {
    FixtureTrack table;
    // The first note ends at 2.0 where the second starts, so the joined body has 100 + 100 = 200
    // frames and no gap.
    table.notes = {Note(1.0f, 100, 220.0f), Note(2.0f, 100, 330.0f)};
    const int32_t track = Song(table);
    Sound(track, 0, 0.0);
    Sound(track, 1, 0.5);
    SelectAll(track);
    const int32_t joined = JoinSelectedNotes(nullptr, 0, true);
    ASSERT_EQ(Count(track), 1u) << "two touching notes become one";
    EXPECT_EQ(joined, 0);
    const DLNote& note = NoteAt(track, 0);
    EXPECT_FLOAT_EQ(note.start, 1.0f);
    EXPECT_NEAR(note.end, 3.0f, 0.001f) << "the joined note reaches the later note's end";
    const DLNoteData* body = note.part.body;
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(NoteDataFrameCount(body), 200);
    // Frames 50 and 150 are the middles of the two halves, well away from the seam at frame 100.
    EXPECT_FLOAT_EQ(body->pitch[50], 220.0f) << "the first half keeps the first note's pitch";
    EXPECT_FLOAT_EQ(body->pitch[150], 330.0f) << "the second half keeps the second note's pitch";
    EXPECT_EQ(body->harmonics[0]->amplitude[150], 1000) << "the second note's harmonics are carried over";
    EXPECT_EQ(Entries(NoteSelectionSet), std::vector<uint32_t>{0}) << "the joined note is selected";
    EXPECT_NE(note.flags & kNoteSelectedMark, 0u) << "the joined note carries the selection mark the drawing reads";
}

TEST_F(NoteJoin, GapHoldsTheEarlierPitchWithSilentHarmonics) {
    FixtureTrack table;
    // The first note ends at 2.0 and the second starts at 2.5, so the gap takes 50 frames, 100 to
    // 149, and the body has 100 + 50 + 100 = 250. Frame 120 lies inside the gap.
    table.notes = {Note(1.0f, 100, 220.0f), Note(2.5f, 100, 330.0f)};
    const int32_t track = Song(table);
    Sound(track, 0, 0.0);
    Sound(track, 1, 0.0);
    SelectAll(track);
    JoinSelectedNotes(nullptr, 0, true);
    ASSERT_EQ(Count(track), 1u);
    const DLNoteData* body = NoteAt(track, 0).part.body;
    ASSERT_EQ(NoteDataFrameCount(body), 250);
    EXPECT_FLOAT_EQ(body->pitch[120], 220.0f) << "the gap holds the earlier note's last pitch";
    EXPECT_EQ(body->harmonics[0]->amplitude[120], 0) << "the gap's harmonics are silent";
    EXPECT_FLOAT_EQ(body->harmonics[0]->frequency[120], 220.0f) << "the gap's partials keep their frequency";
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    // Only the first phase of each pair is compared, a at frame 119 and c at frame 120; b just
    // receives the other one.
    DLUnpackPhasePair(body->harmonics[0]->phase[119], &a, &b);
    DLUnpackPhasePair(body->harmonics[0]->phase[120], &c, &b);
    // One frame at 220 Hz advances by 2.2 cycles. The remainder folds the difference into half a
    // turn either way, so whole cycles and wrapped phases do not count as an error.
    EXPECT_NEAR(std::remainder(c - a - kTwoPi * 220.0 * kStep, kTwoPi), 0.0, 0.001)
        << "the gap's phases advance with the held frequency";
}

TEST_F(NoteJoin, DifferentlyStretchedNotesAreRefusedWithTheirMessage) {
    FixtureTrack table;
    table.notes = {Note(1.0f, 100, 220.0f), Note(2.0f, 100, 330.0f)};
    const int32_t track = Song(table);
    // Only the second body's time step changes, so the two notes still touch and agree in
    // everything but their stretch.
    NoteAt(track, 1).part.body->timeStep = 0.02f;
    SelectAll(track);
    EXPECT_EQ(JoinSelectedNotes(nullptr, 0, true), -103);
    EXPECT_EQ(Count(track), 2u) << "a refused join changes nothing";
    EXPECT_EQ(LastShownMessage(), kJoinStretchMessage);
    // Cleared so that the count of 0 below speaks for the second call alone. Passing null joins
    // the selection and reports a refusal on screen; passing a set returns the same code silently.
    ClearShownMessages();
    NoteSet* set = SetOf(track, {0, 1});
    EXPECT_EQ(JoinSelectedNotes(set, 0, true), -103);
    EXPECT_EQ(ShownMessageCount(), 0u) << "a join of a caller's set shows no message";
}

TEST_F(NoteJoin, LayersAndPercussionKindsAreJoinedApart) {
    FixtureTrack table;
    table.layers = {FixtureLayer{1, 0}, FixtureLayer{2, 0}};
    // Expected are four notes: 220 Hz on layer 1, 440 Hz on layer 2, the two 100 Hz drums as one,
    // and the 200 Hz drum alone. The drums overlap layer 1's pitched notes in time and share their
    // layer, so only their kind keeps them apart.
    table.notes = {Note(1.0f, 50, 220.0f, 1), Note(1.5f, 50, 220.0f, 1),  Note(1.0f, 50, 440.0f, 2),
                   Note(1.5f, 50, 440.0f, 2), Note(1.2f, 10, 100.0f, 1, true), Note(1.7f, 10, 100.0f, 1, true),
                   Note(1.4f, 10, 200.0f, 1, true)};
    const int32_t track = Song(table);
    for (uint32_t i = 0; i < 7; ++i) Sound(track, i, 0.0);
    SelectAll(track);
    JoinSelectedNotes(nullptr, 0, true);
    ASSERT_EQ(Count(track), 4u) << "one pitched note per layer, one percussion note per first-frame pitch";
    int pitched1 = 0;
    int pitched2 = 0;
    int drums = 0;
    for (uint32_t i = 0; i < Count(track); ++i) {
        const DLNoteData* body = NoteAt(track, i).part.body;
        // Percussion is asked about first because the drums are on layer 1 too and would otherwise
        // count as its pitched notes.
        if (NoteDataIsPercussion(body)) {
            ++drums;
        } else if (body->layerBlock[0].layerId == 1) {
            ++pitched1;
        } else if (body->layerBlock[0].layerId == 2) {
            ++pitched2;
        }
    }
    EXPECT_EQ(pitched1, 1) << "layer 1's pitched notes join into one note on layer 1";
    EXPECT_EQ(pitched2, 1) << "layer 2's pitched notes join into one note on layer 2";
    EXPECT_EQ(drums, 2) << "percussion joins only with percussion of the same first-frame pitch";
}

TEST_F(NoteJoin, OutsidePairModeGroupsMergeAndNothingJoins) {
    FixtureTrack table;
    table.notes = {Note(1.0f, 50, 220.0f), Note(2.0f, 50, 220.0f)};
    const int32_t track = Song(table);
    // Membership is recorded on both sides, in the group node's member list and in the note's
    // groupId, so both are set.
    AppendGroupNode(track, 7, 0, {0});
    AppendGroupNode(track, 8, 0, {1});
    NoteAt(track, 0).groupId = 7;
    NoteAt(track, 1).groupId = 8;
    SelectAll(track);
    JoinSelectedNotes(nullptr, 0, false);
    ASSERT_EQ(Count(track), 2u) << "grouped notes are not joined outside pair mode";
    // The ids are compared with each other, which leaves open whether group 7 or group 8 survives.
    EXPECT_EQ(NoteAt(track, 0).groupId, NoteAt(track, 1).groupId) << "the two groups become one";
}

TEST_F(NoteJoin, EscapeStopsAfterThePassItInterrupts) {
    FixtureTrack table;
    table.notes = {Note(1.0f, 50, 220.0f), Note(1.5f, 50, 220.0f), Note(1.2f, 10, 100.0f, 0, true),
                   Note(1.6f, 10, 100.0f, 0, true)};
    const int32_t track = Song(table);
    for (uint32_t i = 0; i < 4; ++i) Sound(track, i, 0.0);
    SelectAll(track);
    // Created after the selection is made, so that nothing before the join can use up the one
    // question answered with no.
    EscapeAfter escape(1);
    JoinSelectedNotes(nullptr, 0, true);
    // The two pitched notes became one and the two drums stayed: 1 + 2 = 3.
    EXPECT_EQ(Count(track), 3u) << "the pitched pass ran; the percussion pass after Escape did not";
    EXPECT_EQ(NoteSelectionSet->count, 3u) << "the closing steps keep the selection with the joined note";
}

TEST_F(NoteJoin, ClashingPhasesOpenASecondLayer) {
    FixtureTrack table;
    table.notes = {Note(1.0f, 50, 220.0f), Note(1.0f, 50, 220.0f)};
    const int32_t track = Song(table);
    Sound(track, 0, 0.0);
    // Same time and pitch, but about half a turn apart in phase, the strongest disagreement two
    // equal partials can have.
    Sound(track, 1, 3.14159);
    SelectAll(track);
    JoinSelectedNotes(nullptr, 0, true);
    ASSERT_EQ(Count(track), 1u);
    const DLNoteData* body = NoteAt(track, 0).part.body;
    EXPECT_EQ(body->layerCounts[0], 2) << "a member whose phases clash with the joined layer gets its own";
    // Index 10 is frame 10 of the first layer. Adding the members up in one layer would not leave
    // 1000 there.
    EXPECT_EQ(body->harmonics[0]->amplitude[10], 1000) << "each layer keeps its member's amplitude";
}

}  // namespace
