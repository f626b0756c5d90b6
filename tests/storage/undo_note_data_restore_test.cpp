// What an undo gives back of the notes' data: a deleted note with its body from the step's note-data
// file, a created note gone, a body changed in place with its logged content although its id did not
// change, script edits logged once under their index at step time, the view kept or restored, and a
// damaged body record in a step's file that replaces nothing.
#include "storage/undo_fixture.h"

#include "document/notes/note_index_upkeep.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_scroll_state.h"
#include "platform/byte_order_io.h"
#include "platform/buffered_file.h"
#include "document/notes/note_data_record.h"
#include "storage/undo_note_log.h"
#include "storage/undo_note_data_apply.h"

namespace {

using UndoNoteData = UndoFixture;

// The (Fep id, index at step time, body id or 0) of each record of a step's note-data file.
struct LoggedRecord {
    uint32_t fepId;
    uint32_t index;
    uint32_t bodyId;
};

std::vector<LoggedRecord> ReadNoteDataFile(const char16_t* path) {
    std::vector<LoggedRecord> records;
    FILE* file = OpenFile(path, kFileModeRead, false, 0);
    if (file == nullptr) return records;
    while (ReadFileByte(file) == 1) {
        LoggedRecord record{};
        record.fepId = static_cast<uint32_t>(ReadInt32(file));
        record.index = static_cast<uint32_t>(ReadInt32(file));
        const uint32_t parts = static_cast<uint32_t>(ReadFileByte(file));
        for (uint32_t p = 0; p < parts; ++p) {
            auto* body = new DLNoteData{};
            ReadNoteData(file, body, kNoteRecordVersion, kNoteDataFlagsWord, 1, -1);
            record.bodyId = body->firstFrame == -1 ? 0 : body->id;
            DLNoteDataDestroy(body);
            delete body;
        }
        records.push_back(record);
    }
    CloseFile(file);
    return records;
}

TEST_F(UndoNoteData, DeletedCreatedAndChangedNotesComeBack) {
    struct Row {
        const char* name;
        void (*edit)(UndoNoteData*);
    };
    const Row rows[] = {
        {"deleted note", [](UndoNoteData*) { DeleteNote(1); }},
        {"created note", [](UndoNoteData* test) { test->AddNote(5.0f, 999); }},
        {"body changed in place", [](UndoNoteData*) { ChangeSample(2, 4242); }},
        {"moved note", [](UndoNoteData*) { MoveNote(0, 0.75f); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MakeSong(4);
        const std::vector<NoteSummary> before = Notes();
        row.edit(this);
        const std::vector<NoteSummary> after = Notes();
        ASSERT_NE(after, before) << "the edit changed nothing";
        UndoCommand(0);
        EXPECT_EQ(Notes(), before) << "undo did not give back the notes: expected " << Describe(before) << " got "
                                   << Describe(Notes());
        RedoCommand();
        EXPECT_EQ(Notes(), after) << "redo did not give back the edit: expected " << Describe(after) << " got "
                                  << Describe(Notes());
    }
}

TEST_F(UndoNoteData, UndoFreesTheBodyOfANoteItRemoves) {
    MakeSong(2);
    AddNote(3.0f, 77);
    const uint32_t createdId = NoteAt(2).part.body->id;
    UndoCommand(0);
    ASSERT_EQ(NoteCount(), 2u) << "the created note did not go on undo";
    for (const NoteSummary& note : Notes()) {
        EXPECT_NE(note.bodyId, createdId) << "a remaining note took the removed note's body";
    }
    RedoCommand();
    ASSERT_EQ(NoteCount(), 3u) << "redo did not bring the created note back";
    EXPECT_EQ(NoteAt(2).part.body->harmonics[0]->amplitude[0], 77) << "the redone note lost its content";
}

TEST_F(UndoNoteData, LoggedScriptEditWritesEachNoteOnceAtItsStepIndex) {
    MakeSong(3);
    const std::vector<NoteSummary> before = Notes();
    ASSERT_EQ(DLStoreUndoStep(nullptr, 0, -1, 1, 1), 1u) << "the script's step was not stored";
    {
        EditLockGuard lock;
        // A note inserted in front moves old note 1 to index 2 before it is first changed.
        const uint32_t added = AppendNote(-1.0f, 5);
        DLNote inserted = NoteAt(added);
        for (uint32_t i = added; i > 0; --i) NoteAt(i) = NoteAt(i - 1);
        NoteAt(0) = inserted;
        NoteIndexesShift(-1, 0, 1);
        for (int32_t change = 0; change < 3; ++change) {
            UndoLogNoteChange(0xFFFFFFFF, -1, 2);
            NoteAt(2).part.body->harmonics[0]->amplitude[0] = static_cast<uint16_t>(500 + change);
        }
    }
    UndoCloseAllNoteFiles(-1);
    char16_t path[kUndoPathUnits];
    UndoStepPath(fepId, 0, true, u"D", path);
    const std::vector<LoggedRecord> records = ReadNoteDataFile(path);
    ASSERT_EQ(records.size(), 1u) << "a note changed three times was not logged exactly once";
    EXPECT_EQ(records[0].index, 1u) << "the note was logged under its new index, not its index at step time";
    EXPECT_EQ(records[0].fepId, fepId) << "the record names the wrong Fep";
    UndoCommand(0);
    EXPECT_EQ(Notes(), before) << "undoing the script edit gave " << Describe(Notes()) << " instead of "
                               << Describe(before);
}

TEST_F(UndoNoteData, PartWithoutDataLoggedFirstDoesNotHideLaterNotes) {
    MakeSong(3);
    {
        EditLockGuard lock;
        DLFreeNoteData(&NoteAt(0), -1);  // note 0 keeps its record but has no body
    }
    ASSERT_EQ(DLStoreUndoStep(nullptr, 0, -1, 1, 1), 1u) << "the script's step was not stored";
    {
        EditLockGuard lock;
        UndoLogNoteChange(0xFFFFFFFF, -1, 0);
        UndoLogNoteChange(0xFFFFFFFF, -1, 1);
        NoteAt(1).part.body->harmonics[0]->amplitude[0] = 1234;
    }
    UndoCloseAllNoteFiles(-1);
    const std::vector<NoteSummary> edited = Notes();
    UndoCommand(0);
    EXPECT_EQ(NoteAt(1).part.body->harmonics[0]->amplitude[0], 101) << "undo did not give back the logged body";
    RedoCommand();
    EXPECT_EQ(Notes(), edited) << "redo gave stale data for a note logged after a note without body: "
                               << Describe(Notes());
}

TEST_F(UndoNoteData, KeepViewRestoresNotesButNotTheView) {
    // The restored scroll is held to the view's scroll range, which a document reset sets to 0: give the
    // view room past both scrolls here, and put the range back afterwards.
    struct ScrollRange {
        int32_t saved = ViewScrollMaxX;
        ScrollRange() { ViewScrollMaxX = 1000; }
        ~ScrollRange() { ViewScrollMaxX = saved; }
    } scrollRange;
    struct Row {
        const char* name;
        uint32_t keepView;
        bool viewRestored;
    };
    const Row rows[] = {{"view restored", 0, true}, {"view kept", 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        MakeSong(3);
        NoteSelectionSet->count = 0;
        NoteSetAddNote(NoteSelectionSet, static_cast<uint32_t>(song), 2, false, nullptr);
        ViewScrollX = 40.0f;
        ViewZoomX = 2.0f;
        const std::vector<NoteSummary> before = Notes();
        MoveNote(0, 1.0f);
        NoteSelectionSet->count = 0;
        NoteSetAddNote(NoteSelectionSet, static_cast<uint32_t>(song), 1, false, nullptr);
        ViewScrollX = 300.0f;
        ViewZoomX = 5.0f;
        UndoCommand(row.keepView);
        EXPECT_EQ(Notes(), before) << "the notes were not restored";
        ASSERT_EQ(NoteSelectionSet->count, 1u) << "the selection lost its note";
        EXPECT_EQ(NoteSelectionSet->indexes[0], row.viewRestored ? 2u : 1u) << "the selection is wrong";
        EXPECT_EQ(ViewScrollX, row.viewRestored ? 40.0f : 300.0f) << "the scroll is wrong";
        EXPECT_EQ(ViewZoomX, row.viewRestored ? 2.0f : 5.0f) << "the zoom is wrong";
    }
}

}  // namespace

TEST_F(UndoNoteData, ABodyClaimingMoreFramesThanTheStepFileHoldsReplacesNothing) {
    MakeSong(2);
    ASSERT_GE(song, 0);
    // A step's note-data file for note 0 holding a copy of its own body of 4 frames, as an undo step
    // writes it; each row then changes one field of the body record.
    const std::string path = FreshTestFolder("undo_damaged_body") + "/step.nd";
    const std::u16string wide = Utf8ToWide(path);
    FILE* out = OpenFile(wide.c_str(), kFileModeWrite, false, 0);
    ASSERT_NE(out, nullptr);
    WriteFileByte(out, 1);
    WriteInt32(out, static_cast<int32_t>(fepId));
    WriteInt32(out, 0);
    WriteFileByte(out, 1);
    ASSERT_EQ(WriteNoteData(out, NoteAt(0).part.body, kNoteDataFlagsWord, 1), 1);
    WriteFileByte(out, 0);
    ASSERT_EQ(CloseFile(out), nullptr);
    const std::vector<uint8_t> written = FileBytes(path);
    // The record's head (a byte, the Fep id, the index, the part count) comes before the body; after the
    // body's head, curves and words (with its id) comes harmonic 0's stored frame count.
    constexpr size_t kBody = 10, kEndFrame = kBody + 8, kFirstHarmonicFrames = kBody + 68;
    ASSERT_EQ(written[kEndFrame], 4) << "the body record's layout changed";
    ASSERT_EQ(written[kFirstHarmonicFrames], 4) << "the body record's layout changed";

    const struct { const char* what; size_t offset; } kRows[] = {
        {"an end frame of 2^31 - 1", kEndFrame},
        {"a harmonic storing 2^31 - 1 frames", kFirstHarmonicFrames},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = written;
        bytes[row.offset] = 0xFF;
        bytes[row.offset + 1] = 0xFF;
        bytes[row.offset + 2] = 0xFF;
        bytes[row.offset + 3] = 0x7F;
        WriteRawFile(path, bytes);
        const DLNoteData* before = NoteAt(0).part.body;
        FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 0);
        ASSERT_NE(file, nullptr);
        {
            EditLockGuard lock;
            UndoApplyNoteDataFile(file, song, nullptr, 0);
        }
        CloseFile(file);
        EXPECT_EQ(NoteAt(0).part.body, before) << "a damaged body record replaced the note's data";
        EXPECT_EQ(NoteDataFrameCount(NoteAt(0).part.body), 4) << "the note's data changed";
        EXPECT_EQ(NoteAt(0).part.body->harmonics[0]->amplitude[0], 100) << "the note's data changed";
    }
}
