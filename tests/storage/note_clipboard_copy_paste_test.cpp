// Copying notes to the note clipboard and pasting them back: which notes a copy takes and how their
// times are clipped, pasted bodies that are independent copies with new ids, tempo matching by bar
// length, the bar lines a time-range paste brings, groups carried into another Fep, and a full note
// list that refuses the paste. Two fixture Feps: a Fep's own track and one FepCut's track.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "document/selection/edit_lock.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_view_state.h"
#include "document/tracks/track_extent.h"
#include "document/fep_owned_track_fixture.h"
#include "document/tracks/layer_record.h"
#include "document/notes/note_data.h"
#include "document/notes/note_group_tree.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "storage/fep_list_lookup.h"
#include "storage/note_clipboard.h"

namespace {

// A typical test fills two tracks with MakeFeps, picks notes with SelectOnly, sets
// NoteClipboardKind and copies from the current track, then points DLCurrentTrack at the other
// track and pastes there. The clipboard, the selection set, the track table and the current track
// are globals, so SetUp and TearDown clear the clipboard around each test, and the order of these
// assignments decides what a command acts on. The kind has to be set before CopyNotesCommand, and
// the current track before PasteNotesCommand.
class NoteClipboardCopyPaste : public FepOwnedTrackFixture {
protected:
    // The base fixture is set up first, because the note sets and the clipboard are prepared on
    // top of the state it makes.
    void SetUp() override {
        FepOwnedTrackFixture::SetUp();
        NoteSetsInit();
        NoteClipboardClear();
    }
    // This undoes SetUp in reverse: the clipboard and selection are cleared while the base
    // fixture's tracks still exist. The selection is cleared only when DLTrackRecord(-1) answers a
    // record, so a test that made no track can still be torn down.
    void TearDown() override {
        NoteClipboardClear();
        if (DLTrackRecord(-1) != nullptr) NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
        FepOwnedTrackFixture::TearDown();
    }

    // The Fep's track (0) with the notes and bar lines, and its FepCut's track (1); both 0.01 s frames,
    // 10 s long. The Fep's track is current.
    void MakeFeps(const std::vector<FixtureNote>& sourceNotes, const std::vector<float>& sourceLines,
                  const std::vector<FixtureNote>& otherNotes, const std::vector<float>& otherLines) {
        FixtureTrack source;
        source.notes = sourceNotes;
        source_ = AddTrack(source, true);
        FixtureTrack other;
        other.notes = otherNotes;
        other_ = AddTrack(other, false);
        // The list ties both tracks together with source_ as the owner and other_ as its single
        // cut. The Fep id comparison below depends on it, as do the tests that copy from one Fep
        // into another.
        ASSERT_TRUE(MakeFepList(source_, {other_})) << "the fixture FepList could not be made";
        SetBarLines(source_, sourceLines);
        SetBarLines(other_, otherLines);
        // The length is set by hand after AddTrack, so it does not depend on how far the notes
        // reach: 1000 frames of 0.01 s give 10 s.
        DLTracks[source_].frameCount = 1000;
        DLTracks[other_].frameCount = 1000;
        ASSERT_NE(FepIdOfTrack(source_), FepIdOfTrack(other_)) << "the two fixture Feps share an id";
    }

    // Selects notes of the current track by index, leaving the selection's time range unset.
    static void SelectOnly(const std::vector<uint32_t>& indexes) {
        // The old selection is dropped first, so only the listed notes are selected at the end.
        // The function returns void because the ASSERT macros inside it require that.
        NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
        for (uint32_t i : indexes) {
            ASSERT_EQ(NoteSelect(i, nullptr, nullptr, kSelectNoteAlone, kSelectSortAfter, kSelectTrustCaller,
                                 kSelectOptionsNone),
                      1u)
                << "fixture note " << i << " could not be selected";
        }
        // A value of -1 stands for no range. Both ends are written after the loop, so whatever
        // selecting the notes did to them does not last, and the copy works from the times passed
        // to it.
        NoteSelectionSet->start = -1.0f;
        NoteSelectionSet->end = -1.0f;
    }

    static uint32_t NoteCount(int32_t track) { return DLTracks[track].noteLists[0].count; }

    int32_t source_ = -1;
    int32_t other_ = -1;
};

// Each row becomes the fixture note with the same index, so rows[i] describes note i. The rows are
// not sorted by start time, and the check at the end relies on the buffer keeping the order of the
// note list.
TEST_F(NoteClipboardCopyPaste, CopyTakesNotesOverlappingByMoreThanATenthOfAMillisecondAndClipsBeyondOneFrame) {
    // Rows that are left out carry 0 for both relative times, which are not read. For a copied row
    // they are the clipped times less 1.0: a note from 1.9998 to 2.5 ends more than a frame late,
    // is cut at 2.0, and so becomes 0.9998 to 1.0.
    struct Row {
        const char* name;
        float start;
        float end;
        bool copied;
        float relativeStart;  // placement times in the buffer, from the range start 1.0
        float relativeEnd;
    };
    // The range is [1, 2] s; one frame is 0.01 s, so outer times within 0.011 s are kept.
    const Row rows[] = {
        {"ends 0.05 ms into the range", 0.5f, 1.00005f, false, 0, 0},
        {"ends 0.2 ms into the range", 0.5f, 1.0002f, true, 0.0f, 0.0002f},
        {"starts 0.05 ms before its end", 1.99995f, 2.5f, false, 0, 0},
        {"starts 0.2 ms before its end", 1.9998f, 2.5f, true, 0.9998f, 1.0f},
        {"starts 5 ms early: kept", 0.995f, 1.5f, true, -0.005f, 0.5f},
        {"starts 15 ms early: clipped", 0.985f, 1.5f, true, 0.0f, 0.5f},
        {"ends 9 ms late: kept", 1.5f, 2.009f, true, 0.5f, 1.009f},
        {"ends 20 ms late: clipped", 1.5f, 2.02f, true, 0.5f, 1.0f},
    };
    std::vector<FixtureNote> notes;
    for (const Row& row : rows) notes.push_back(FixtureNote{row.start, row.end});
    MakeFeps(notes, {2.0f, 4.0f}, {}, {2.0f, 4.0f});
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < notes.size(); ++i) all.push_back(i);
    SelectOnly(all);

    DLNote* buffer = nullptr;
    uint32_t count = 0;
    // The filler is no valid note index, so an entry the copy did not write cannot be mistaken for
    // a match.
    std::vector<uint32_t> sources(notes.size(), 0xFFFFFFFF);
    // The last two arguments are the range's start and its length, not its end: 1.0 and 1.0 give
    // the range from 1 to 2 s.
    ASSERT_EQ(CopyNotesToBuffer(&buffer, &count, 0, sources.data(), nullptr, 1.0f, 1.0f), 1u);
    uint32_t k = 0;
    for (uint32_t i = 0; i < notes.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        // The index k walks the buffer and moves on only after a match, so one missing note does
        // not spoil the comparison of the rows after it. Testing k against count first keeps the
        // read inside the copied notes.
        const bool found = k < count && sources[k] == i;
        EXPECT_EQ(found, row.copied) << "the note was copied or left out wrongly";
        if (!found) continue;
        EXPECT_NEAR(buffer[k].placementStart, row.relativeStart, 1e-5) << "the copied start is wrong";
        EXPECT_NEAR(buffer[k].placementEnd, row.relativeEnd, 1e-5) << "the copied end is wrong";
        // The comparison is exact because a copied note's two start times must be the same number,
        // not merely close.
        EXPECT_EQ(buffer[k].start, buffer[k].placementStart) << "the script start does not follow the placement";
        ++k;
    }
    while (count > 0) NoteBufferRemoveNote(0, buffer, &count);
    // The array belongs to the caller. It is released only after the loop above has removed its
    // notes one by one from the front, with the count going down through the pointer.
    std::free(buffer);
}

// With a length of 0 and nothing selected, a start of 3 s falls in the bar from 2 to 4 s, so the
// copy runs from 2 s to the track's end at 10 s, a length of 8. The note at 0.5 s stays out, and
// those at 2.5 and 5 s become 0.5 and 3.
TEST_F(NoteClipboardCopyPaste, CopyWithoutRangeOrSelectionRunsFromTheBarHoldingTheStartToTheEnd) {
    MakeFeps({{0.5f, 1.0f}, {2.5f, 3.0f}, {5.0f, 5.5f}}, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {}, {});
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
    NoteClipboardKind = kClipboardTimeRange;

    ASSERT_EQ(CopyNotesCommand(3.0f, 0.0f), 1u) << "the copy was refused";
    ASSERT_EQ(NoteClipboard.count, 2u) << "the copy did not take the notes from the bar holding 3 s on";
    EXPECT_NEAR(NoteClipboard.notes[0].placementStart, 0.5f, 1e-5) << "times do not count from the bar at 2 s";
    EXPECT_NEAR(NoteClipboard.notes[1].placementStart, 3.0f, 1e-5);
    EXPECT_NEAR(NoteClipboard.length, 8.0f, 1e-4) << "the copy did not run to the end of the track";
    EXPECT_EQ(NoteSelectionSet->start, 2.0f) << "the selection's range does not start at the bar";
    // Of the lines at 2, 4, 6, 8 and 10 s, only 2 and 4 lie at or before 5.5 s, where the last
    // copied note ends. Counted from the bar at 2 s, the second one is at 2.
    ASSERT_EQ(NoteClipboard.barLineCount, 2u) << "the bar lines up to the latest note were not kept";
    EXPECT_NEAR(NoteClipboard.barLines[1], 2.0f, 1e-5);
    EXPECT_NEAR(NoteClipboard.barLength, 2.0f, 1e-4) << "the copied bar length is wrong";
    EXPECT_EQ(NoteClipboard.wholeRange, 1u) << "a range copied without a selected layer is not whole";
    EXPECT_EQ(FepCutServiceClipboardSourceFepId(), FepIdOfTrack(source_))
        << "the Fep the clipboard came from is not protected from unloading";

    // The first copy wrote a range into the selection. It is unset again so that this call differs
    // from the accepted one only in having a note selected.
    NoteSelectionSet->start = -1.0f;
    SelectOnly({0});
    EXPECT_EQ(CopyNotesCommand(3.0f, 0.0f), 0u) << "a copy without range was taken while notes are selected";
}

// The source is edited between copy and paste, then one paste is edited, so data shared between
// the source, the clipboard and either paste would show up as a changed amplitude.
TEST_F(NoteClipboardCopyPaste, PastesAreIndependentCopiesOfTheDataAsCopiedWithNewIds) {
    MakeFeps({{1.0f, 2.0f}}, {2.0f, 4.0f}, {{0.2f, 0.4f}}, {2.0f, 4.0f});
    SelectOnly({0});
    NoteClipboardKind = kClipboardNotes;
    ASSERT_EQ(CopyNotesCommand(1.0f, 1.0f), 1u);
    DLNoteData* original = NoteAt(source_, 0).part.body;
    const int32_t copiedFrames = NoteDataFrameCount(NoteClipboard.notes[0].part.body);
    // The value is saved before the edit in the next line, since the pastes must show it as it was
    // at the copy. Adding 1000 may wrap at 65536 but still gives a different value.
    const uint16_t copiedAmplitude = original->amplitudeStore[0];
    original->amplitudeStore[0] = static_cast<uint16_t>(copiedAmplitude + 1000);

    DLCurrentTrack = other_;
    ASSERT_EQ(PasteNotesCommand(0, 1, 3.0f, 0.0f, 0.0f), 1u) << "the first paste was refused";
    ASSERT_EQ(PasteNotesCommand(0, 1, 5.0f, 0.0f, 0.0f), 1u) << "the second paste was refused";
    ASSERT_EQ(NoteCount(other_), 3u) << "two pastes did not add two notes";

    // The set starts with the ids of the source note and of the note already in the destination.
    // Each pasted id is then inserted, and a failed insert reveals a duplicate of these or of the
    // other paste.
    std::set<uint32_t> ids = {original->id, NoteAt(other_, 0).part.body->id};
    for (uint32_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const DLNote& pasted = NoteAt(other_, i);
        ASSERT_NE(pasted.part.body, nullptr) << "a pasted note has no data";
        // Index 0 is the destination's own note at 0.2 s, so the pastes are at 1 and 2: 1 + 2 x 1
        // = 3 s and 1 + 2 x 2 = 5 s.
        EXPECT_NEAR(pasted.start, 1.0f + 2.0f * i, 1e-5) << "the note was not pasted at the paste time";
        EXPECT_EQ(NoteDataFrameCount(pasted.part.body), copiedFrames) << "the pasted data is not as copied";
        EXPECT_EQ(pasted.part.body->amplitudeStore[0], copiedAmplitude)
            << "an edit made after the copy reached the pasted data";
        EXPECT_TRUE(ids.insert(pasted.part.body->id).second) << "a pasted note shares a data id with another note";
    }
    NoteAt(other_, 1).part.body->amplitudeStore[0] = 7;
    EXPECT_EQ(NoteAt(other_, 2).part.body->amplitudeStore[0], copiedAmplitude)
        << "editing one paste changed the other";
    EXPECT_EQ(NoteClipboard.notes[0].part.body->amplitudeStore[0], copiedAmplitude)
        << "editing a paste changed the clipboard";
}

TEST_F(NoteClipboardCopyPaste, TempoMatchStretchesByTheRatioOfBarLengths) {
    // Two-second bars where the notes are copied, one-second bars where they land.
    MakeFeps({{2.0f, 3.0f}, {3.0f, 3.5f}}, {2.0f, 4.0f, 6.0f, 8.0f, 10.0f}, {},
             {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f});
    SelectOnly({0, 1});
    NoteClipboardKind = kClipboardNotes;
    ASSERT_EQ(CopyNotesCommand(2.0f, 2.0f), 1u);
    ASSERT_NEAR(NoteClipboard.barLength, 2.0f, 1e-4) << "the copied bar length is wrong";

    DLCurrentTrack = other_;
    ASSERT_EQ(PasteNotesCommand(1, 0, 2.0f, 0.0f, 0.0f), 1u) << "the tempo-matched paste was refused";
    ASSERT_EQ(NoteCount(other_), 2u);
    EXPECT_NEAR(NoteAt(other_, 0).start, 2.0f, 1e-3) << "the first note moved";
    EXPECT_NEAR(NoteAt(other_, 0).end, 2.5f, 1e-3) << "the first note was not halved";
    EXPECT_NEAR(NoteAt(other_, 1).start, 2.5f, 1e-3) << "the second note was not moved to half the distance";
    EXPECT_NEAR(NoteAt(other_, 1).end, 2.75f, 1e-3) << "the second note was not halved";
}

// Four lines are copied in both rows. The second destination has room for only two more, which
// makes the paste meet the table's limit, while the first has room for all of them.
TEST_F(NoteClipboardCopyPaste, TimeRangePasteBringsAtMost3072StrictlyIncreasingBarLines) {
    struct Row {
        const char* name;
        uint32_t existingLines;  // bar lines of the destination, 0.5 s apart from 1 s
    };
    const Row rows[] = {{"room for every line", 8}, {"two lines short of full", kMaxBarLines - 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The track table and the FepList are emptied for each row, because MakeFeps adds two
        // tracks and a list every time it runs.
        ResetTable();
        FepListReset();
        std::vector<float> lines;
        for (uint32_t i = 0; i < row.existingLines; ++i) lines.push_back(1.0f + 0.5f * i);
        MakeFeps({{0.5f, 0.9f}, {3.5f, 3.9f}}, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {}, lines);
        // The second row's lines reach 1 + 0.5 x 3069 = 1535.5 s, far beyond the 10 s MakeFeps
        // gives. With 200000 frames the track is 2000 s long and holds them all.
        DLTracks[other_].frameCount = 200000;
        NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
        NoteClipboardKind = kClipboardTimeRange;
        ASSERT_EQ(CopyNotesCommand(0.0f, 4.0f), 1u);
        // The range from 0 to 4 s keeps the lines at 0, 1, 2 and 3 s; the one at its end is not
        // counted. Pasted at 1 s, they belong at 1, 2, 3 and 4 s.
        ASSERT_EQ(NoteClipboard.barLineCount, 4u) << "the copied range did not keep its bar lines";

        DLCurrentTrack = other_;
        FepListEntries[0].currentCut = 1;  // the FepCut is the document shown
        ASSERT_EQ(PasteNotesCommand(0, 1, 1.0f, 0.0f, 0.0f), 1u) << "the time-range paste was refused";
        const std::vector<float> result = BarLines(other_);
        EXPECT_LE(result.size(), kMaxBarLines) << "the paste went past the bar-line table";
        for (size_t i = 1; i < result.size(); ++i) {
            ASSERT_LT(result[i - 1], result[i]) << "bar lines " << i - 1 << " and " << i << " are not increasing";
        }
        // Exact positions are checked only where every line fits. The second row checks just the
        // limit and the order. Whole seconds are exact in a float, so searching by equality works.
        if (row.existingLines == 8) {
            for (float t : {2.0f, 3.0f, 4.0f}) {
                EXPECT_NE(std::find(result.begin(), result.end(), t), result.end())
                    << "the copied bar line at " << t << " s is missing";
            }
            EXPECT_EQ(NoteCount(other_), 2u) << "the range's notes were not pasted";
            EXPECT_NEAR(NoteAt(other_, 1).start, 4.5f, 1e-4) << "a pasted note is not where it was in the range";
            EXPECT_NEAR(FepGetDuration(FepIdOfTrack(other_), nullptr), DLTrackDuration(other_), 1e-3)
                << "the Fep's stored duration does not include the opened time";
        }
        // The source is made current again and the clipboard emptied before the next row resets
        // the tables they refer to.
        DLCurrentTrack = source_;
        NoteClipboardClear();
    }
}

// Notes 0 and 1 form group 5 and note 2 has no group. The copy starts at 1 s and lasts 2.5 s, just
// reaching the end of note 2 at 3.5 s.
TEST_F(NoteClipboardCopyPaste, GroupedNotesPastedIntoAnotherFepKeepTheirGroup) {
    MakeFeps({{1.0f, 2.0f}, {2.0f, 3.0f}, {3.0f, 3.5f}}, {2.0f, 4.0f}, {}, {2.0f, 4.0f});
    NoteGroupNode* group = AppendGroupNode(source_, 5, 0, {0, 1});
    group->flags = kGroupBoxed | kGroupSelected;
    NoteAt(source_, 0).groupId = 5;
    NoteAt(source_, 1).groupId = 5;
    SelectOnly({0, 1, 2});
    // The flag is set again after SelectOnly, so the group counts as selected at the copy whatever
    // the selection calls did to it.
    for (NoteGroupNode* node = DLTracks[source_].groupHead; node != nullptr; node = node->next) {
        node->flags |= kGroupSelected;
    }
    NoteClipboardKind = kClipboardNotes;
    ASSERT_EQ(CopyNotesCommand(1.0f, 2.5f), 1u);
    ASSERT_EQ(NoteClipboard.groupCount, 1u) << "the selected group was not copied";

    DLCurrentTrack = other_;
    ASSERT_EQ(PasteNotesCommand(0, 0, 4.0f, 0.0f, 0.0f), 1u);
    ASSERT_EQ(NoteCount(other_), 3u);
    // The new id is read from the first pasted note rather than expected to be 5. What must hold
    // is that both notes share it and that the destination's own group tree contains it.
    const uint32_t pastedGroup = NoteAt(other_, 0).groupId;
    ASSERT_NE(pastedGroup, 0u) << "the grouped notes lost their group";
    EXPECT_EQ(NoteAt(other_, 1).groupId, pastedGroup) << "the grouped notes were split apart";
    const NoteGroupNode* node = NoteGroupFind(&DLTracks[other_], pastedGroup);
    ASSERT_NE(node, nullptr) << "the pasted notes name a group the Fep lacks";
    EXPECT_NE(NoteAt(other_, 2).groupId, 0u) << "the notes pasted from another Fep were not made into a group";
}

// A list with its count at the limit replaces the destination's real one, so the refusal can be
// tested without creating that many notes.
TEST_F(NoteClipboardCopyPaste, FullNoteListRefusesThePasteAndKeepsItsNotes) {
    MakeFeps({{1.0f, 2.0f}}, {2.0f}, {}, {2.0f});
    SelectOnly({0});
    NoteClipboardKind = kClipboardNotes;
    ASSERT_EQ(CopyNotesCommand(1.0f, 1.0f), 1u);
    DLCurrentTrack = other_;
    // The full list is mapped but never touched beyond its first page: its first note starts after the
    // paste time, so the paste looks no further for its place.
    const size_t bytes = sizeof(DLNote) * kMaxNotesPerList;
    // An anonymous mapping reads as zeros and takes memory only for the pages that are touched, so
    // a list of the full size costs little.
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(region, MAP_FAILED) << "no address space for the full list";
    DLNoteList& list = DLTracks[other_].noteLists[0];
    // The list is a reference into the track, so assigning to it swaps the track's own list. The
    // copy keeps the original pointer and counts for putting back later.
    const DLNoteList saved = list;
    list = DLNoteList{static_cast<DLNote*>(region), kMaxNotesPerList, kMaxNotesPerList, 0};
    list.notes[0].start = list.notes[0].placementStart = 9.0f;

    EXPECT_EQ(PasteNotesCommand(0, 1, 1.0f, 0.0f, 0.0f), 0u) << "a paste into a full note list was taken";
    EXPECT_EQ(list.count, kMaxNotesPerList) << "the refused paste changed the note count";
    EXPECT_EQ(list.notes, region) << "the refused paste moved the notes";
    EXPECT_EQ(list.notes[0].start, 9.0f) << "the refused paste changed the first note";
    // The mapping starts as zeros, so a start other than 0 here would mean that a note was
    // inserted or shifted.
    EXPECT_EQ(list.notes[1].start, 0.0f) << "the refused paste wrote into the list";
    // The real list goes back before the region is unmapped, so the track is not left pointing
    // into it when the next paste and TearDown use the list.
    list = saved;
    munmap(region, bytes);
    // The same call now succeeds, which shows that the full list caused the refusal and that the
    // clipboard outlived it.
    EXPECT_EQ(PasteNotesCommand(0, 1, 1.0f, 0.0f, 0.0f), 1u) << "a paste into a list with room was refused";
}

// No copy command is called and no kind is set: PasteAtPointer does the copying itself from the
// current track's selection. Only note 0 is selected, so the one at 4 s stays out, and 1 s becomes
// the pointer's 3 s.
TEST_F(NoteClipboardCopyPaste, PasteAtThePointerCopiesTheEditRangeIntoThePointersTrack) {
    MakeFeps({{1.0f, 2.0f}, {4.0f, 4.5f}}, {2.0f, 4.0f}, {}, {2.0f, 4.0f});
    SelectOnly({0});
    ASSERT_EQ(PasteAtPointer(other_, 3.0f), 1u) << "the paste at the pointer was refused";
    EXPECT_EQ(DLCurrentTrack, other_) << "the pointer's track was not made current";
    ASSERT_EQ(NoteCount(other_), 1u) << "the edit range's note was not pasted";
    EXPECT_NEAR(NoteAt(other_, 0).start, 3.0f, 1e-5) << "the note was not pasted at the pointer";
    EXPECT_EQ(NoteCount(source_), 2u) << "the source track changed";
    EXPECT_EQ(NoteClipboardKind, kClipboardNotes) << "the edit range's kind was not taken";

    // Clearing the selection takes away the edit range, and the call must then answer 0 even
    // though the clipboard was filled by the paste before.
    NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
    EXPECT_EQ(PasteAtPointer(other_, 3.0f), 0u) << "a paste at the pointer without an edit range was taken";
}

}  // namespace
