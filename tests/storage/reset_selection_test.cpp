// Reset Selection on a Fep whose project file was edited after its untouched copy was made: each
// selected note whose identity number the copy holds takes the untouched pitch, harmonics and layer
// but keeps its start and length; a note added after the copy stays; one undo step brings the edited
// notes back; a FepCut being shown or a missing copy changes nothing.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/activation/fep_activation.h"
#include "app/file_command_services.h"
#include "document/feps/fep_loading.h"
#include "document/feps/fep_view_hooks.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_record.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "storage/fep_list_entries.h"
#include "storage/project_open_fixture.h"
#include "editor/undo_commands.h"
#include "storage/undo_store.h"
#include "app/commands/unedited_copy.h"
#include "support/scoped_hook.h"

namespace {

// Edit gives this to the one note that stands for a note added after the copy, so
// NoteOf(kNoIdentity) has a single match in the edited track.
constexpr uint32_t kNoIdentity = 0xFFFFFFFF;
// Identity numbers of the untouched notes: note i carries kFirstIdentity + i.
constexpr uint32_t kFirstIdentity = 500;
// Gives the copy the identities 500 to 504; the edited project keeps 501 and 503 of them.
constexpr uint32_t kUntouchedNotes = 5;
// Layer ids as the fixture writes them (the open places layers by name).
constexpr uint16_t kStringsId = 7;
// A loaded layer need not keep these ids, so expected values come from LayerIdNamed and not from
// the constants.
constexpr uint16_t kBrassId = 9;

// What a test compares of one note: its times and the content Reset Selection brings back.
struct NoteContent {
    float start;
    float end;
    float pitch;        // the part's pitch
    float fundamental;  // the body's first pitch frame, Hz
    uint16_t sample;    // amplitude of harmonic 0, layer 0, frame 0
    uint16_t layerId;
    // Expected rows take this from the state before the revert, so a revert that left the note
    // with another body id fails the comparison.
    uint32_t bodyId;
    // Floats are compared exactly. That works because the values are carried over unchanged, set
    // from the same literals, or whole numbers such as 221.0f that a float holds exactly.
    bool operator==(const NoteContent& o) const {
        return start == o.start && end == o.end && pitch == o.pitch && fundamental == o.fundamental &&
               sample == o.sample && layerId == o.layerId && bodyId == o.bodyId;
    }
};

// std::to_string prints a float with six decimals, so two notes that differ by less can print
// alike even though the comparison calls them different.
std::string Describe(const NoteContent& n) {
    return "[" + std::to_string(n.start) + "-" + std::to_string(n.end) + " pitch " + std::to_string(n.pitch) +
           " f0 " + std::to_string(n.fundamental) + " sample " + std::to_string(n.sample) + " layer " +
           std::to_string(n.layerId) + " body " + std::to_string(n.bodyId) + "]";
}

}  // namespace

// Saves two projects, the untouched copy as song.fep.unedited and the edited one as song.fep, then
// opens the edited one as entry 0 of the FepList and shows it. Tests select notes, call
// RevertSelectionToUnedited and look at the loaded track afterwards. The selection, the track
// table and the FepList are shared globals, so SetUp and TearDown both clear the selection.
class ResetSelection : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        NoteSetsInit();
        InstallFileCommandServices();
        // Changes activate in the hooks that InstalledHook returns and leaves their other members
        // as they are. The set that was in place goes to previousView_ for TearDown.
        FepViewHooks view = InstalledHook(SetFepViewHooks);
        view.activate = FepActivate;
        previousView_ = SetFepViewHooks(view);

        // The untouched copy: five notes with identity numbers, notes 1 and 3 on "Strings".
        const int32_t untouched = AddTrackWithNotes(kUntouchedNotes, 1);
        AddLayer(untouched, u"Strings", kStringsId);
        for (uint32_t i = 0; i < kUntouchedNotes; ++i) {
            // Note 3, for instance, gets 503. Notes have to be paired by this number, since the
            // edited project holds them at other indexes.
            DLTracks[untouched].noteLists[0].notes[i].part.body->originId = kFirstIdentity + i;
        }
        SetNoteLayer(untouched, 1, kStringsId);
        SetNoteLayer(untouched, 3, kStringsId);
        // The name is the project's own with .unedited added; the "no copy on disk" row deletes
        // this file.
        untouchedPath_ = Save(untouched, "song.fep.unedited");
        Reset();

        // The edited project: untouched note 1 moved, lengthened, re-pitched and put on "Brass"; a note
        // added after the copy was made; untouched note 3 re-pitched in place.
        const int32_t edited = AddTrackWithNotes(3, 1);
        // Strings is added although Edit puts all three notes on Brass, so that the reverted
        // notes' layer can be looked up by name after the open.
        AddLayer(edited, u"Strings", kStringsId);
        AddLayer(edited, u"Brass", kBrassId);
        // Index 0 here is untouched note 1, and index 2 is untouched note 3. Pairing by position
        // would take the wrong note's content and miss the expected 221.0 Hz.
        Edit(edited, 0, kFirstIdentity + 1, 0.0f, 0.25f, 440.0f);
        Edit(edited, 1, kNoIdentity, 0.1f, 0.2f, 330.0f);
        Edit(edited, 2, kFirstIdentity + 3, 0.2f, 0.3f, 550.0f);
        documentPath_ = Save(edited, "song.fep");
        Reset();

        ASSERT_EQ(FepListAddFep(Wide(documentPath_).c_str(), 0, false, 1, false, false), 0);
        FepActivate(0, 0, 0);
        ASSERT_EQ(CurrentFep, 0);
        // The open decides which track the project lands in, so the index is read from the entry
        // after activation.
        track_ = FepListEntries[0].track;
        ASSERT_GE(track_, 0) << "the test Fep did not load";
        ASSERT_EQ(DLCurrentTrack, track_);
        ClearSelection();
    }
    void TearDown() override {
        // The selection refers to notes of the test's track, so it is emptied before the base
        // fixture tears down.
        ClearSelection();
        SetFepViewHooks(previousView_);
        ProjectOpenFixture::TearDown();
    }

    // Gives note j of the track an identity number, times, a fundamental (which also sets its pitch
    // and first sample) and the "Brass" layer.
    static void Edit(int32_t track, uint32_t j, uint32_t identity, float start, float end, float fundamental) {
        DLNote& note = DLTracks[track].noteLists[0].notes[j];
        // The start and the end are each held in four fields; setting them together keeps them in
        // agreement.
        note.sourceStart = note.start = note.placementStart = note.sortedStart = start;
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = end;
        // 440 Hz gives pitch 44.0 and, below, sample 440. The untouched note has 61.0 and 221.0,
        // so a part that was not reverted shows up. The cast to uint16_t loses nothing for the
        // fundamentals used, which reach 550 at most.
        note.part.pitch = fundamental / 10.0f;
        DLNoteData* body = note.part.body;
        body->originId = identity;
        for (int32_t t = 0; t < NoteDataPitchFrameCount(body); ++t) body->pitch[t] = fundamental;
        body->harmonics[0]->amplitude[0] = static_cast<uint16_t>(fundamental);
        body->layerBlock[0].layerId = kBrassId;
    }

    // An empty selection means no notes and the whole range, so the end goes to kWholeRangeEnd and
    // not to zero.
    static void ClearSelection() {
        NoteSelectionSet->count = 0;
        NoteSelectionSet->start = 0.0f;
        NoteSelectionSet->end = kWholeRangeEnd;
    }
    // Adds to the set without clearing it, so a caller that has already selected notes calls
    // ClearSelection first. The range 0.0 to 0.3 spans the three loaded notes whichever are
    // picked. A failed ASSERT leaves this helper but not the test that called it.
    void SelectNotes(const std::vector<uint32_t>& indexes) const {
        for (uint32_t index : indexes) ASSERT_EQ(NoteSetAddNote(NoteSelectionSet, track_, index, true, nullptr), 1u);
        NoteSelectionSet->start = 0.0f;
        NoteSelectionSet->end = 0.3f;
    }

    // The loaded note whose body carries the identity number (the edited note for kNoIdentity).
    const DLNote* NoteOf(uint32_t identity) const {
        // Takes the first match and skips notes without a body. The pointer goes into the track's
        // live note array, so fetch it again after a revert or an undo.
        const DLNoteList& list = DLTracks[track_].noteLists[0];
        for (uint32_t j = 0; j < list.count; ++j) {
            if (list.notes[j].part.body != nullptr && list.notes[j].part.body->originId == identity) {
                return &list.notes[j];
            }
        }
        return nullptr;
    }
    NoteContent ContentOf(uint32_t identity) const {
        const DLNote* note = NoteOf(identity);
        // ASSERT macros need a void function, so a note that is gone is reported with EXPECT and
        // zero-filled content is returned instead of reading through null.
        EXPECT_NE(note, nullptr) << "the note with identity " << identity << " went missing";
        if (note == nullptr) return {};
        const DLNoteData* body = note->part.body;
        return {note->start,    note->end,          note->part.pitch,        body->pitch[0],
                body->harmonics[0]->amplitude[0], body->layerBlock[0].layerId, body->id};
    }
    std::vector<NoteContent> AllContent() const {
        // Tests index this fixed order: 0 is the moved note, 1 the added one, 2 the one edited in
        // place.
        return {ContentOf(kFirstIdentity + 1), ContentOf(kNoIdentity), ContentOf(kFirstIdentity + 3)};
    }
    static uint32_t TracksInUse() {
        uint32_t count = 0;
        for (uint32_t t = 0; t < DLNumTracks; ++t) count += (DLTracks[t].flags & kTrackSlotInUse) != 0 ? 1 : 0;
        return count;
    }
    // The id the open gave the named layer in the loaded track.
    uint16_t LayerIdNamed(const std::u16string& name) const {
        DLTrack& record = DLTracks[track_];
        const DLTrackTables* tables = DLTrackTablesOf(&record);
        for (uint32_t k = 0; k < record.layerCount; ++k) {
            // The name must match exactly. If none does, a failure is recorded and 0 returned,
            // which lets the test go on to its other checks.
            if (name == tables->layers[k].name) return tables->layers[k].id;
        }
        ADD_FAILURE() << "the track has no layer named as asked";
        return 0;
    }

    std::string untouchedPath_;
    std::string documentPath_;
    int32_t track_ = -1;
    FepViewHooks previousView_{};
};

TEST_F(ResetSelection, ARevertedNoteKeepsItsTimesAndTakesTheUntouchedContent) {
    const std::vector<NoteContent> before = AllContent();
    const uint32_t tracks = TracksInUse();
    SelectNotes({0, 1, 2});
    RevertSelectionToUnedited();

    EXPECT_TRUE(AskedQuestions.empty()) << "Reset Selection of notes asked a question";
    ASSERT_EQ(DLTracks[track_].noteLists[0].count, 3u) << "Reset Selection changed the number of notes";
    const uint16_t strings = LayerIdNamed(u"Strings");
    struct Row {
        const char* label;
        uint32_t identity;
        NoteContent expected;
    };
    // The times are those Edit gave, 0.0 to 0.25 in the first row, while pitch 61.0, fundamental
    // 221.0 and the sample are what untouched note 1 was saved with. The body id comes from
    // before, because the revert keeps it. The added note has no partner in the copy and is
    // expected back whole.
    const std::vector<Row> rows = {
        {"a moved and lengthened note", kFirstIdentity + 1,
         {0.0f, 0.25f, 61.0f, 221.0f, TestAmplitude(0, 0, 0), strings, before[0].bodyId}},
        {"a note added after the copy", kNoIdentity, before[1]},
        {"a note edited in place", kFirstIdentity + 3,
         {0.2f, 0.3f, 63.0f, 223.0f, TestAmplitude(0, 0, 0), strings, before[2].bodyId}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const NoteContent got = ContentOf(row.identity);
        EXPECT_EQ(got, row.expected) << "the note is " << Describe(got) << ", expected " << Describe(row.expected);
    }

    EXPECT_EQ(DLCurrentTrack, track_) << "the Fep's track is no longer the current one";
    EXPECT_EQ(TracksInUse(), tracks) << "the workspace track was left in the table";
    EXPECT_EQ(FepListEntries[0].cutCount, 0u) << "the workspace FepCut was left in the FepList";
    EXPECT_EQ(FepListEntries[0].currentCut, 0u) << "the Fep itself is no longer shown";
    EXPECT_NE((FepListEntries[0].flags & kFepChanged), 0) << "the reverted Fep does not count as changed";
    EXPECT_EQ(NoteSelectionSet->count, 3u) << "the selection lost its notes";
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 0.0f) << "the selected range does not cover the reverted notes";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 0.3f) << "the selected range does not cover the reverted notes";
    EXPECT_TRUE(FepListIsValid());
}

TEST_F(ResetSelection, ARevertedNoteLeavesItsGroupAndKeepsItsOwnNotation) {
    // Two notes are grouped and one of them is reverted, so the other shows that the group
    // outlives the loss of a member.
    SelectNotes({0, 1});
    ASSERT_NE(NoteGroupCreate(NoteSelectionSet, 0, 0, u"Pair"), nullptr) << "the test group was not made";
    DLNote* note = const_cast<DLNote*>(NoteOf(kFirstIdentity + 1));
    ASSERT_NE(note, nullptr);
    // Kept as a pointer because the check after the revert wants this very list, not an equal one.
    const NoteValue* notation = DLNoteNotationList(note, 0);
    ASSERT_NE(notation, nullptr);
    ClearSelection();
    SelectNotes({0});

    RevertSelectionToUnedited();
    note = const_cast<DLNote*>(NoteOf(kFirstIdentity + 1));
    ASSERT_NE(note, nullptr);
    EXPECT_FLOAT_EQ(note->part.body->pitch[0], 221.0f) << "the grouped note was not reverted";
    EXPECT_EQ(note->groupId, 0u) << "the reverted note still names its old group";
    EXPECT_EQ(note->groupNode, nullptr) << "the reverted note still points at a group";
    EXPECT_EQ(note->notationA, notation) << "the reverted note lost its own notation list";
    EXPECT_NE(NoteOf(kNoIdentity)->groupId, 0u) << "the note that was not reverted left the group";
    EXPECT_TRUE(NoteGroupTreeIsValid(&DLTracks[track_])) << "the group list was damaged";
}

TEST_F(ResetSelection, UndoBringsBackTheEditedNotes) {
    const std::vector<NoteContent> before = AllContent();
    SelectNotes({0, 2});
    RevertSelectionToUnedited();
    // Without this check the test would also pass on a revert that did nothing.
    ASSERT_NE(ContentOf(kFirstIdentity + 1), before[0]) << "Reset Selection did not revert the note";

    ASSERT_TRUE(CanUndo()) << "Reset Selection stored no undo step";
    // A single call has to restore both reverted notes, so they must share one undo step.
    UndoCommand(0);
    const std::vector<NoteContent> after = AllContent();
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k], before[k]) << "undo brought back " << Describe(after[k]) << " instead of "
                                       << Describe(before[k]);
    }
}

TEST_F(ResetSelection, ATimeRangeRevertsItsNotesAndStaysARange) {
    // No note is selected here. The range 0.15 to 0.35 contains the note at 0.2 to 0.3 and cuts
    // into the one at 0.0 to 0.25, so overlap is enough for a revert.
    NoteSelectionSet->start = 0.15f;
    NoteSelectionSet->end = 0.35f;
    RevertSelectionToUnedited();
    EXPECT_FLOAT_EQ(ContentOf(kFirstIdentity + 3).fundamental, 223.0f) << "a note inside the range was not reverted";
    EXPECT_FLOAT_EQ(ContentOf(kFirstIdentity + 1).fundamental, 221.0f)
        << "a note overlapping the range was not reverted";
    EXPECT_EQ(NoteSelectionSet->count, 0u) << "a range-only selection came back with notes";
    EXPECT_FLOAT_EQ(NoteSelectionSet->start, 0.15f) << "the selected range was not given back";
    EXPECT_FLOAT_EQ(NoteSelectionSet->end, 0.35f) << "the selected range was not given back";
}

TEST_F(ResetSelection, WithoutTheUntouchedCopyShownNothingChanges) {
    struct Row {
        const char* label;
        std::function<void(const std::string& untouched)> arrange;
    };
    // The order matters: the deleted copy is not put back within the test, so that row comes last.
    const std::vector<Row> rows = {
        {"a FepCut shown", [](const std::string&) { FepListEntries[0].currentCut = 1; }},
        {"no copy on disk", [](const std::string& untouched) { std::filesystem::remove(untouched); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::vector<NoteContent> before = AllContent();
        const uint32_t tracks = TracksInUse();
        // The second row selects the same notes again, and SelectNotes expects to add them to a
        // set that does not hold them yet.
        ClearSelection();
        SelectNotes({0, 1, 2});
        row.arrange(untouchedPath_);
        RevertSelectionToUnedited();
        // Takes back the first row's arrangement before the next one runs.
        FepListEntries[0].currentCut = 0;
        const std::vector<NoteContent> after = AllContent();
        for (size_t k = 0; k < before.size(); ++k) {
            EXPECT_EQ(after[k], before[k]) << "the note became " << Describe(after[k]);
        }
        EXPECT_EQ(TracksInUse(), tracks) << "a workspace track was made";
        EXPECT_FALSE(CanUndo()) << "an undo step was stored for nothing";
        EXPECT_EQ((FepListEntries[0].flags & kFepChanged), 0) << "the Fep was marked changed";
    }
}
