// The chord track: which layers enable it, how many parts a bar is split into, which split wins from a
// stub scorer's scores (merging same-named voicings, extending across bars, the fret penalty), the
// shift on a plain scroll without rescoring, the entry kept for a bar scrolling out, the capo click and
// the texts of stage 2. The stub scorer rates each chord by how long it sounds in the asked span; texts
// go to a sink that measures every character as 8 points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/layer_record.h"
#include "document/view_ranges.h"
#include "editor/view/chord_track.h"
#include "editor/view/chord_track_layout.h"
#include "editor/view/editor_scroll_bars.h"
#include "editor/notes/note_view_refresh.h"
#include "editor_song_fixture.h"
#include "gui/toolkit/gui_fonts.h"
#include "gui/keyboard_strip.h"
#include "notation/chords/guitar_chord.h"
#include "recorded_shapes.h"

namespace {

// A chord sounding over [start, end) with a score per second.
struct Sounding {
    float start;
    float end;
    uint16_t chord;
    float weight;
};
// StubScorer reads this list on each call, so a test fills it before Stage1; SetUp empties it, and
// an empty list makes the scorer return 0.
std::vector<Sounding> sounding;
int scorerCalls = 0;

// Leaves its result in the score fields of GuitarChordTable and returns 1 if a listed chord sounds
// in [t0, t1), else 0. C over [0, 1) with weight 10 scores 10 both for the span [0, 1) and for the
// whole bar [0, 2), so a longer span gains nothing from silence.
int32_t StubScorer(int32_t* /*cursor*/, int32_t /*lastNote*/, int32_t /*track*/, int32_t /*key*/, float t0, float t1) {
    ++scorerCalls;
    bool any = false;
    // The table keeps its scores between calls, so without this reset the spans asked earlier
    // would add to the present one.
    for (GuitarChord& chord : GuitarChordTable) chord.score = 0.0f;
    for (const Sounding& s : sounding) {
        const float overlap = std::min(t1, s.end) - std::max(t0, s.start);
        // A chord that ends exactly at t0 or starts at t1 has an overlap of 0 and does not count
        // as sounding.
        if (overlap <= 0.0f) continue;
        // The index is not checked and must be one of the five entries that SetUp puts into the
        // table. Two soundings of the same chord add up.
        GuitarChordTable[s.chord].score += s.weight * overlap;
        any = true;
    }
    return any ? 1 : 0;
}

struct DrawnText {
    std::string text;
    Rect32 rect;
    FTFont* font;
};
// Collects the texts of one stage 2 call; Stage2 empties it first, so texts of an earlier drawing
// cannot satisfy a later check.
std::vector<DrawnText> drawn;

void SinkDraw(FTFont* font, const char16_t* text, const Rect32* rect, uint32_t /*flags*/, uint32_t /*argb*/,
              uint32_t /*halo*/) {
    std::string narrow;
    // Each UTF-16 unit is cut to one char, which keeps the text intact only for ASCII such as the
    // chord names and labels compared here.
    for (; *text != 0; ++text) narrow += static_cast<char>(*text);
    drawn.push_back(DrawnText{narrow, *rect, font});
}
void SinkMeasure(FTFont* /*font*/, const char16_t* text, int32_t* width, int32_t* height) {
    int32_t n = 0;
    while (text[n] != 0) ++n;
    *width = 8 * n;
    *height = 16;
}

// Builds one table entry. A fret of -1 is a muted string, 0 an open one, and a higher number is a
// pressed fret, which also serves as the finger number.
GuitarChord Chord(char root, const char* suffix, uint8_t baseFret, std::array<int8_t, 6> frets) {
    GuitarChord chord{};
    chord.root = root;
    // At most size - 1 characters are copied into a zeroed array, so the suffix stays terminated
    // even when it is cut.
    std::strncpy(chord.suffix, suffix, sizeof chord.suffix - 1);
    chord.baseFret = baseFret;
    for (int s = 0; s < 6; ++s) {
        chord.strings[s].fret = frets[s];
        chord.strings[s].finger = frets[s] > 0 ? static_cast<uint8_t>(frets[s]) : 0;
        // The max keeps a muted string from lowering the note: -1 counts as 0 and yields the open
        // string's note.
        chord.strings[s].note = static_cast<uint8_t>(GuitarOpenStringNotes[s] + std::max<int8_t>(frets[s], 0));
    }
    return chord;
}

// These constants index GuitarChordTable and must follow the order in which SetUp lists the
// chords.
constexpr uint16_t kC = 0;
constexpr uint16_t kAm = 1;
constexpr uint16_t kCHigh = 2;   // C voiced from fret 3
constexpr uint16_t kAmHigh = 3;  // Am voiced from fret 7
constexpr uint16_t kG5 = 4;      // G voiced from fret 5

constexpr int32_t kViewHeight = 700;
constexpr int32_t kPitchHeight = 593;
constexpr int32_t kPitchTop = kViewHeight - 40 - kPitchHeight;
constexpr double kPps = 150.0;  // a 2 s bar is 300 points: three 80-point slots, so 1 or 2 parts

// Only the addresses of these two ints matter: they stand in as distinct font pointers that the
// sinks record or ignore but never dereference.
int fontTagBold = 0;
int fontTagRegular = 0;

}  // namespace

// Replaces the chord table, the scorer, the text output and the view globals, so that a layout
// depends only on the sounding list and the selected layer. Tests run Stage1 to lay out the
// entries, then read Entries() or run Stage2 for the texts.
class ChordTrack : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        MakeNotes({});
        // The real table must be copied before the next statement overwrites it; TearDown puts it
        // back.
        savedTable = GuitarChordTable;
        GuitarChordTable = {Chord('C', "", 1, {-1, 3, 2, 0, 1, 0}), Chord('A', "m", 1, {-1, 0, 2, 2, 1, 0}),
                            Chord('C', "", 3, {-1, 1, 3, 3, 3, 1}), Chord('A', "m", 7, {1, 3, 3, 2, 1, 1}),
                            Chord('G', "", 5, {1, 3, 3, 2, 1, 1})};
        previousScorer = SetChordScorer(StubScorer);
        previousText = SetChordTrackTextServices(ChordTrackTextServices{SinkDraw, SinkMeasure});
        savedBold = FontBold16;
        savedRegular = FontText16;
        FontBold16 = reinterpret_cast<FTFont*>(&fontTagBold);
        FontText16 = reinterpret_cast<FTFont*>(&fontTagRegular);
        savedPitchBar = PitchScrollBarRect;
        PitchScrollBarRect = Rect32{0, 980, 600, 996};
        savedAreaLeft = MainAreaLeftX;
        MainAreaLeftX = kLeft - 15;
        // 150 / 32 = 4.6875. It derives from the same kPps that Stage1 hands over, so the zoom and
        // the drawing scale agree.
        ViewZoomX = static_cast<float>(kPps / 32.0);
        // The range of 24 to 97 spans 73 semitones over 593 points, about 8.12 points each; the
        // note outline test computes with the same limits.
        ViewPitchRange[0] = 24.0f;
        ViewPitchRange[1] = 97.0f;
        ShowGuitarChords = 1;
        ChordDiagramsAlwaysShown = 0;
        ChordHover = -1;
        ChordTrackDirty = false;
        ChordTrackCache.entries.clear();
        // A range of -1 matches no view that the tests ask for, so the first Stage1 has to lay the
        // chords out.
        ChordTrackCache.viewStart = ChordTrackCache.viewEnd = -1.0f;
        ChordTrackCache.scrollX = 0.0f;
        ChordTrackCache.enabled = false;
        sounding.clear();
        scorerCalls = 0;
        drawn.clear();
        // Layer 0 starts as a selected guitar layer, so tests find the track enabled unless they
        // rename or deselect it.
        NameLayer(0, u"My Gtr", 100, true);
    }
    void TearDown() override {
        GuitarChordTable = savedTable;
        SetChordScorer(previousScorer);
        SetChordTrackTextServices(previousText);
        FontBold16 = savedBold;
        FontText16 = savedRegular;
        PitchScrollBarRect = savedPitchBar;
        MainAreaLeftX = savedAreaLeft;
        ShowGuitarChords = 0;
        ChordDiagramsAlwaysShown = 0;
        ChordHover = -1;
        // One test turns MIDI learn on and leaves it on, so it is ended here for the tests that
        // follow.
        MidiLearnMode = 0;
        ChordTrackCache.entries.clear();
        ChordTrackCache.viewStart = ChordTrackCache.viewEnd = -1.0f;
        ChordTrackCache.scrollX = 0.0f;
        ChordTrackCache.enabled = false;
        EditorSong::TearDown();
    }

    static void NameLayer(uint32_t index, const char16_t* name, uint16_t id, bool selected) {
        DLTrack& track = DLTracks[DLCurrentTrack];
        // The count only grows, so renaming a low layer never drops the ones above it.
        track.layerCount = static_cast<uint16_t>(std::max<uint32_t>(track.layerCount, index + 1));
        DLLayer& layer = track.tables->layers[index];
        layer.id = id;
        // The whole flag field is overwritten, which clears other flags of the layer too.
        layer.flags = selected ? kLayerSelected : 0;
        size_t k = 0;
        // The length is not checked: the name and its terminator must fit the layer's array.
        for (; name[k] != 0; ++k) layer.name[k] = name[k];
        layer.name[k] = 0;
    }

    // Stage 1 over [viewStart, viewEnd); the shapes it appended.
    std::vector<Shape> Stage1(double viewStart, double viewEnd) {
        // Starting from 0 makes the shapes read below those of this call alone.
        shapes.count = 0;
        DrawChordTrack(&shapes.count, 1, kViewHeight, kPitchHeight, Rect32{}, Rect32{}, 0, -1, kPps, viewStart,
                       viewEnd);
        return RecordedShapes::Read(shapes.count);
    }
    // Passes an empty view range and a throwaway shape count, so the entries must come from an
    // earlier Stage1. The list is returned as a copy that later drawings do not change.
    std::vector<DrawnText> Stage2() {
        drawn.clear();
        uint32_t count = 0;
        DrawChordTrack(&count, 2, kViewHeight, kPitchHeight, Rect32{}, Rect32{}, 0, -1, kPps, 0.0, 0.0);
        return drawn;
    }
    // This is the live cache, not a copy: the next Stage1 can change or replace what the reference
    // shows.
    static const std::vector<ChordTrackEntry>& Entries() { return ChordTrackCache.entries; }
    // Compares whole texts, so looking for "C" is not satisfied by "capo 5".
    static bool Drew(const std::vector<DrawnText>& texts, const std::string& text) {
        return std::any_of(texts.begin(), texts.end(), [&](const DrawnText& d) { return d.text == text; });
    }

    RecordedShapes shapes;
    std::vector<GuitarChord> savedTable;
    ChordScorer previousScorer = nullptr;
    ChordTrackTextServices previousText{};
    FTFont* savedBold = nullptr;
    FTFont* savedRegular = nullptr;
    Rect32 savedPitchBar{};
    int32_t savedAreaLeft = 0;
};

TEST(ChordTrackSlots, BarsSplitIntoAtMostTheirBeatsAndTheirSlots) {
    struct Row {
        const char* name;
        int32_t numerator;
        int32_t slots;
        int32_t parts;
    };
    // The numerator sets a limit (6 gives 2 even with nine slots, 32 gives 16) and the room lowers
    // it further. Where the slots do not divide the beats evenly, fewer are used: 4 beats in 3
    // slots make 2 parts, and 16 beats in 5 slots make 4.
    const Row rows[] = {
        {"4/4, 300 points", 4, 3, 2}, {"4/4, wide", 4, 9, 4},     {"6/8, wide", 6, 9, 2},
        {"6/8, one slot", 6, 1, 1},   {"3/4, one slot", 3, 1, 1}, {"3/4, wide", 3, 5, 3},
        {"12/8, 2 slots", 12, 2, 2},  {"16/4, 5 slots", 16, 5, 4}, {"32/4 limit", 32, 40, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChordSlotCount(ChordSlotLimit(row.numerator), row.slots), row.parts)
            << "a bar was split into the wrong number of chord parts";
    }
}

TEST_F(ChordTrack, OnlyASelectedGuitarLayerWithoutBassEnablesIt) {
    struct Row {
        const char* name;
        const char16_t* layerName;
        uint16_t id;
        bool selected;
        bool enabled;
    };
    // "Bass Guitar" shows that bass outweighs guitar in a name. Id 100 leaves the decision to the
    // name, as "Gtr" or in capitals, while id 5 enables the track under a name that says nothing
    // of guitars.
    const Row rows[] = {
        {"Bass Guitar", u"Bass Guitar", 100, true, false}, {"My Gtr", u"My Gtr", 100, true, true},
        {"unselected guitar", u"Guitar", 100, false, false}, {"ACOUSTIC", u"ACOUSTIC 2", 100, true, true},
        {"built-in guitar type", u"Strings", 5, true, true},   {"piano", u"Piano", 0, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NameLayer(0, row.layerName, row.id, row.selected);
        EXPECT_EQ(ChordTrackLayerSelected(DLCurrentTrack), row.enabled) << "the chord track's layer test failed";
    }

    // The last row left layer 0 as a piano, so the guitar has to be set again before drawing.
    NameLayer(0, u"My Gtr", 100, true);
    sounding = {{0.0f, 2.0f, kC, 10.0f}};
    // Nothing is hovered here, so without this option Stage1 would have no box to draw.
    ChordDiagramsAlwaysShown = 1;
    EXPECT_FALSE(Stage1(0.0, 6.1).empty()) << "a guitar layer drew no chord box";
    MidiLearnMode = 1;
    // The view range is the same as before and the cache still holds the C. Asking for a new
    // layout covers that path under MIDI learn as well.
    ChordTrackDirty = true;
    ChordTrackCache.buildTime = 0;
    EXPECT_TRUE(Stage1(0.0, 6.1).empty()) << "chord boxes were drawn while MIDI learn is on";
    EXPECT_TRUE(Stage2().empty()) << "chord names were drawn while MIDI learn is on";
}

TEST_F(ChordTrack, TwoChordsOfABarSplitItUnlessTheHandMovesFar) {
    struct Row {
        const char* name;
        uint16_t second;
        size_t entries;
    };
    // C then Am scores (10 + 10) x 0.97 against 10 for the whole bar; an Am from fret 7 costs
    // max(0.1, 1 - 0.6) more, so the whole bar wins.
    const Row rows[] = {{"Am in first position", kAm, 2}, {"Am from fret 7", kAmHigh, 1}};
    // With the factors above, the near Am gives 20 x 0.97 = 19.4 against 10 and the bar splits.
    // For the far one the factor is 1 - 0.6 = 0.4, and 19.4 x 0.4 = 7.76 stays below 10.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both rows ask for the same view range; without this reset the second row would still see
        // the first row's entries.
        ChordTrackCache.viewStart = -1.0f;
        sounding = {{0.0f, 1.0f, kC, 10.0f}, {1.0f, 2.0f, row.second, 10.0f}};
        Stage1(0.0, 6.1);
        ASSERT_EQ(Entries().size(), row.entries) << "the bar was laid out with the wrong number of chords";
        // In the one-entry row C and the high Am both score 10 over the whole bar, so this also
        // pins that the tie goes to the earlier table entry.
        EXPECT_EQ(Entries()[0].chord, kC) << "the first chord of the bar is wrong";
        EXPECT_EQ(Entries()[0].xStart, kLeft) << "the first chord does not start at the bar";
        if (row.entries == 2) {
            // The first half lasts 1 s, which is 150 points at kPps.
            EXPECT_EQ(Entries()[0].xEnd, kLeft + 150) << "the first chord does not end at the bar's middle";
            EXPECT_EQ(Entries()[1].chord, row.second) << "the second half's chord is wrong";
            EXPECT_EQ(Entries()[1].xStart, kLeft + 150) << "the second chord does not start at the middle";
        }
    }
}

TEST_F(ChordTrack, SameNamedVoicingsMergeAndAHeldChordExtendsAcrossBars) {
    // Two voicings of C in the halves of bar 0 make one entry that takes the better-scored voicing.
    sounding = {{0.0f, 1.0f, kC, 10.0f}, {1.0f, 2.0f, kCHigh, 12.0f}};
    // The halves score (10 + 12) x 0.97 = 21.34 against 12 for the best single chord, so the bar
    // is split first and the equal names are joined afterwards.
    Stage1(0.0, 6.1);
    ASSERT_EQ(Entries().size(), 1u) << "two voicings of one chord were not merged";
    EXPECT_EQ(Entries()[0].chord, kCHigh) << "the merged entry did not take the better voicing";
    EXPECT_EQ(Entries()[0].xEnd, kLeft + 300) << "the merged entry does not reach the bar's end";

    // A chord held over bars 0 and 1 is one entry reaching the end of bar 1.
    ChordTrackCache.viewStart = -1.0f;
    sounding = {{0.0f, 4.0f, kAm, 10.0f}};
    // Each bar scores 20 as a whole and (10 + 10) x 0.97 = 19.4 in halves, so neither is split and
    // the equal neighbours become one entry.
    Stage1(0.0, 6.1);
    ASSERT_EQ(Entries().size(), 1u) << "a chord held over two bars was shown twice";
    // lastBar counts from 0 and is inclusive, so 1 means the entry covers two bars.
    EXPECT_EQ(Entries()[0].lastBar, 1) << "the held chord's entry does not cover the second bar";
    EXPECT_EQ(Entries()[0].xEnd, kLeft + 600) << "the held chord's entry does not reach the second bar's end";
}

TEST_F(ChordTrack, AScrollShiftsTheChordsWithoutScoringAgainAndKeepsTheBarScrollingOut) {
    // The G sounds until 10 s so that the later view, which ends at 8.6 s, still finds it.
    sounding = {{0.0f, 4.0f, kC, 10.0f}, {4.0f, 10.0f, kG5, 10.0f}};
    Stage1(0.0, 6.1);
    ASSERT_EQ(Entries().size(), 2u) << "the chords of the first bars were not laid out";
    // The count after the first layout is the baseline: it must stand still for the plain scroll
    // and rise for the new range.
    const int calls = scorerCalls;
    ViewScrollX = 30.0f;
    Stage1(0.0, 6.1);
    EXPECT_EQ(scorerCalls, calls) << "a scroll within the same view range scored the chords again";
    EXPECT_EQ(Entries()[0].xStart, kLeft - 30) << "the chords did not move with the scroll";
    EXPECT_EQ(Entries()[0].nameRect.left, kLeft - 30) << "the chord name did not move with the scroll";

    // The view moves right by 2.5 s: bar 1 begins left of it and is not scored again, but its chord
    // (the C entry covering bars 0 and 1) stays, shifted by the scroll.
    ViewScrollX = 375.0f;
    // The 2.5 s are 375 points at 150 points per second, matching the scroll set above; the range
    // keeps its length of 6.1 s.
    Stage1(2.5, 8.6);
    EXPECT_GT(scorerCalls, calls) << "a new view range was not scored";
    ASSERT_GE(Entries().size(), 2u) << "the bar scrolling out lost its chord";
    EXPECT_EQ(Entries()[0].chord, kC) << "the kept entry is not the chord of the bar scrolling out";
    // The C ends at 4 s, 600 points from the song's start, and so now lies 225 points right of
    // kLeft.
    EXPECT_EQ(Entries()[0].xEnd, kLeft + 600 - 375) << "the kept entry was not shifted by the scroll";
    EXPECT_EQ(Entries()[1].chord, kG5) << "the chord of the next bar is missing";
}

TEST_F(ChordTrack, ANameClickMovesTheCapoAndTheTextsFollow) {
    sounding = {{0.0f, 2.0f, kC, 10.0f}, {2.0f, 4.0f, kG5, 10.0f}};
    // The capo is kept in the track itself and is set before the layout; the names expected below
    // remain C and G.
    DLTracks[DLCurrentTrack].chordDiagramMode = 5;
    Stage1(0.0, 6.1);
    ASSERT_EQ(Entries().size(), 2u);
    std::vector<DrawnText> texts = Stage2();
    EXPECT_TRUE(Drew(texts, "capo 5")) << "the capo label is missing";
    EXPECT_TRUE(Drew(texts, "C") && Drew(texts, "G")) << "a chord name is missing";
    // The G is voiced from fret 5, so its box would carry this label if it were drawn.
    EXPECT_FALSE(Drew(texts, "5fr")) << "a chord box's fret label showed without hover";

    // The names start right of the capo label.
    const auto name = std::find_if(texts.begin(), texts.end(), [](const DrawnText& d) { return d.text == "C"; });
    // "capo 5" has 6 characters of 8 points in the sink, 48 in all, with 4 points on either side:
    // the first name may start at MainAreaLeftX + 56.
    EXPECT_GE(name->rect.left, MainAreaLeftX + 4 + 8 * 6 + 4) << "a chord name overlaps the capo label";

    // Hover the G and click: capo 5 becomes 0 and the label goes.
    const Rect32 g = Entries()[1].nameRect;
    ChordHoverClear();
    // The hit test takes x relative to the main area, while nameRect is in view coordinates, hence
    // the subtraction. The 2 points move the pointer inside the rectangle.
    ASSERT_TRUE(ChordTrackHitTest(g.left + 2 - MainAreaLeft(true), g.top + 2)) << "the chord name was not hit";
    EXPECT_EQ(ChordHover, 1);
    texts = Stage2();
    EXPECT_TRUE(Drew(texts, "5fr")) << "the hovered chord from fret 5 shows no fret label";
    // Only C has a muted string, the G plays all six, so an "x" could come from C's box alone.
    EXPECT_FALSE(Drew(texts, "x")) << "the box of a chord that is not hovered was labelled";
    const auto hovered = std::find_if(texts.begin(), texts.end(), [](const DrawnText& d) { return d.text == "G"; });
    EXPECT_EQ(hovered->font, FontBold16) << "the hovered chord name is not drawn bold";
    ChordDiagramsAlwaysShown = 1;
    texts = Stage2();
    EXPECT_TRUE(Drew(texts, "x") && Drew(texts, "o")) << "C's muted and open strings are not marked";
    EXPECT_FALSE(Drew(texts, "1fr")) << "a chord from the first fret shows a fret label";
    ChordDiagramsAlwaysShown = 0;

    // The click takes no position: it acts on the hover that the hit test above stored in
    // ChordHover.
    EXPECT_TRUE(ChordTrackClick()) << "a click on a chord name was not taken";
    EXPECT_EQ(DLTracks[DLCurrentTrack].chordDiagramMode, 0) << "the capo did not wrap from 5 to 0";
    EXPECT_TRUE(ChordTrackDirty) << "the capo click did not ask for a new layout";
    // No Stage1 runs in between, so the label must follow the track's capo directly and not wait
    // for the new layout.
    EXPECT_FALSE(Drew(Stage2(), "capo 5")) << "the capo label stayed after the capo went to 0";

    ChordHoverClear();
    EXPECT_FALSE(ChordTrackClick()) << "a click away from chord names moved the capo";
    EXPECT_FALSE(ChordTrackHitTest(0, 0)) << "a point away from the names hit a chord";
}

TEST_F(ChordTrack, AShownBoxDrawsFretsStringsAndNoteOutlines) {
    sounding = {{0.0f, 2.0f, kC, 10.0f}};
    ChordDiagramsAlwaysShown = 1;
    const std::vector<Shape> drawnShapes = Stage1(0.0, 6.1);
    ASSERT_EQ(Entries().size(), 1u);
    const Rect32 box = Entries()[0].boxRect;
    // The fret grid begins 28 points below the top of the box.
    const float top = static_cast<float>(box.top + 28);
    int frets = 0;
    int nut = 0;
    for (const Shape& s : drawnShapes) {
        // A fret line is recognised as a horizontal shape that starts half a point left of the
        // box; other shapes of the drawing are passed over.
        if (s.y == s.y3 && s.x == static_cast<float>(box.left) - 0.5f) {
            ++frets;
            // The nut is an extra line one point above the top fret line, which makes 6 + 1 = 7
            // lines in total.
            if (s.y == top - 1.0f) ++nut;
        }
    }
    EXPECT_EQ(frets, 7) << "a chord box lacks its six fret lines and the nut";
    EXPECT_EQ(nut, 1) << "the nut is not doubled";
    // C's lowest played string sounds MIDI 48: its outline spans the chord's x range at 47.5 .. 48.5.
    const float y = static_cast<float>(kViewHeight - 40) - (48.5f - 24.0f) * kPitchHeight / (97.0f - 24.0f);
    // The upper edge of note 48 is at 660 - 24.5 x 593 / 73, about 460.98, cut to 460; one point
    // either way is accepted. The x test leaves out shapes left of the bar.
    const bool outlined = std::any_of(drawnShapes.begin(), drawnShapes.end(), [&](const Shape& s) {
        return std::abs(s.y - std::trunc(y)) <= 1.0f && s.x >= static_cast<float>(kLeft) - 1.0f;
    });
    EXPECT_TRUE(outlined) << "the chord's notes are not outlined on the pitch axis";
}

TEST_F(ChordTrack, ChordsAppearOnceAGuitarLayerIsSelectedWithoutAViewChange) {
    sounding = {{0.0f, 2.0f, kC, 10.0f}};
    NameLayer(0, u"My Gtr", 100, false);
    Stage1(0.0, 6.1);
    EXPECT_TRUE(Entries().empty()) << "chords were laid out with no guitar layer selected";
    NameLayer(0, u"My Gtr", 100, true);
    // The view range is unchanged and the test neither resets nor dirties the cache, so the change
    // of selection alone has to cause the layout.
    Stage1(0.0, 6.1);
    EXPECT_EQ(Entries().size(), 1u) << "selecting a guitar layer did not bring the chords in the same view";
}
