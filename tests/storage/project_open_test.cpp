// Opening project files: layers merged by name and held to 512, header-only reads for a FepList entry,
// the backup offer, the two forms given to the two restores, old layouts' note values, and a file
// damaged in its second track, which must leave no half-read track behind.
#include "storage/project_open_fixture.h"

#include <cstdio>
#include <vector>

#include "document/document_title.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "platform/file_operations.h"
#include "recognition/instrument_definitions.h"
#include "storage/fep_list.h"
#include "storage/project_layer_record.h"

namespace {

// Files of the newest layout, patched to an older version where that only drops a field the body ends
// with (the chord-diagram mode, present from version 119).
constexpr size_t kVersionByteOffset = 19;
constexpr uint8_t kChordModeMarker = 0x5A;

// The top bit marks an id, but 65535 also has that bit and stands for layer 0 on a note, so it is
// ruled out first: 0x80C8 is marked, 200 and 65535 are not.
bool HasIdMark(uint16_t id) { return id != 65535 && (id & 0x8000) != 0; }

}  // namespace

class ProjectOpen : public ProjectOpenFixture {};

// Reset runs between building the source and the target, so only the file carries the source's
// layers over. The merge has to map stored ids by layer name: 200 becomes the id of the target's
// Vocals layer, 201 the id of the Piano layer it adds, and 65535 stays.
TEST_F(ProjectOpen, MergeKeepsOneVocalsLayerAndMovesTheFileNotesToIt) {
    // The file: Vocals (stored id 200) and Piano (201), a note on each and one on layer 0.
    const int32_t source = AddTrackWithNotes(3, 1);
    ASSERT_GE(source, 0);
    AddLayer(source, u"Vocals", 200);
    AddLayer(source, u"Piano", 201);
    SetNoteLayer(source, 0, 200);
    SetNoteLayer(source, 1, 201);
    SetNoteLayer(source, 2, 65535);
    const std::string path = Save(source, "merge_source.fep");
    Reset();

    const int32_t target = AddTrackWithNotes(1, 1);
    ASSERT_GE(target, 0);
    const uint16_t vocals = DLRegisterInstrumentType(u"Vocals", RGBColor{}, 6, 0, -1, 65535, 0);
    ASSERT_NE(vocals, 65535) << "the Vocals type could not be registered";
    AddLayer(target, u"Vocals", vocals);
    SetNoteLayer(target, 0, vocals);
    DLCurrentTrack = target;

    ASSERT_EQ(DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, false, -1, target, 0, 1, 0, 0), target)
        << "merging a one-track file into the current track failed";
    const DLTrack& merged = DLTracks[target];
    // One own note plus three from the file. The own note keeps index 0, so the file's notes 0, 1
    // and 2 are looked up at 1, 2 and 3 below; another append order would break those indices.
    ASSERT_EQ(merged.noteLists[0].count, 4u) << "the file's notes were not added after the track's own";
    ASSERT_EQ(merged.layerCount, 2u) << "Vocals was doubled or Piano was not added";
    EXPECT_EQ(WideToUtf8(merged.tables->layers[0].name), "Vocals");
    EXPECT_EQ(merged.tables->layers[0].id, vocals) << "the track's own Vocals layer changed its id";
    EXPECT_EQ(WideToUtf8(merged.tables->layers[1].name), "Piano");
    EXPECT_EQ(NoteLayer(target, 0), vocals) << "the track's own Vocals note moved";
    EXPECT_EQ(NoteLayer(target, 1), vocals) << "the file's Vocals note did not join the track's Vocals layer";
    EXPECT_EQ(NoteLayer(target, 2), merged.tables->layers[1].id) << "the file's Piano note is not on the Piano layer";
    EXPECT_EQ(NoteLayer(target, 3), 65535) << "a note on layer 0 was moved off it by the id rewrite";
    for (uint32_t j = 0; j < 4; ++j) EXPECT_FALSE(HasIdMark(NoteLayer(target, j))) << "note " << j << " kept a mark";
}

// The layer section of a saved one-layer file is swapped for one with 600 records. The 88 records
// beyond the limit still have to be read past, because the note comes after them: the final check
// on the note count fails if the reader stops after 512.
TEST_F(ProjectOpen, FileWith600LayersKeepsTheFirst512) {
    const int32_t source = AddTrackWithNotes(1, 1);
    ASSERT_GE(source, 0);
    AddLayer(source, u"Many0000", 300);
    std::vector<uint8_t> bytes = RecordFileBytes(Save(source, "many_layers.fep"));
    Reset();

    // One stored layer record per name, written by the layer writer, in place of the single one.
    auto layerRecord = [](const std::u16string& name, uint16_t id) {
        DLLayer layer = {};
        layer.id = id;
        layer.size = 6;
        WideCopy(layer.name, kLayerNameUnits, name.c_str());
        return WriteRecordFile("one_layer.bin", 0, [&](FILE* file) { WriteProjectLayer(file, &layer); });
    };
    // The needle starts with the 16-bit layer count, 1 with its low byte first, and goes on with
    // the record. With the count in the match, erasing the needle removes the old count too, and
    // the 600 written below takes its place.
    std::vector<uint8_t> single = {1, 0};
    const std::vector<uint8_t> first = layerRecord(u"Many0000", 300);
    single.insert(single.end(), first.begin(), first.end());
    const size_t at = Find(bytes, single);
    ASSERT_LT(at, bytes.size()) << "the layer section of the saved file was not found";
    ByteBuilder many;
    many.U16(600);
    for (int i = 0; i < 600; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Many%04d", i);
        many.Append(layerRecord(Wide(name), 65535));
    }
    // The erase invalidates this iterator, so the insert works out a new one from begin() and the
    // index.
    const auto where = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    bytes.erase(where, where + static_cast<std::ptrdiff_t>(single.size()));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), many.bytes.begin(), many.bytes.end());
    const std::string path = RecordFilePath("many_layers_600.fep");
    WriteBytes(path, bytes);

    const int32_t track = OpenAsNewDocument(path);
    ASSERT_GE(track, 0) << "a file with 600 layers was refused";
    ASSERT_EQ(DLTracks[track].layerCount, 512u) << "more or fewer than 512 layers were kept";
    // Names count from 0, so the last one kept is Many0511. Checking both ends also catches a
    // reader that keeps the last 512, which would start at Many0088.
    EXPECT_EQ(WideToUtf8(DLTracks[track].tables->layers[0].name), "Many0000");
    EXPECT_EQ(WideToUtf8(DLTracks[track].tables->layers[511].name), "Many0511") << "not the first 512 layers were kept";
    EXPECT_EQ(DLTracks[track].noteLists[0].count, 1u) << "the note after 600 layers was lost";
}

// The ninth argument of the open is the index of a FepList entry, here 0, and makes it read
// headers alone. Header 0 goes to the entry and header 1 to its first FepCut; with only one FepCut
// in the entry, header 2 has nowhere to go and must be dropped.
TEST_F(ProjectOpen, HeaderOnlyReadFillsTheEntryAndItsOneCut) {
    const char16_t* names[] = {u"Main", u"CutA", u"CutB"};
    for (const char16_t* name : names) {
        const int32_t track = AddTrackWithNotes(2, 1);
        ASSERT_GE(track, 0);
        WideCopy(DLTracks[track].name, kTrackNameUnits, name);
    }
    const std::string path = Save(-1, "three_headers.fep");
    FepListCount = 1;
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(0));
    FepListEntry& entry = FepListEntries[0];
    entry.cuts = static_cast<FepCutEntry*>(calloc(1, sizeof(FepCutEntry)));
    entry.cutCount = 1;
    FepCutEntryInit(&entry.cuts[0], 0);
    // A name that no header carries, so a FepCut left untouched cannot pass for a filled one.
    WideCopy(entry.cuts[0].name, kFepCutNameCapacity, u"old");
    const uint32_t tracksBefore = DLNumTracks;

    EXPECT_EQ(DLOpenProject(Wide(path).c_str(), -1, false, false, false, 0, 0, false, 0, -1, 0, 0, 0, 0), 0)
        << "a header-only read did not answer 0";
    EXPECT_EQ(WideToUtf8(entry.name), "Main") << "header 0 did not name the Fep";
    EXPECT_EQ(WideToUtf8(entry.cuts[0].name), "CutA") << "header 1 did not reach the FepCut";
    EXPECT_EQ(entry.cutCount, 1) << "header 2 made a FepCut";
    EXPECT_EQ(DLNumTracks, tracksBefore) << "a header-only read placed tracks";
    EXPECT_EQ(ShownMessageCount(), 0u) << "a header-only read showed a message";
}

// The backup is looked for under the project's path with .fep_backup added. Three notes in the
// project and five in the backup show which file was opened. A good open removes the backup even
// when it was declined, so each row writes both files again.
TEST_F(ProjectOpen, BackupOfferOpensTheChosenFileAndRemovesTheBackup) {
    struct Row {
        const char* name;
        int32_t answer;
        uint32_t expectedNotes;
    };
    const Row rows[] = {{"backup taken", kAnswerYes, 5}, {"backup declined", kAnswerNo, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        const std::string path = Save(AddTrackWithNotes(3, 1), "offered.fep");
        Reset();
        const std::string backup = Save(AddTrackWithNotes(5, 1), "offered.fep.fep_backup");
        Reset();
        // The provider reads the answer while the open is running, so it is set first. The list of
        // questions only grows, and without the clear the second row would count two.
        ScriptedAnswer = row.answer;
        AskedQuestions.clear();

        const int32_t track = OpenAsNewDocument(path);
        ASSERT_GE(track, 0) << "the open failed";
        ASSERT_EQ(AskedQuestions.size(), 1u) << "the backup was not offered once";
        EXPECT_NE(WideToUtf8(AskedQuestions[0].c_str()).find("\n\nWould you like to open the backup instead"),
                  std::string::npos) << "the question does not end with the second sentence after a blank line";
        EXPECT_EQ(DLTracks[track].noteLists[0].count, row.expectedNotes) << "the other file was opened";
        EXPECT_EQ(FileExists(Wide(backup).c_str()), 0) << "the backup is still there after a good open";
        EXPECT_EQ(DLCurrentTrack, track) << "the opened document is not current";
    }
}

// Three saves of the same four-note track differ in their flags and give a snapshot, a Backup file
// and a full-form file. The row order matters: the start-up restore comes last because it empties
// the document path, which the accepted undo restore before it has to leave unchanged.
TEST_F(ProjectOpen, BothFormsGivenToTheRestores) {
    const int32_t track = AddTrackWithNotes(4, 1);
    ASSERT_GE(track, 0);
    DLCurrentTrack = track;
    const std::string snapshot = RecordFilePath("snapshot.fep");
    ASSERT_EQ(DLSaveProject(Wide(snapshot).c_str(), -1, true, true, true, -1, false, 0), 1);
    const std::string backupMagic = RecordFilePath("startup_backup.fep");
    ASSERT_EQ(DLSaveProject(Wide(backupMagic).c_str(), -1, true, true, false, track, true, 0), 1);
    const std::string full = Save(track, "full_form.fep");
    SetCurrentDocumentPath(u"/earlier/document.fep");

    struct Row {
        const char* name;
        const std::string* path;
        bool undoRestore;   // else the start-up restore
        bool accepted;
        const char* pathAfter;  // the start-up restore replaces the whole document, which forgets its name
    };
    const Row rows[] = {
        {"undo restore of a snapshot", &snapshot, true, true, "/earlier/document.fep"},
        {"undo restore of a full-form file", &full, true, false, "/earlier/document.fep"},
        {"start-up restore of a Backup file", &backupMagic, false, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        const int32_t current = DLCurrentTrack;
        // The undo store's restore leaves note-data ids where the bodies were and re-links or frees the
        // bodies itself; without the store around, the test keeps them and frees what the restore let go.
        std::vector<DLNoteData*> bodiesBefore;
        for (uint32_t i = 0; row.undoRestore && i < DLTracks[current].noteLists[0].count; ++i) {
            bodiesBefore.push_back(DLTracks[current].noteLists[0].notes[i].part.body);
        }
        const int32_t result =
            row.undoRestore
                ? DLOpenProject(Wide(*row.path).c_str(), -1, true, true, true, 0, 0, false, -1, current, 1, 0, 0, 0)
                : DLOpenProject(Wide(*row.path).c_str(), -1, false, true, false, 0, 0, false, -1, -1, 0, 0, 0, 0);
        // The refused restore leaves the track with its note bodies, so the row ends before the
        // loop that destroys the collected ones. Freeing them here would leave the four notes
        // pointing at released memory.
        if (!row.accepted) {
            EXPECT_EQ(result, -1) << "the undo store's restore took a full-form file";
            EXPECT_EQ(DLTracks[current].noteLists[0].count, 4u) << "a refused restore changed the track";
            EXPECT_EQ(ShownMessageCount(), 1u) << "the refusal was not shown once";
            continue;
        }
        ASSERT_GE(result, 0) << "the file was refused";
        EXPECT_EQ(DLTracks[result].noteLists[0].count, 4u) << "the notes were not read back";
        for (DLNoteData* body : bodiesBefore) {
            DLNoteDataDestroy(body);
            delete body;
        }
        if (row.undoRestore) {
            EXPECT_EQ(result, current) << "the restore did not read into its target";
        }
        EXPECT_EQ(WideToUtf8(CurrentDocumentPath), row.pathAfter)
            << "a restore or a Backup file became the current document path";
    }
}

// Each row sets the version byte of a file in the newest layout and, for 117 and 118, removes the
// field those versions lack. Version 117 has both volume and placement end recomputed, version 118
// only the placement end, and version 120 keeps both as stored.
TEST_F(ProjectOpen, OldLayoutsRecomputeVolumesAndPlacementEnds) {
    const std::string emptyPath = Save(-1, "no_tracks.fep");
    // preamble 20, palette 2, count and flags 8, trailer 8: the rest of an empty file is its view state
    const size_t viewBytesOfNoTracks = RecordFileBytes(emptyPath).size() - 38;

    struct Row {
        const char* name;
        uint8_t version;
        bool volumeRecomputed;
        bool endRecomputed;
    };
    const Row rows[] = {
        {"version 117", 117, true, true},
        {"version 118", 118, false, true},
        {"version 120", 120, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        const int32_t source = AddTrackWithNotes(1, 1);
        ASSERT_GE(source, 0);
        DLTracks[source].chordDiagramMode = kChordModeMarker;
        DLNote& note = DLTracks[source].noteLists[0].notes[0];
        note.part.body->flags = static_cast<int16_t>(note.part.body->flags | 0x80);
        note.part.volume = 5;
        note.placementEnd = note.placementStart + 3.0f;
        // The variable note refers into the track table, which Reset empties, so the end needed
        // after the reopen is copied out here.
        const float storedEnd = note.placementEnd;
        std::vector<uint8_t> bytes = RecordFileBytes(Save(source, "old_layout.fep"));
        Reset();
        bytes[kVersionByteOffset] = row.version;
        if (row.version < 119) {
            // Counted back from the end of the file: 8 bytes of trailer, the view state, which is
            // 4 bytes longer with one track than with none, and the last byte of the track body.
            // If the view state without tracks took 100 bytes and the file 1000, this would be
            // 1000 - 8 - 104 - 1 = 887.
            const size_t chordAt = bytes.size() - 8 - (viewBytesOfNoTracks + 4) - 1;
            ASSERT_EQ(bytes[chordAt], kChordModeMarker) << "the chord-diagram byte is not where expected";
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(chordAt));
        }
        const std::string path = RecordFilePath("old_layout_patched.fep");
        WriteBytes(path, bytes);

        const int32_t track = OpenAsNewDocument(path);
        ASSERT_GE(track, 0) << "the old layout was refused";
        const DLNote& read = DLTracks[track].noteLists[0].notes[0];
        // An old layout gets the start plus the length of the note's own frames: a start of 10
        // with 200 frames of 0.01 would give 12, where the stored end would be 10 + 3 = 13.
        const float recomputedEnd =
            read.placementStart + read.part.body->timeStep * static_cast<float>(NoteDataFrameCount(read.part.body));
        if (row.volumeRecomputed) {
            EXPECT_EQ(read.part.volume, static_cast<uint32_t>(NoteVolumeAtFrame(&read, -1, -1, nullptr)))
                << "the body volume was not recomputed";
            // The comparison above would also hold if the recomputed volume came to 5, so this
            // check makes sure the stored number is really gone.
            EXPECT_NE(read.part.volume, 5u) << "the stored volume was kept";
        } else {
            EXPECT_EQ(read.part.volume, 5u) << "a stored volume of a newer layout was recomputed";
        }
        EXPECT_FLOAT_EQ(read.placementEnd, row.endRecomputed ? recomputedEnd : storedEnd)
            << "the placement end follows the wrong layout";
    }
}

// The first track of the file is whole and the second is refused partway through, so the open
// fails after it has already read a track. All it took in has to be released, while a track from
// before the open must stay.
TEST_F(ProjectOpen, DamagedSecondTrackLeavesNoTrackOfTheOpenBehind) {
    for (int i = 0; i < 2; ++i) {
        const int32_t track = AddTrackWithNotes(2, 1);
        ASSERT_GE(track, 0);
        DLTrackTablesOf(&DLTracks[track]);
        WideCopy(DLTracks[track].tables->textSlots[1], kTrackTextSlotUnits, i == 0 ? u"FirstSlot" : u"SecondSlot");
    }
    std::vector<uint8_t> bytes = RecordFileBytes(Save(-1, "two_tracks.fep"));
    Reset();
    // The reserved word right after the second track's text slots.
    const size_t at = Find(bytes, LineBytes(u"SecondSlot"));
    ASSERT_LT(at, bytes.size()) << "the second track's text slot was not found";
    // A stored line takes two bytes per unit and four for CR LF, so SecondSlot is 10 * 2 + 4 = 24
    // bytes long and the reserved word starts 24 bytes after the match.
    const size_t reserved = at + LineBytes(u"SecondSlot").size();
    ASSERT_EQ(bytes[reserved], 0) << "the reserved word is not where expected";
    bytes[reserved] = 1;
    const std::string path = RecordFilePath("two_tracks_damaged.fep");
    WriteBytes(path, bytes);

    struct Row {
        const char* name;
        bool freeSlot;
        bool keepTempFiles;
        uint32_t tracksBefore;   // tracks in the table before the open that must survive it
    };
    const Row rows[] = {
        {"a FepList load into a free slot", true, false, 1},
        {"the start-up restore that resets all documents", false, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        ClearShownMessages();
        int32_t kept = -1;
        // Seven notes against two in each track of the file, so a survivor overwritten from the
        // file would show in its count.
        if (row.tracksBefore == 1) kept = AddTrackWithNotes(7, 1);
        const int32_t result = DLOpenProject(Wide(path).c_str(), -1, false, row.keepTempFiles, false, 0, 0,
                                             row.freeSlot, -1, -1, 0, 0, 0, 0);
        EXPECT_EQ(result, -1) << "a file damaged in its second track was reported as opened";
        EXPECT_EQ(ShownMessageCount(), 1u) << "the damage was not shown once";
        uint32_t inUse = 0;
        // Slots are counted by their in-use flag, because a released slot can remain below
        // DLNumTracks.
        for (uint32_t t = 0; t < DLNumTracks; ++t) inUse += (DLTracks[t].flags & kTrackSlotInUse) != 0 ? 1 : 0;
        EXPECT_EQ(inUse, row.tracksBefore) << "the open left a half-read track in the table";
        if (kept >= 0) {
            EXPECT_EQ(DLTracks[kept].noteLists[0].count, 7u) << "a track that was there before changed";
        }
    }
}

TEST(ProjectOpenFigures, SpaceAndProgressFollowTheirFormulas) {
    struct SpaceRow {
        const char* name;
        uint64_t freeBytes;
        uint64_t fileLength;
        bool enough;
    };
    // The spare amount is 16384 bytes: 1000000 + 16384 = 1016384 is just enough. In the third row,
    // subtracting the length from the free bytes would wrap. In the last, adding the spare bytes
    // to the length would wrap to 16378 and look small, though only 4 bytes are free beyond the
    // length.
    const SpaceRow spaceRows[] = {
        {"exactly the length and the spare bytes", 1016384, 1000000, true},
        {"one byte short", 1016383, 1000000, false},
        {"10 KB less than the file", 990000, 1000000, false},
        {"a length near the top of 64 bits", UINT64_MAX - 1, UINT64_MAX - 5, false},
    };
    for (const SpaceRow& row : spaceRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OpenSpaceIsEnough(row.freeBytes, row.fileLength), row.enough) << "the free-space check is wrong";
    }
    struct ProgressRow {
        const char* name;
        uint32_t k, n, list, lists, note, notes;
        int32_t percent;
    };
    // Tracks share the whole equally, lists share their track and notes share their list. The
    // third row is (1 + (1 + 0 / 10) / 2) / 2 = 0.75, so 75. With no notes in the list, the note
    // share counts as 0.
    const ProgressRow progressRows[] = {
        {"start", 0, 1, 0, 1, 0, 100, 0},
        {"half of one list of one track", 0, 1, 0, 1, 50, 100, 50},
        {"second list of the second of two tracks", 1, 2, 1, 2, 0, 10, 75},
        {"an empty list divides by nothing", 0, 2, 0, 1, 0, 0, 0},
    };
    for (const ProgressRow& row : progressRows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(OpenProgressPercent(row.k, row.n, row.list, row.lists, row.note, row.notes), row.percent)
            << "the progress percentage is wrong";
    }
}
