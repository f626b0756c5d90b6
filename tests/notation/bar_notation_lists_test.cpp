// Bar notation lists and the measure content builder: empty and rests-only answers, elements of notes
// outside the track, units fixed when the list is made, grouping across another voice and not across
// a gap, the text form, lowest and highest note index; a tuplet note inside a running tuplet, a note
// sounding at the bar end, a rest up to the bar end, and notes on a staff or voice without a slot.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/timing/bar_lines.h"
#include "notation/score/bar_notation_list.h"
#include "notation/score/bar_ref.h"
#include "notation/score/measure_content.h"
#include "notation/score/note_element.h"
#include "notation/score/rest_element.h"
#include "score_track_fixture.h"

namespace {

// A note of the track written over units [from, to) of bar 0.
INote* PlainNote(uint32_t noteIndex, uint32_t from, uint32_t to) {
    const RhythmNode node(0);
    // Takes the end unit, not a length: from 0 to 2 covers units 0 and 1. The start and the end
    // are separate positions of zero length, told apart by the second argument.
    return new INote(NotePosition(0.0, 1, {0, noteIndex}, UnitSpan(from, 0), node, 0),
                     NotePosition(0.0, 0, {0, noteIndex}, UnitSpan(to, 0), node, 0));
}

IRest* PlainRest(uint32_t noteIndex, uint32_t from, uint32_t length) {
    // Unlike PlainNote this takes a length, so from 4 with length 4 ends at unit 8.
    return new IRest(UnitSpan(from, length), BarNoteKey{0, noteIndex}, 0, 0.0f);
}

// The elements the measure produced, owned by the caller.
std::vector<std::unique_ptr<INotation>> Take(MeasureContent& measure) {
    std::vector<std::unique_ptr<INotation>> taken(measure.Output().begin(), measure.Output().end());
    // The measure must let go of the pointers, or the elements would have two owners.
    measure.Output().clear();
    return taken;
}

}  // namespace

class BarNotationLists : public ScoreTrackFixture {
protected:
    // A current 4/4 track of the notes with one bar line at 2 s (bar 0 from 0 s): 16 units of 0.125 s.
    int32_t Bar(const std::vector<std::pair<float, float>>& notes) {
        // The metre is set before the notes are added, and the track gets the same signature
        // below, so both agree on 16 units to the bar.
        Metre(4, 4);
        const int32_t track = AddNotes(notes);
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        DLSetBarLine(0, track, 2.0f);
        // Closes bar 1, where notes lie that start or sound past 2 s.
        DLSetBarLine(1, track, 4.0f);
        return track;
    }
};

TEST_F(BarNotationLists, EmptyAndRestsOnlyListsAndNotesOutsideTheTrack) {
    const int32_t track = Bar({{0.0f, 0.5f}, {0.5f, 1.0f}});
    BarNotationList empty;
    EXPECT_EQ(empty.FirstOfVoice(0, 0), nullptr);
    EXPECT_EQ(empty.LastOfVoice(0, 0), nullptr);
    EXPECT_EQ(empty.FirstNoteOfVoice(0, 0), nullptr);
    EXPECT_EQ(empty.LastNoteOfVoice(0, 0), nullptr);
    EXPECT_FALSE(empty.HasElementOfVoice(0, 0));
    EXPECT_FALSE(empty.HasNoteOfVoice(0, 0));
    // The largest 32-bit value means no note, so a caller must test for it before using the answer
    // as an index.
    EXPECT_EQ(empty.NoteIndexExtreme(true), 4294967295u) << "an empty list has no lowest note";
    EXPECT_EQ(empty.Describe(), "");
    empty.RemoveFirstOfVoice(0, 0);  // nothing to remove: no crash

    BarNotationList rests;
    // The two rests belong to notes 0 and 1, which lets the voice of one change later without
    // touching the other.
    IRest* first = PlainRest(0, 0, 4);
    IRest* second = PlainRest(1, 4, 4);
    rests.Append(first);
    rests.Append(second);
    EXPECT_EQ(rests.FirstOfVoice(0, 0), first);
    EXPECT_EQ(rests.LastOfVoice(0, 0), second);
    EXPECT_EQ(rests.FirstNoteOfVoice(0, 0), nullptr) << "a rest was taken for a note";
    EXPECT_EQ(rests.LastNoteOfVoice(0, 0), nullptr) << "a rest was taken for a note";

    BarNotationList outside;
    outside.Append(PlainRest(7, 0, 4));  // the track has two notes
    EXPECT_FALSE(outside.HasElementOfVoice(0, 0)) << "an element of a note past the track matched a voice";
    // The voice changes after the rests were appended. The list stores no voice of its own, so the
    // second rest moves to voice 2 at once.
    NoteAt(track, 1).voice = 2;
    EXPECT_EQ(rests.LastOfVoice(0, 0), first) << "the voice of an element is its note's voice";
    EXPECT_EQ(rests.LastOfVoice(0, 2), second);
}

TEST_F(BarNotationLists, WholeBarRestsKeepTheUnitsOfTheListsMaking) {
    Bar({{0.0f, 0.5f}});
    BarNotationList list;
    // The metre changes between making the list and adding the rest. Reading it only now would
    // give a span of 12 units instead of 16.
    Metre(3, 4);
    list.AddWholeBarRest(BarNoteKey{0, 0}, 0.0, 2.0);
    const auto* rest = dynamic_cast<const IRest*>(list.FirstOfVoice(0, 0));
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->GetSpan(), UnitSpan(0, 16)) << "the rest should span the 4/4 bar the list was made in";
    EXPECT_EQ(rest->WholeBar(), 1u);
    EXPECT_EQ(rest->Time(), 2.0f) << "a whole-bar rest stands at the bar's end";
}

TEST_F(BarNotationLists, GroupingAcrossAnotherVoiceButNotAcrossAGap) {
    const struct {
        const char* name;
        uint32_t secondFrom;  // units: the first eighth is [0, 2)
        const char* links;    // beam links of the first and the second note after the build
    } rows[] = {
        {"touching eighths", 2, "13"},
        {"eighths with a gap", 3, "00"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // Note 1 overlaps both eighths and gets voice 1, so it stands between them in the list but
        // not in their voice.
        const int32_t track = Bar({{0.0f, 0.25f}, {0.0f, 0.5f}, {0.25f, 0.5f}});
        NoteAt(track, 1).voice = 1;
        BarNotationList list;
        INote* first = PlainNote(0, 0, 2);
        // Only the element's units move between the rows, while the note times stay touching, so
        // the gap is judged by the written units. From 3 leaves unit 2 uncovered.
        INote* second = PlainNote(2, row.secondFrom, row.secondFrom + 2);
        list.Append(first);
        list.Append(PlainNote(1, 0, 4));  // another voice between the two
        list.Append(second);
        MeasureContent measure(TimeSig(4, 4), BarRef(0, -1), 16);
        // The measure received no events and the maps are empty, so the build adds nothing and
        // only groups the three elements present.
        list.BuildFromMeasure(measure, {}, {});
        // Joins the two link values into one text: "13" is link 1 on the first note and 3 on the
        // second.
        const std::string links = std::to_string(first->Values().At(0).link) + std::to_string(second->Values().At(0).link);
        EXPECT_EQ(links, row.links) << "beam links of the two eighths";
        EXPECT_EQ(list.Count(), 3u);
    }
}

TEST_F(BarNotationLists, TextFormAndNoteIndexExtremes) {
    Bar({{0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 1.5f}});
    BarNotationList list;
    // The element with the highest index comes first, so a search that trusts the list order would
    // give wrong extremes.
    INote* note = PlainNote(2, 0, 1);
    IRest* rest = PlainRest(0, 1, 4);
    list.Append(note);
    list.Append(rest);
    list.Append(PlainRest(2, 5, 4));
    // Every line ends with a newline, the last one included.
    EXPECT_EQ(list.Describe(), note->Describe() + "\n" + rest->Describe() + "\n" + list.LastOfVoice(0, 0)->Describe() + "\n");
    // Starts as true, so a false afterwards must have been written by the call.
    bool isNote = true;
    EXPECT_EQ(list.NoteIndexExtreme(true, &isNote), 0u);
    EXPECT_FALSE(isNote) << "the lowest index belongs to a rest";
    // The first note and the last rest both have index 2, and the later one decides the flag.
    EXPECT_EQ(list.NoteIndexExtreme(false, &isNote), 2u);
    EXPECT_FALSE(isNote) << "a tie for the highest index goes to the latest element";
    list.RemoveFirstOfVoice(0, 0);
    EXPECT_EQ(list.FirstOfVoice(0, 0), rest) << "removing the first element should leave the rest first";
}

TEST_F(BarNotationLists, ATupletNoteInsideARunningTupletOpensNoNode) {
    // Three notes of a sixth of a second fill 0.5 s, which is one beat of four units.
    const int32_t track = Bar({{0.0f, 1.0f / 6}, {1.0f / 6, 2.0f / 6}, {2.0f / 6, 0.5f}});
    for (uint32_t i = 0; i < 3; ++i) NoteAt(track, i).levelFlags |= kNoteTupletMarks;
    MeasureContent measure(TimeSig(4, 4), BarRef(0, -1), 16);
    // A note's start comes before its end and each end before the next start, the order in which
    // the events occur in time.
    for (uint32_t i = 0; i < 3; ++i) {
        measure.AddNoteEvent(i, true);
        measure.AddNoteEvent(i, false);
    }
    const auto elements = Take(measure);
    ASSERT_EQ(elements.size(), 3u) << "each tuplet note should make one element";
    for (uint32_t i = 0; i < 3; ++i) {
        const auto* note = dynamic_cast<const INote*>(elements[i].get());
        ASSERT_NE(note, nullptr);
        ASSERT_GE(note->ValueCount(), 1u);
        EXPECT_EQ(note->Values().At(0).tupletDen, 3) << "note " << i << " is not written as a triplet";
        // Positions 0, 1 and 2 show one shared triplet. If every note opened its own, each
        // position would be 0.
        EXPECT_EQ(note->Values().At(0).tupletPos, i) << "note " << i << " opened a tuplet of its own";
    }
    EXPECT_TRUE(measure.CurrentNode(0).IsTuplet());
    EXPECT_EQ(measure.CurrentNode(0).Complete(), 1u) << "the three notes should fill the triplet";
}

TEST_F(BarNotationLists, BarEndsContinueANoteOrRestUpToTheLine) {
    // With 16 units to the bar, the note from 1.0 s follows a rest of 8 units and is cut to units
    // 8 to 16. In the second row the rest fills units 4 to 16 and carries the index of note 1.
    // With no later note, no rest is added.
    const struct {
        const char* name;
        std::vector<std::pair<float, float>> notes;
        uint32_t lastIsNote;       // the last element is a note (else a rest)
        UnitSpan lastSpan;
        uint32_t lastNoteIndex;
        uint32_t elements;
    } rows[] = {
        {"a note sounding at the bar end", {{1.0f, 3.0f}}, 1, UnitSpan(8, 8), 0, 2},
        {"a rest up to the bar end before a later note", {{0.0f, 0.5f}, {3.0f, 3.5f}}, 0, UnitSpan(4, 12), 1, 2},
        {"nothing after the last note", {{0.0f, 0.5f}}, 1, UnitSpan(0, 4), 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        Bar(row.notes);
        MeasureContent measure(TimeSig(4, 4), BarRef(0, -1), 16);
        VoiceEventMap last;
        VoiceNoteIndexMap indices;
        measure.AddNoteEvent(0, true);
        // First recorded as started; it is replaced by an ended event only if the note stops by
        // the bar line at 2.0 s.
        last[{0, 0}] = VoiceEvent{0, 1};
        if (row.notes[0].second <= 2.0f) {
            measure.AddNoteEvent(0, false);
            last[{0, 0}] = VoiceEvent{0, 0};
        }
        // Only note 0 is listed for the bar, so the index 1 of the closing rest has to come from
        // the track.
        indices[{0, 0}] = {0};
        BarNotationList list;
        list.BuildFromMeasure(measure, last, indices);
        ASSERT_EQ(list.Count(), row.elements);
        const INotation* tail = list.LastOfVoice(0, 0);
        ASSERT_NE(tail, nullptr);
        EXPECT_EQ(tail->IsNote(), row.lastIsNote != 0);
        EXPECT_EQ(tail->GetSpan(), row.lastSpan);
        // 99 is no index of these tracks, so a call that wrote nothing would fail the check.
        uint32_t index = 99;
        tail->GetNoteIndex(&index);
        EXPECT_EQ(index, row.lastNoteIndex);
        if (row.lastIsNote != 0) {
            EXPECT_EQ(tail->IsTiedToNext(), row.notes[0].second > 2.0f) << "continuation mark";
        }
    }
}

TEST_F(BarNotationLists, NotesOnAStaffOrVoiceWithoutASlotArePassedOver) {
    const struct {
        const char* name;
        uint8_t staff;
        uint8_t voice;
    } rows[] = {{"staff 2", 2, 0}, {"voice 4", 0, 4}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResetTable();
        // The note starts at 0.5 s, so with a slot it would have produced a note and possibly a
        // rest before it.
        const int32_t track = Bar({{0.5f, 1.0f}});
        NoteAt(track, 0).staff = row.staff;
        NoteAt(track, 0).voice = row.voice;
        MeasureContent measure(TimeSig(4, 4), BarRef(0, -1), 16);
        measure.AddNoteEvent(0, true);
        measure.AddNoteEvent(0, false);
        VoiceEventMap last;
        // The missing slot is named here too, so FinishBar has to pass over it just as
        // AddNoteEvent does.
        last[{row.staff, row.voice}] = VoiceEvent{0, 0};
        measure.FinishBar(last, {});
        EXPECT_TRUE(measure.Output().empty()) << "a note without a slot produced elements";
    }
}
