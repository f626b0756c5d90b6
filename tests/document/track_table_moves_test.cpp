// The track table: adding, inserting, reusing and removing tracks moves each record with its mark, its
// notes and its temporary files, keeps the audio track bytes pointing at the same audio, and refuses
// positions past the end and a full table with their messages.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/shown_messages.h"
#include "document/notes/note_list.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_temp_files.h"
#include "platform/folders.h"
#include "track_fixture.h"

namespace {

// The shared-folder path of a track's temporary file, as UTF-8.
std::string TempFilePath(uint32_t track, const char16_t* extension, uint32_t n) {
    char16_t path[kFolderPathCapacity];
    GetSharedFolderPath(path, DLTrackTempFileName(track, extension, n).text);
    std::string narrow;
    for (const char16_t* unit = path; *unit != 0; ++unit) narrow.push_back(static_cast<char>(*unit));
    return narrow;
}

// The contents of a temporary file, or "-" when it does not exist.
std::string ReadTempFile(uint32_t track, const char16_t* extension, uint32_t n) {
    // A file that exists but is empty gives an empty string, which keeps it distinct from the "-"
    // of a missing one.
    std::ifstream file(TempFilePath(track, extension, n), std::ios::binary);
    if (!file) return "-";
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream is a temporary, so the file is closed, and its text written out, by the end of the
// statement; a move or read that follows finds it complete. Earlier contents are replaced.
void WriteTempFile(uint32_t track, const char16_t* extension, uint32_t n, const std::string& text) {
    std::ofstream(TempFilePath(track, extension, n), std::ios::binary) << text;
}

// Each original track i owns "fw" files 0, 1, 2 and an "ssk" file whose contents name track i; track
// 1 has no "fw2" file, so a missing file is seen to move as nothing.
void WriteOwnedFiles(uint32_t tracks) {
    for (uint32_t i = 0; i < tracks; ++i) {
        // The index goes into the text because the file name changes when a track moves, while the
        // contents still tell where the file came from.
        const std::string id = std::to_string(i);
        WriteTempFile(i, u"fw", 0, "fw0-" + id);
        WriteTempFile(i, u"fw", 1, "fw1-" + id);
        if (i != 1) WriteTempFile(i, u"fw", 2, "fw2-" + id);
        WriteTempFile(i, u"ssk", 0, "ssk-" + id);
    }
}

// Which original track's files each slot holds now (-1: none), checked file by file.
void ExpectFileOwners(const std::vector<int>& owners, uint32_t slots) {
    for (uint32_t slot = 0; slot < slots; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Slots beyond the end of the list count as owning nothing, so a caller can pass more
        // slots than owners to catch files left behind.
        const int owner = slot < owners.size() ? owners[slot] : -1;
        const std::string id = std::to_string(owner);
        EXPECT_EQ(ReadTempFile(slot, u"fw", 0), owner < 0 ? "-" : "fw0-" + id) << "a wave file went to the wrong track";
        EXPECT_EQ(ReadTempFile(slot, u"fw", 1), owner < 0 ? "-" : "fw1-" + id) << "a wave file went to the wrong track";
        // Original track 1 never had this file. Wherever that track ends up, the slot must lack it
        // too, even if the slot's former track had one.
        EXPECT_EQ(ReadTempFile(slot, u"fw", 2), owner < 0 || owner == 1 ? "-" : "fw2-" + id)
            << "a wave file went to the wrong track";
        EXPECT_EQ(ReadTempFile(slot, u"ssk", 0), owner < 0 ? "-" : "ssk-" + id) << "a sketch file went to the wrong track";
    }
}

// Deletes every temporary file of the first slots, so rows start from a clean shared folder.
void DeleteAllTempFiles(uint32_t slots) {
    // Works on slot numbers rather than on tracks, so it also clears files of slots the table no
    // longer counts.
    for (uint32_t slot = 0; slot < slots; ++slot) DLDeleteTrackTempFiles(slot);
}

}  // namespace

class TrackTableMoves : public TrackTableFixture {};

// Each original track is given a recognisable name, mark, note count and set of files. After one
// change to the table, every slot is compared with the original it should now hold, which shows
// whether all the parts moved together.
TEST_F(TrackTableMoves, InsertAndRemoveCarryMarksNotesAudioBytesAndFiles) {
    enum class Action { Insert, RemoveCompact, RemoveLeaveFree, Append };
    struct Row {
        const char* name;
        Action action;
        uint32_t position;
        std::vector<uint16_t> audioBefore;  // one per original track; kNoAudioTrack = none
        uint32_t countAfter;
        std::vector<uint16_t> audioAfter;
        // The rows also use -2, for a slot that was freed but is still counted; the checks below
        // treat it differently from the new track's -1.
        std::vector<int> owners;           // original track held by each slot (-1: the new track or none)
    };
    constexpr uint16_t kNone = kNoAudioTrack;
    // Audio numbers follow the audio, not the slot. Inserting at 2 raises each number from 2 up by
    // one, so 2, 3, 2 become 3, 4, 3, and the new track gets 2, its own index. Closing the gap at
    // 2 turns a reference to 2 into kNoAudioTrack and lowers 3 to 2 and 5 to 4. Leaving the slot
    // free renumbers nothing: track 1 still says 2, and only the freed slot's own number becomes
    // kNoAudioTrack. kNoAudioTrack itself is never shifted.
    const Row kRows[] = {
        {"insert at 2 of 5", Action::Insert, 2, {0, kNone, 2, 3, 2}, 6, {0, kNone, 2, 3, 4, 3}, {0, 1, -1, 2, 3, 4}},
        {"remove 2 of 6, closing the gap", Action::RemoveCompact, 2, {0, 2, 2, 3, 5, kNone}, 5, {0, kNone, 2, 4, kNone},
         {0, 1, 3, 4, 5}},
        {"remove 2 of 6, leaving the slot free", Action::RemoveLeaveFree, 2, {0, 2, 2, 3, 5, kNone}, 6,
         {0, 2, kNone, 3, 5, kNone}, {0, 1, -2, 3, 4, 5}},
        {"append at 5 of 5", Action::Append, 5, {0, 1, 2, 3, 4}, 6, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, -1}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // ResetTable keeps temporary files on disk, so those of the previous row have to be
        // deleted separately.
        DeleteAllTempFiles(8);
        const uint32_t tracks = static_cast<uint32_t>(row.audioBefore.size());
        for (uint32_t i = 0; i < tracks; ++i) {
            FixtureTrack table;
            // Track i gets i + 1 notes, so the count alone identifies the track, and even track 0
            // has a note array to lose. The notes need no bodies for this.
            table.notes.resize(i + 1, FixtureNote{.hasBody = false});
            ASSERT_EQ(AddTrack(table), static_cast<int32_t>(i)) << "a fixture track was not appended";
            DLTracks[i].name[0] = static_cast<char16_t>(u'A' + i);
            DLTracks[i].name[1] = 0;
            // Set after AddTrack, since adding a track writes this field itself.
            DLTracks[i].audioTrack = row.audioBefore[i];
            // Starting at 10 keeps every original mark apart from the 0 expected on a new track.
            DLTrackMarks[i] = static_cast<uint8_t>(10 + i);
        }
        // Written once all the tracks exist, so only the action under test can move or delete
        // these files.
        WriteOwnedFiles(tracks);

        // Insert and Append differ only in the kAddTrackInsert and kAddTrackInPlace argument. For
        // removal, a second argument of 1 closes the gap and 0 leaves the slot free.
        switch (row.action) {
            case Action::Insert:
                EXPECT_EQ(DLAddTrack(row.position, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackDeleteTempFiles,
                                     kAddTrackInsert, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays),
                          static_cast<int32_t>(row.position))
                    << "the insert was refused";
                break;
            case Action::Append:
                EXPECT_EQ(DLAddTrack(row.position, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackDeleteTempFiles,
                                     kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays),
                          static_cast<int32_t>(row.position))
                    << "the append was refused";
                break;
            case Action::RemoveCompact:
                DLRemoveTrack(row.position, 1);
                break;
            case Action::RemoveLeaveFree:
                DLRemoveTrack(row.position, 0);
                break;
        }

        // Has to stop the test on failure, because the loop below uses this count to index the
        // table and the expected lists.
        ASSERT_EQ(DLNumTracks, row.countAfter) << "the track count is wrong";
        for (uint32_t slot = 0; slot < row.countAfter; ++slot) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            // Zero or more is a moved original, -1 the new track and -2 a freed slot.
            const int owner = row.owners[slot];
            EXPECT_EQ(DLTracks[slot].audioTrack, row.audioAfter[slot]) << "an audio track byte names the wrong audio";
            if (owner >= 0) {
                EXPECT_EQ(DLTrackMarks[slot], 10 + owner) << "a mark did not move with its track";
                EXPECT_EQ(DLTracks[slot].name[0], u'A' + owner) << "a record did not move whole";
                // Owner 3, for example, must arrive with 4 notes whichever slot it is in now.
                EXPECT_EQ(DLTracks[slot].noteLists[0].count, static_cast<uint32_t>(owner) + 1)
                    << "a track's notes did not move with it";
                EXPECT_TRUE(DLTracks[slot].flags & kTrackSlotInUse) << "a moved track lost its in-use bit";
            } else if (owner == -1) {
                EXPECT_EQ(DLTrackMarks[slot], 0) << "the new track inherited a mark";
                EXPECT_EQ(DLTracks[slot].flags, 0xC0) << "the new track's flags are not cleared";
                EXPECT_EQ(DLTracks[slot].noteLists[0].count, 0u) << "the new track has notes";
                // After an insert, this slot held the record that now sits one slot higher. A
                // pointer left behind would have two tracks sharing one note array.
                EXPECT_EQ(DLTracks[slot].noteLists[0].notes, nullptr) << "the new track points at another's notes";
                EXPECT_EQ(std::u16string(DLTracks[slot].name), u"Piano") << "the new track lacks the default name";
                EXPECT_EQ(DLTracks[slot].metronomeLayer.id, kMetronomeLayerId) << "no metronome layer";
            } else {
                // The freed slot still lies below DLNumTracks, so this bit is what tells it from a
                // live track.
                EXPECT_FALSE(DLTracks[slot].flags & kTrackSlotInUse) << "a freed slot still counts as in use";
                EXPECT_EQ(DLTracks[slot].noteLists[0].notes, nullptr) << "a freed slot kept its notes";
            }
        }
        // For files, a freed slot and a new track are alike: neither may own any, so -2 becomes
        // -1.
        std::vector<int> fileOwners = row.owners;
        for (int& owner : fileOwners) owner = owner < 0 ? -1 : owner;
        // Seven slots is one more than the largest count here. After closing the gap, slots 5 and
        // 6 must be empty, which shows that the last track's files were moved and not copied.
        ExpectFileOwners(fileOwners, 7);
    }
    // TearDown empties the table but keeps files, so the last row's files are deleted here.
    DeleteAllTempFiles(8);
}

// Covers two ways of adding over an existing index: into a slot freed earlier, with fresh arrays,
// and over a track still in use, with its arrays kept.
TEST_F(TrackTableMoves, ReusedSlotKeepsItsCountAndOptionallyItsNoteArray) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(FixtureTrack{.notes = {FixtureNote{.hasBody = false}}}), i);

    // With 0 the slot stays counted, so position 1 is still below the track count of 3 and the add
    // fills it instead of appending.
    DLRemoveTrack(1, 0);
    ASSERT_EQ(DLAddTrack(1, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                         kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), 1) << "a free slot was not reused";
    EXPECT_EQ(DLNumTracks, 3u) << "reusing a slot changed the track count";
    EXPECT_EQ(DLTracks[1].flags, 0xC0) << "the reused slot is not in use";
    EXPECT_EQ(DLTracks[1].audioTrack, 1) << "the reused slot does not name its own audio";

    // Taken before the add, which resets the record, so there is something to compare the kept
    // array with.
    DLNote* notes = DLTracks[2].noteLists[0].notes;
    const uint32_t capacity = DLTracks[2].noteLists[0].capacity;
    // Nonzero values are planted here and in the next line so that the checks can tell a cleared
    // field from one that was zero all along.
    DLTracks[2].noteLists[0].listWord = 77;
    DLTracks[2].chordDiagramMode = 3;  // the old track's capo
    // Track 2 was not removed first. Adding in place resets its record, while kAddTrackKeepArrays
    // lets the allocated notes and their capacity be used again with a count of 0.
    ASSERT_EQ(DLAddTrack(2, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                         kAddTrackNoFlags, kAddTrackUnused, kAddTrackKeepArrays), 2);
    EXPECT_EQ(DLTracks[2].noteLists[0].notes, notes) << "keep arrays dropped the note array";
    EXPECT_EQ(DLTracks[2].noteLists[0].capacity, capacity) << "keep arrays dropped the capacity";
    EXPECT_EQ(DLTracks[2].noteLists[0].count, 0u) << "a reused track still counts its old notes";
    EXPECT_EQ(DLTracks[2].noteLists[0].listWord, 0u) << "the list word was not cleared";
    EXPECT_EQ(DLTracks[2].chordDiagramMode, 0) << "a reused track kept the old track's chord-diagram capo";
}

TEST_F(TrackTableMoves, FlagsOfAddKeepAudioTrackLeaveEveryAudioByte) {
    for (int i = 0; i < 3; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
    // Without kAddTrackKeepAudioTrack, inserting at 1 would raise this number to 2. The record
    // itself moves to slot 3, where it is checked.
    DLTracks[2].audioTrack = 1;
    // The record at 1 moves up to slot 2, yet slot 1 must still show 200 afterwards, where a
    // normal insert would write 1.
    DLTracks[1].audioTrack = 200;  // the byte the slot at 1 held before
    ASSERT_EQ(DLAddTrack(1, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInsert,
                         kAddTrackKeepAudioTrack, kAddTrackUnused, kAddTrackFreshArrays), 1);
    EXPECT_EQ(DLTracks[3].audioTrack, 1) << "an audio byte moved although the caller keeps them";
    EXPECT_EQ(DLTracks[1].audioTrack, 200) << "the new track's audio byte was set although the caller keeps it";
}

TEST_F(TrackTableMoves, RefusesPositionsPastTheEndBeforeAFullTable) {
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                             kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), i);
    }
    ClearShownMessages();
    // With five tracks, position 5 would append; 6 is the first one that leaves a hole.
    EXPECT_EQ(DLAddTrack(6, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                         kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), -1)
        << "a position past the end was accepted";
    EXPECT_EQ(LastShownMessage(), u"DLAddTrack() - Track position past end");
    EXPECT_EQ(DLNumTracks, 5u) << "a refused add changed the table";

    while (DLNumTracks < kMaxTracks) {
        // Read before the call because a successful add raises DLNumTracks, and the order in which
        // the macro's arguments are evaluated is not fixed.
        const int32_t position = static_cast<int32_t>(DLNumTracks);
        ASSERT_EQ(DLAddTrack(DLNumTracks, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles,
                             kAddTrackInPlace, kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), position)
            << "the table filled up before 768 tracks";
    }
    EXPECT_EQ(DLTracks[767].flags & kTrackSlotInUse, kTrackSlotInUse) << "the 768th track is not in use";
    // 767 does not fit in eight bits, so this would fail if the number were cut to a byte.
    EXPECT_EQ(DLTracks[767].audioTrack, 767) << "a track past 254 does not own its audio";
    ClearShownMessages();
    // Position 768 equals the track count, so it passes the position test and only the full table
    // can refuse it.
    EXPECT_EQ(DLAddTrack(768, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                         kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), -1)
        << "a 769th track was accepted";
    EXPECT_EQ(LastShownMessage(), u"DLAddTrack() - Too many tracks");
    // 769 breaks both rules at once, so the message shows which test comes first.
    EXPECT_EQ(DLAddTrack(769, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                         kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), -1);
    EXPECT_EQ(LastShownMessage(), u"DLAddTrack() - Track position past end") << "the position is tested first";
    EXPECT_EQ(DLNumTracks, kMaxTracks) << "a refused add changed the table";

    // The call's result is not looked at, so the refusal shows only in the message and the
    // unchanged count. The last message before it was a different one, which means this one must
    // be new.
    DLRemoveTrack(768, 1);
    EXPECT_EQ(LastShownMessage(), u"DLRemoveTrack() - Track does not exist");
    EXPECT_EQ(DLNumTracks, kMaxTracks) << "removing a missing track changed the table";
}

// Runs the removal twice over the same files: a first argument of 1 must leave them on disk, 0
// must delete them.
TEST_F(TrackTableMoves, RemovingAllTracksDeletesFilesOnlyWhenNothingIsKept) {
    for (int i = 0; i < 2; ++i) ASSERT_EQ(AddTrack(FixtureTrack{}), i);
    DLTrackMarks[1] = 5;
    WriteOwnedFiles(2);
    DLRemoveAllTracks(1, 0);
    EXPECT_EQ(DLNumTracks, 0u);
    EXPECT_EQ(DLTrackMarks[1], 0) << "a mark survived removing every track";
    ExpectFileOwners({0, 1}, 2);

    // The files from the first round are still there, and kAddTrackKeepTempFiles stops the new
    // tracks from deleting them. The next removal is therefore what makes them disappear.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(DLAddTrack(i, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                             kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), i);
    }
    DLRemoveAllTracks(0, 0);
    // An empty owner list makes both slots expect no files.
    ExpectFileOwners({}, 2);
}

// Needs no fixture, as the name is built from the arguments alone.
TEST(TrackTempFileNames, FollowTheIndexExtensionAndNumber) {
    struct Row { uint32_t track; const char16_t* extension; uint32_t n; const char16_t* expected; };
    // The index is written as at least four lower-case hex digits: 65262 is feee. Above 65535 it
    // is held at ffff rather than wrapped, since 70000 would otherwise give 1170. The number is
    // decimal and left out when it is 0, so 12 gives fw12 and 0 gives plain fw.
    const Row kRows[] = {
        {3, u"fw", 0, u"0003.fw"},    {3, u"fw", 1, u"0003.fw1"},     {3, u"fw", 2, u"0003.fw2"},
        {3, u"ssk", 0, u"0003.ssk"},  {0xABC, u"sk", 0, u"0abc.sk"},  {65262, u"fw", 0, u"feee.fw"},
        {65535, u"fw", 0, u"ffff.fw"}, {70000, u"fw", 12, u"ffff.fw12"},
    };
    for (const Row& row : kRows) {
        const std::u16string expected(row.expected);
        SCOPED_TRACE(std::string(expected.begin(), expected.end()));
        EXPECT_EQ(std::u16string(DLTrackTempFileName(row.track, row.extension, row.n).text), expected)
            << "wrong temporary file name";
    }
}
