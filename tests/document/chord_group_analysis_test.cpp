// The harmony analysis over fixture tracks of chords and melodies: which notes make a candidate (long
// enough, overlapping enough, alike in volume, not left out), a larger candidate taking the place of a
// smaller one, a clashing member dropped, degrees in a fixed key scored against the key's own chords,
// progressions marked, and phrases split at jumps and gaps. The key detector is a fixture that answers a
// fixed key.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "document/notes/chord_group_passes.h"
#include "document/selection/edit_lock.h"
#include "document/notes/note_chord_groups.h"
#include "document/notes/note_phrases.h"
#include "document/notes/note_record.h"
#include "document/timing/scale_change.h"
#include "support/scoped_hook.h"
#include "note_set_fixture.h"

namespace {

// Both values are what FixedKey answers, and they are shared by all tests here. A test that wants
// another key changes them before AnalyseHarmony runs, and SetUp puts C major back so that the
// change does not reach the next test.
uint8_t fixtureTonic = 0;
uint8_t fixtureMajor = 1;

// Answers the same key whatever the masks hold. It writes two mask entries, so the caller's array
// must have room for both, while tonic and major may be null.
int32_t FixedKey(uint16_t* masks, int32_t, uint8_t* tonic, uint8_t* major, float, float) {
    masks[0] = masks[1] = 0;
    if (tonic != nullptr) *tonic = fixtureTonic;
    if (major != nullptr) *major = fixtureMajor;
    return 0;
}

// The hooks start zeroed, so those not named here stay empty. beginTrackEdit takes the real edit
// lock and endTrackEdit gives it back, so the two must be called in pairs or the lock stays held.
ScaleChangeHooks FixtureKeyHooks() {
    ScaleChangeHooks hooks = {};
    hooks.detectKey = FixedKey;
    hooks.beginTrackEdit = [](const char*) {
        EditLock();
        return true;
    };
    hooks.endTrackEdit = EditUnlock;
    return hooks;
}

// One fixture note: its span, MIDI pitch, volume and flags.
struct Played {
    float start;
    float end;
    float pitch;
    uint32_t volume = 1000;
    uint32_t flags = 0;
};

// A test lists its notes as Played values, MakeTrack turns them into a track, and AnalyseHarmony
// fills the global NoteChordGroupTable and NotePhraseTable that the test then reads. Note indexes
// in the results are positions in the Played list.
class ChordGroupAnalysis : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        fixtureTonic = 0;
        fixtureMajor = 1;
    }
    // The two tables are global and hold note indexes of this test's track, so they are emptied
    // before the base fixture takes the tracks away.
    void TearDown() override {
        NoteChordGroupTable.clear();
        NotePhraseTable.clear();
        NoteSetFixture::TearDown();
    }
    // Resets the track table first, so one test can call it several times and each call starts
    // from a single track. The spans go in when the track is added; pitch, volume and flags are
    // written afterwards, matched by index.
    void MakeTrack(const std::vector<Played>& notes) {
        ResetTable();
        FixtureTrack table;
        for (const Played& n : notes) table.notes.push_back(FixtureNote{n.start, n.end});
        track_ = AddTrack(table, true);
        for (uint32_t i = 0; i < notes.size(); ++i) {
            DLNote& note = NoteAt(track_, i);
            note.part.pitch = notes[i].pitch;
            // Equal temperament around A at 440 Hz: pitch 69 gives 440, pitch 81 gives 880 and
            // pitch 60 about 261.6. Pitch and frequency are set together so that they agree.
            note.part.frequency = 440.0f * std::pow(2.0f, (notes[i].pitch - 69.0f) / 12.0f);
            note.part.volume = notes[i].volume;
            note.flags = notes[i].flags;
        }
    }
    // The three notes of a triad on root (MIDI) over [start, start + 1).
    static void Triad(std::vector<Played>* notes, float start, float root, bool minor = false) {
        // The notes are appended, so calls build up a sequence in which the triad of the n-th
        // call, counted from 0, holds notes 3n to 3n + 2.
        notes->push_back({start, start + 1.0f, root});
        notes->push_back({start, start + 1.0f, root + (minor ? 3.0f : 4.0f)});
        notes->push_back({start, start + 1.0f, root + 7.0f});
    }
    // Only the first memberCount entries of the fixed array belong to the group, so only those are
    // copied for the comparison.
    static std::vector<uint32_t> Members(const NoteChordGroup& group) {
        return std::vector<uint32_t>(group.members, group.members + group.memberCount);
    }
    int32_t track_ = -1;
    // As a member it is set up when the fixture is constructed, before SetUp, so the fixed key is
    // in place for every analysis a test starts.
    ScopedHook<ScaleChangeHooks> key_{SetScaleChangeHooks, FixtureKeyHooks()};
};

TEST_F(ChordGroupAnalysis, NotesSoundingTogetherMakeOneIdentifiedCandidate) {
    std::vector<Played> notes;
    Triad(&notes, 0.0f, 64.0f, true);  // E minor: E G B
    MakeTrack(notes);
    AnalyseHarmony();
    ASSERT_EQ(NoteChordGroupTable.size(), 1u) << "three notes held together are one chord, whatever the cut";
    const NoteChordGroup& chord = NoteChordGroupTable[0];
    EXPECT_EQ(Members(chord), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(chord.kind, kChordMinor);
    EXPECT_EQ(chord.inversion, 0);
    // The root is a pitch class, not a MIDI pitch: 64 mod 12 is 4.
    EXPECT_EQ(chord.root, 4);
    EXPECT_FLOAT_EQ(chord.start, 0.0f);
    EXPECT_FLOAT_EQ(chord.end, 1.0f);
}

// C and G alone are two pitch classes, too few for a chord, so the outcome rests on the third
// note. Each case spoils it in one way: 0.9 to 1.9 s shares only 0.1 s with the others, and pitch
// 72 is C again, since 72 mod 12 is 0.
TEST_F(ChordGroupAnalysis, NotesThatDoNotBelongMakeNoCandidate) {
    struct Case {
        const char* what;
        Played third;  // joins C and G (both over 0..1 s) to make a triad when it belongs
    };
    const Case cases[] = {
        {"a third left out of chord grouping", {0.0f, 1.0f, 64.0f, 1000, kNoteNoChordGroup}},
        {"a third ten times louder", {0.0f, 1.0f, 64.0f, 10000}},
        {"a third that only touches the end", {0.9f, 1.9f, 64.0f}},
        {"a second pitch class twice", {0.0f, 1.0f, 72.0f}},
    };
    for (const Case& c : cases) {
        MakeTrack({{0.0f, 1.0f, 60.0f}, {0.0f, 1.0f, 67.0f}, c.third});
        AnalyseHarmony();
        EXPECT_TRUE(NoteChordGroupTable.empty()) << c.what << " made a chord";
    }
    // Too short to start a candidate, but long enough to join one.
    MakeTrack({{0.0f, 0.15f, 60.0f}, {0.0f, 0.15f, 64.0f}, {0.0f, 0.15f, 67.0f}});
    AnalyseHarmony();
    EXPECT_TRUE(NoteChordGroupTable.empty()) << "notes under 0.2 s started a chord";
    // One note is below the 0.2 s needed to start a candidate and two are exactly at it, so this
    // also checks that the limit itself counts as long enough.
    MakeTrack({{0.0f, 0.16f, 60.0f}, {0.0f, 0.2f, 64.0f}, {0.0f, 0.2f, 67.0f}});
    AnalyseHarmony();
    ASSERT_EQ(NoteChordGroupTable.size(), 1u) << "a short note should join a chord the others start";
    EXPECT_EQ(NoteChordGroupTable[0].memberCount, 3);
}

TEST_F(ChordGroupAnalysis, ALargerCandidateTakesThePlaceOfASmallerOne) {
    std::vector<Played> notes;
    Triad(&notes, 0.0f, 60.0f);
    notes.push_back({0.5f, 1.0f, 72.0f});  // the octave joins the second half only
    MakeTrack(notes);
    AnalyseHarmony();
    ASSERT_EQ(NoteChordGroupTable.size(), 1u) << "the triad and the triad with its octave are one chord";
    EXPECT_EQ(Members(NoteChordGroupTable[0]), (std::vector<uint32_t>{0, 1, 2, 3}));
    // The chord starts where its last member enters: the triad begins at 0 and the octave at 0.5,
    // so all four sound together from 0.5 s.
    EXPECT_FLOAT_EQ(NoteChordGroupTable[0].start, 0.5f);
}

TEST_F(ChordGroupAnalysis, AMemberClashingWithTwoOthersIsDropped) {
    std::vector<Played> notes;
    Triad(&notes, 0.0f, 60.0f);
    // D is two semitones from both 60 and 64 but five from 67. C and E each clash with D alone, so
    // D is the one member with two clashes.
    notes.push_back({0.0f, 1.0f, 62.0f});  // D: a tone from C and from E
    MakeTrack(notes);
    AnalyseHarmony();
    ASSERT_EQ(NoteChordGroupTable.size(), 1u);
    const NoteChordGroup& chord = NoteChordGroupTable[0];
    EXPECT_EQ(Members(chord), (std::vector<uint32_t>{0, 1, 2})) << "D should have been dropped";
    EXPECT_NE(chord.resultA & kChordClashTrimmed, 0);
    EXPECT_EQ(chord.kind, kChordMajor) << "what is left is C major";
    // The mask must be that of the remaining notes: bits 0, 4 and 7 give 145, and D's bit 2 is
    // gone.
    EXPECT_EQ(chord.pitchClassMask, (1 << 0) | (1 << 4) | (1 << 7));
}

TEST_F(ChordGroupAnalysis, ChordsOfTheKeyAndTheirDegrees) {
    struct Row {
        // Counted in semitones above the tonic, 0 to 11, with -1 for no chord. In a major key 5 is
        // therefore the fourth step and 9 the sixth.
        int32_t degree;
        uint8_t kind;
        bool major;
        bool fits;
    };
    // The rows show that an added seventh does not stop a chord from fitting, and that a minor key
    // accepts both the major and the minor chord on degree 7.
    const Row rows[] = {
        {0, kChordMajor, true, true},
        {5, kChordMajor | kChordSeventh, true, true},
        {9, kChordMinor, true, true},
        {11, kChordDiminished, true, true},
        {2, kChordMajor, true, false},
        {0, kChordMinor, false, true},
        {7, kChordMajor, false, true},
        {7, kChordMinor, false, true},
        {10, kChordMajor, false, true},
        {4, kChordMajor, false, false},
        {-1, kChordMajor, true, false},
        {0, kChordAugmented, true, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ChordFitsKey(row.degree, row.kind, row.major), row.fits)
            << "degree " << row.degree << " kind " << int(row.kind) << (row.major ? " in major" : " in minor");
    }
    // 7 - 9 is -2, which wraps round the octave to 10. A root of -1 must stay -1 instead of being
    // wrapped into a real degree.
    EXPECT_EQ(ChordDegree(7, 9), 10) << "G is the seventh degree of A";
    EXPECT_EQ(ChordDegree(-1, 9), -1);
}

TEST_F(ChordGroupAnalysis, ACadenceIsMarkedAsAProgression) {
    // In G major: G, E minor, C, D, G is I vi IV V I; then E major, which is not G major's own.
    fixtureTonic = 7;
    std::vector<Played> notes;
    Triad(&notes, 0.0f, 55.0f);
    Triad(&notes, 1.0f, 64.0f, true);
    Triad(&notes, 2.0f, 60.0f);
    Triad(&notes, 3.0f, 62.0f);
    Triad(&notes, 4.0f, 55.0f);
    Triad(&notes, 5.0f, 64.0f);
    MakeTrack(notes);
    AnalyseHarmony();
    ASSERT_EQ(NoteChordGroupTable.size(), 6u);
    // Each degree is the root's pitch class less the tonic 7, wrapped at 12: E is 4 - 7 + 12 = 9,
    // C is 5 and D is 2 - 7 + 12 = 7. Both E chords get 9, so only the kind tells the fitting
    // minor one from the major one.
    const int32_t expected[6] = {0, 9, 5, 7, 0, 9};
    for (size_t g = 0; g < 6; ++g) {
        const NoteChordGroup& chord = NoteChordGroupTable[g];
        // The progression array holds neighbouring chords as well; ownEntry says which entry is
        // the chord itself.
        EXPECT_EQ(chord.progression[chord.ownEntry].degree, expected[g]) << "chord " << g;
        EXPECT_EQ(chord.majorKey, 1);
        EXPECT_EQ((chord.resultB & kChordInProgression) != 0, g < 5) << "chord " << g;
        EXPECT_EQ((chord.resultA & kChordFitsKey) != 0, g < 5) << "chord " << g;
    }
    const NoteChordGroup& second = NoteChordGroupTable[1];
    EXPECT_EQ(second.ownEntry, 1) << "near the start, the entries begin at the first chord";
    EXPECT_EQ(second.progression[5].chordGroup, 5);
    EXPECT_EQ(second.progression[6].degree, -1) << "entries past the last chord are empty";

    // The chords and phrase a note belongs to.
    uint32_t groups[kChordMaxMembers] = {};
    // Triads take three notes each, so notes 6 to 8 are the third triad, which is group 2.
    ASSERT_EQ(ChordGroupsOfNote(7, groups), 1u);
    EXPECT_EQ(groups[0], 2u) << "note 7 is in the C major chord";
}

TEST_F(ChordGroupAnalysis, PhrasesSplitAtJumpsAndGapsAndNeedThreePitchClasses) {
    // The first split is the jump from 65 to 77, twelve semitones; the second is the half second
    // of silence from 3.5 to 4.0. The last note, of 0.05 s, would give the trill its third pitch
    // class if it counted.
    MakeTrack({
        {0.0f, 0.5f, 60.0f}, {0.5f, 1.0f, 62.0f}, {1.0f, 1.5f, 64.0f}, {1.5f, 2.0f, 65.0f},  // a scale
        {2.0f, 2.5f, 77.0f}, {2.5f, 3.0f, 76.0f}, {3.0f, 3.5f, 74.0f},                        // an octave up
        {4.0f, 4.5f, 60.0f}, {4.5f, 5.0f, 62.0f}, {5.0f, 5.5f, 60.0f}, {5.5f, 6.0f, 62.0f},  // after a gap, a trill
        {6.0f, 6.05f, 64.0f},                                                                  // too short to count
    });
    AnalyseHarmony();
    ASSERT_EQ(NotePhraseTable.size(), 2u) << "the trill has two pitch classes only";
    EXPECT_EQ(std::vector<uint32_t>(NotePhraseTable[0].notes, NotePhraseTable[0].notes + NotePhraseTable[0].count),
              (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<uint32_t>(NotePhraseTable[1].notes, NotePhraseTable[1].notes + NotePhraseTable[1].count),
              (std::vector<uint32_t>{4, 5, 6}));
    // The answer is an index into NotePhraseTable, and -1 when the note is in none. Note 8 is the
    // second note of the trill.
    EXPECT_EQ(PhraseOfNote(2), 0);
    EXPECT_EQ(PhraseOfNote(5), 1);
    EXPECT_EQ(PhraseOfNote(8), -1) << "the trill makes no phrase";
}

TEST_F(ChordGroupAnalysis, ANotesChordOrPhraseIsSelected) {
    std::vector<Played> notes;
    Triad(&notes, 0.0f, 48.0f);
    notes.push_back({1.0f, 1.5f, 72.0f});
    notes.push_back({1.5f, 2.0f, 74.0f});
    notes.push_back({2.0f, 2.5f, 76.0f});
    MakeTrack(notes);
    AnalyseHarmony();
    EXPECT_EQ(SelectChordOrPhraseOfNote(1, false), 3u) << "the chord of note 1 has three notes";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 1, 2}));
    // The selection is not cleared between the calls: notes 3 to 5 join 0 to 2, yet the answer is
    // 3, not 6.
    EXPECT_EQ(SelectChordOrPhraseOfNote(4, true), 3u) << "the melody of note 4 has three notes";
    EXPECT_EQ(Entries(NoteSelectionSet), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(SelectChordOrPhraseOfNote(2, true), 0u) << "notes sounding together make no phrase";
}

}  // namespace
