// Note and rest values that notation elements store into a note record survive a project save and
// open with every field the file keeps: code, dots, bar, link, the further word, the tuplet counts,
// bracket position and unit, and the last byte.
#include <cstring>

#include "notation/score/note_element.h"
#include "notation/score/note_position.h"
#include "notation/score/rest_element.h"
#include "notation/score/rhythm_node.h"
#include "notation/score/rhythm_splitter.h"
#include "storage/project_file_fixture.h"

// Storing elements goes through the shared rhythm splitter, which is released after the test so
// that its time signature does not reach the next one.
class StoredNoteValues : public ProjectFileFixture {
protected:
    void TearDown() override {
        RhythmSplitter::Release();
        ProjectFileFixture::TearDown();
    }
};

TEST_F(StoredNoteValues, SurviveAProjectSaveAndOpen) {
    const int32_t source = AddTrackWithNotes(2, 2);
    ASSERT_GE(source, 0);
    // The elements name a bar and a note but no track, so the values go to the track that is
    // current when they are stored.
    DLCurrentTrack = source;
    RhythmSplitter::Instance().SetTimeSig(TimeSig(4, 4));

    // A triplet eighth opening its bracket, then a plain note of five sixteenths in bar 1.
    const RhythmNode triplet(0, TupletRatio{2, 3}, UnitSpan(0, 4), NodeTimes{0.0, 0.5}, {4, 6});
    const INote tupletNote(NotePosition(0.0, 1, {0, 0}, UnitSpan(0, 2), triplet, 0),
                           NotePosition(0.1, 0, {0, 0}, UnitSpan(0, 2), triplet, 0));
    const RhythmNode bar1(1);
    INote plain(NotePosition(0.0, 1, {1, 0}, UnitSpan(0, 0), bar1, 0),
                NotePosition(0.0, 0, {1, 0}, UnitSpan(5, 0), bar1, 0));
    plain.LinkEnd(1);
    // Stored values are appended to the note, so the order of these calls fixes the indexes
    // checked below: the triplet eighth is value 0. Five sixteenths cannot be written as one value
    // and take two, the values 1 and 2, which makes three in all. The rest goes to note 1 and into
    // its separate notationB list.
    ASSERT_TRUE(INote(tupletNote).StoreInNote({0, 5}));
    ASSERT_TRUE(plain.StoreInNote({0, 5}));
    ASSERT_TRUE(IRest(UnitSpan(0, 16), {1, 1}, 1, 0.0f).StoreInNote({0, 0}));
    DLNote& note = DLTracks[source].noteLists[0].notes[0];
    ASSERT_EQ(note.notationCountA, 3u);
    EXPECT_EQ(note.notationA[0].tupletDen, 3) << "the fixture should hold a tuplet value";
    EXPECT_EQ(note.notationA[0].tupletUnit, 4u);
    // A nonzero byte is set by hand in the last value, so that a save or read which drops the byte
    // cannot pass by leaving it at 0.
    note.notationA[2].lastByte = 0x5A;

    const std::string path = RecordFilePath("stored_note_values.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, source, true, 0), 1)
        << "the track could not be saved";
    FILE* file = OpenFile(Wide(path).c_str(), kFileModeRead, false, 64);
    ASSERT_NE(file, nullptr);
    // The project is read while the source track is still in the table. The saved track is placed
    // as a further one, whose index comes back in firstTrack, so the two can be compared in
    // memory.
    const ProjectReadResult read = ReadProjectLayout(file, ProjectReadRequest{false, false, true, true, nullptr, nullptr});
    CloseFile(file);
    ASSERT_EQ(read.status, kProjectReadDone) << "the saved project was refused";
    ASSERT_EQ(read.tracksPlaced, 1u);
    const DLNote* notes = DLTracks[read.firstTrack].noteLists[0].notes;
    ASSERT_EQ(notes[0].notationCountA, 3u) << "stored note values were lost";
    for (uint32_t k = 0; k < 3; ++k) {
        // Comparing the raw bytes covers the whole record, so a field added to NoteValue later is
        // checked here too once it is given a value.
        EXPECT_EQ(std::memcmp(&notes[0].notationA[k], &note.notationA[k], sizeof(NoteValue)), 0)
            << "note value " << k << " changed in the file";
    }
    EXPECT_EQ(notes[0].notationA[1].furtherWord, 2u) << "the further word of a note value was lost";
    ASSERT_EQ(notes[1].notationCountB, 1u) << "the whole-bar rest was lost";
    EXPECT_EQ(std::memcmp(&notes[1].notationB[0], &DLTracks[source].noteLists[0].notes[1].notationB[0],
                          sizeof(NoteValue)),
              0)
        << "the whole-bar rest changed in the file";
    EXPECT_EQ(notes[1].notationB[0].link, 1u);
}
