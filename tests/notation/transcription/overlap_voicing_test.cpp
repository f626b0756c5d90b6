// Overlap voicing of chord items on small fixture tracks (4/4, bars of 2 s): a melody stays in voice 0,
// a note under a held one takes the next voice, the split defaults of two- and three-note chords, the
// staff span in overlap mode 0, overlap mode 2's pairs, and the notes' bar indexes.
#include <gtest/gtest.h>

#include <vector>

#include "notation/transcription/overlap_voicing.h"
#include "transcription_fixture.h"

namespace {

class OverlapVoicingTest : public TranscriptionFixture {
protected:
    // Makes the track with bar lines at 2 and 4 s, links each listed chord to its first note, and runs
    // the voicing over every note.
    uint32_t Voice(const std::vector<EngineNote>& notes, const std::vector<std::vector<uint32_t>>& chords = {},
                   uint32_t overlapMode = 0) {
        MakeTrack(notes, {2.0f, 4.0f});
        for (const auto& chord : chords) {
            for (const uint32_t note : chord) Note(note).notationLink = static_cast<float>(chord.front());
        }
        NotesByStart set;
        for (uint32_t i = 0; i < notes.size(); ++i) set.insert(i);
        TranscribeOptions options;
        options.overlapMode = overlapMode;
        return OverlapVoicing(set, set.begin(), set.end(), options, TimeSig(4, 4));
    }

    std::vector<uint8_t> Voices() {
        std::vector<uint8_t> voices;
        for (uint32_t i = 0; i < DLTracks[track_].noteLists[0].count; ++i) voices.push_back(Note(i).voice);
        return voices;
    }
};

TEST_F(OverlapVoicingTest, AMelodyThatNeverOverlapsStaysInVoiceZero) {
    EXPECT_EQ(Voice({{0.0f, 0.5f, 60}, {0.5f, 1.0f, 62}, {1.0f, 1.6f, 64}, {2.5f, 3.0f, 65}, {4.5f, 5.0f, 67}}), 1u)
        << "a plain melody used more than one voice";
    EXPECT_EQ(Voices(), (std::vector<uint8_t>{0, 0, 0, 0, 0})) << "a melody note left voice 0";
    EXPECT_EQ(Note(1).sortedEnd, 1.0f) << "a note that did not overlap was shortened";
    const uint32_t bars[] = {0, 0, 0, 1, 2};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Note(i).barIndex, bars[i]) << "note " << i << " is in the wrong bar";
        EXPECT_EQ(Note(i).staff, 0) << "note " << i << " kept a staff";
    }
}

TEST_F(OverlapVoicingTest, ANoteUnderAHeldNoteTakesTheNextVoice) {
    EXPECT_EQ(Voice({{0.0f, 2.0f, 60}, {0.5f, 1.0f, 67}, {1.0f, 1.5f, 69}}), 2u)
        << "the held note and the notes under it did not use two voices";
    EXPECT_EQ(Voices(), (std::vector<uint8_t>{0, 1, 1})) << "the held note lost voice 0 or the short notes strayed";
    EXPECT_EQ(Note(0).sortedEnd, 2.0f) << "the held note was shortened";
}

TEST_F(OverlapVoicingTest, SplitDefaultsOfChords) {
    struct Row {
        const char* name;
        std::vector<EngineNote> notes;
        uint32_t voicesUsed;
        std::vector<uint8_t> voices;
    };
    const Row rows[] = {
        {"50 and 54: close and low, one voice", {{0, 1, 50}, {0, 1, 54}}, 1, {0, 0}},
        {"60 and 64: split between two voices", {{0, 1, 60}, {0, 1, 64}}, 2, {1, 0}},
        {"60 to 67 for a whole beat: one voice", {{0, 0.5f, 60}, {0, 0.5f, 64}, {0, 0.5f, 67}}, 1, {0, 0, 0}},
        {"55 to 67 for a whole beat, across 60: split", {{0, 0.5f, 55}, {0, 0.5f, 60}, {0, 0.5f, 67}}, 2, {1, 1, 0}},
        {"55 to 67 for a short time: split", {{0, 0.25f, 55}, {0, 0.25f, 60}, {0, 0.25f, 67}}, 2, {1, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        std::vector<uint32_t> chord;
        for (uint32_t i = 0; i < row.notes.size(); ++i) chord.push_back(i);
        EXPECT_EQ(Voice(row.notes, {chord}), row.voicesUsed) << "the chord used the wrong number of voices";
        EXPECT_EQ(Voices(), row.voices) << "the chord's notes are in the wrong voices";
    }
}

TEST_F(OverlapVoicingTest, ALaterNoteBetweenAChordsNotesSplitsIt) {
    // 50 and 54 alone stay together; a note at 52 starting under them splits them around it.
    EXPECT_EQ(Voice({{0.0f, 1.0f, 50}, {0.0f, 1.0f, 54}, {0.5f, 1.5f, 52}}, {{0, 1}}), 3u)
        << "the chord and the note between its notes did not use three voices";
    EXPECT_EQ(Voices(), (std::vector<uint8_t>{1, 0, 2})) << "the chord was not split around the later note";
}

TEST_F(OverlapVoicingTest, ASpanOverAStaffSplitsOnlyInOverlapModeZero) {
    // A held low note, then a chord 48 and 64 (16 semitones) under it.
    const std::vector<EngineNote> notes = {{0.0f, 2.0f, 40}, {0.5f, 1.0f, 48}, {0.5f, 1.0f, 64}};
    EXPECT_EQ(Voice(notes, {{1, 2}}, 0), 3u) << "the wide chord was not split in overlap mode 0";
    EXPECT_EQ(Voices(), (std::vector<uint8_t>{0, 2, 1})) << "the split chord's notes are in the wrong voices";
    ResetTable();
    EXPECT_EQ(Voice(notes, {{1, 2}}, 1), 2u) << "the wide chord was split in overlap mode 1";
    EXPECT_EQ(Voices(), (std::vector<uint8_t>{0, 1, 1})) << "the chord was not kept together in overlap mode 1";
}

TEST_F(OverlapVoicingTest, ModeTwoBreaksChordsIntoPairsFromTheTop) {
    EXPECT_EQ(Voice({{0, 1, 60}, {0, 1, 64}, {0, 1, 67}, {0, 1, 72}}, {{0, 1, 2, 3}}, 2), 2u)
        << "a four-note chord did not become two pairs";
    const std::vector<uint8_t> voices = Voices();
    EXPECT_EQ(voices[2], voices[3]) << "the top pair was split";
    EXPECT_EQ(voices[0], voices[1]) << "the bottom pair was split";
    EXPECT_NE(voices[0], voices[3]) << "the two pairs share a voice";
}

TEST_F(OverlapVoicingTest, AVoiceTakenOverShortensItsLastItem) {
    // Note 0 sounds 0.03 s into note 1, less than counts as an overlap: note 1 continues voice 0 and
    // note 0 ends where note 1 starts.
    EXPECT_EQ(Voice({{0.0f, 1.03f, 60}, {1.0f, 1.5f, 62}}), 1u) << "a slight overlap opened a second voice";
    EXPECT_EQ(Note(0).sortedEnd, 1.0f) << "the earlier note was not shortened to the next note's start";
}

TEST_F(OverlapVoicingTest, EmptySetsAndPartsLeftOut) {
    MakeTrack({{0, 1, 60}});
    NotesByStart empty;
    EXPECT_EQ(OverlapVoicing(empty, empty.begin(), empty.end(), TranscribeOptions{}, TimeSig(4, 4)), 0u)
        << "an empty set used voices";
    ResetTable();
    MakeTrack({{0, 1, 60}, {0.5f, 1.5f, 64}});
    Note(1).notationCountA = kNotationNone;
    NotesByStart set = {0, 1};
    EXPECT_EQ(OverlapVoicing(set, set.begin(), set.end(), TranscribeOptions{}, TimeSig(4, 4)), 1u);
    EXPECT_EQ(Note(1).voice, kVoiceFree) << "a note left out of the score was voiced";
}

}  // namespace
