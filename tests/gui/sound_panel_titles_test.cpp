// The Sound family panels' titles say what their sounds and effects will act on: nothing without a
// track, the selected note or notes, the whole track's layers (Master without one), a time selection and
// its layer, an empty time range (none while the palette's zero-length flag is set); in MIDI-learn mode
// the controller or key being learnt, the input to learn for, and the Loops panel as not assignable.
// Their sliders show knobs only while the palette has something to act on.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "../document/note_set_fixture.h"
#include "audio_io/input_layers/device_config_file.h"
#include "audio_io/input_layers/midi_learn.h"
#include "document/analysis/midi_learn_state.h"
#include "document/tracks/layer_record.h"
#include "gui/gui_panels.h"
#include "gui/panel_titles.h"
#include "sounds/palette_targets.h"
#include "document/selection/selection_view_state.h"

namespace {

// Puts a two-panel record set, a one-layer track, the note selection and the palette's globals
// into a chosen state, then compares what the title and slider code makes of it with a table of
// expected values. Titles go through TitleOf, which has PanelTitleText write into the panel's
// header and reads the text back; knob visibility is asked of SliderKnobShown directly. Select
// replaces the selection and the layer's flags in one go, and needs MakeTrack to have run first.
// The MIDI-learn and palette inputs are program globals, so TearDown puts them back for the next
// test.
constexpr uint32_t kSoundsPanel = 7;
constexpr uint32_t kLoopsPanel = 8;

class SoundPanelTitles : public NoteSetFixture {
protected:
    void SetUp() override {
        NoteSetFixture::SetUp();
        // The order of this list fixes the indexes TitleOf relies on: the Sounds panel at 0 and
        // the Loops panel at 1.
        for (uint32_t id : {kSoundsPanel, kLoopsPanel}) {
            panels_.emplace_back();
            InitPanel(&panels_.back(), id, kPanelSideLeft, 0, kPanelOpen, 240, 420, 0);
        }
    }
    void TearDown() override {
        // These globals outlive a test, and the tests that don't set them count on the values left
        // here: no learning, nothing learnt (-1), the zero-length flag clear and the range switch
        // on.
        MidiLearnMode = 0;
        MidiLearnController = -1;
        MidiLearnPitch = -1;
        PaletteSelectionTargetFlag = false;
        SoundToolsRangeSwitch = 1;
        NoteSetFixture::TearDown();
    }

    // A current track of three notes on one layer named "Piano".
    static void MakeTrack() {
        // The selection rows are matched to these notes: note 1 goes with 1.0 to 1.5, and notes 0
        // and 2 together with 0.0 to 2.5.
        FixtureTrack table = BodilessTrack({0.0f, 1.0f, 2.0f}, 0.5f);
        table.layers = {FixtureLayer{1, 0}};
        const int32_t track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        // std::u16string::copy writes exactly five units and no terminator, so the count must
        // follow the name's length and the unit after it must already be zero.
        std::u16string(u"Piano").copy(PianoLayer().name, 5);
    }
    // Looked up through the current track on each call, so a track must be current before this is
    // used.
    static DLLayer& PianoLayer() { return DLTrackTablesOf(&DLTracks[DLCurrentTrack])->layers[0]; }
    // Writes the selection set in place. The layer's flags are overwritten, not merged, so a row
    // without a layer also clears the mark left by the row before it.
    static void Select(std::vector<uint32_t> notes, float start, float end, bool layer) {
        NoteSelectionSet->count = 0;
        for (uint32_t n : notes) NoteSelectionSet->indexes[NoteSelectionSet->count++] = n;
        NoteSelectionSet->start = start;
        NoteSelectionSet->end = end;
        PianoLayer().flags = layer ? kLayerSelected : 0;
    }
    // An id other than kSoundsPanel picks the Loops record. The title sits in the second header
    // entry, and std::get throws if that entry holds anything but text.
    std::u16string TitleOf(uint32_t panel) {
        GuiPanel& record = panels_[panel == kSoundsPanel ? 0 : 1];
        PanelTitleText(&record);
        return std::get<PanelTextPayload>(record.header.entries[1].payload).text;
    }
    std::vector<GuiPanel> panels_;
};

}  // namespace

TEST_F(SoundPanelTitles, TitlesFollowTheSelection) {
    // The short name is taken from the panel kind, so the rows check only what is added after it.
    const std::u16string n(PanelKind(kSoundsPanel).shortName);
    // Has to come before MakeTrack, as it needs the state without a track.
    EXPECT_EQ(TitleOf(kSoundsPanel), n) << "without a track the title is the short name";
    MakeTrack();
    // The range 0 to 999999 is how these rows express that no time is selected; a narrower range
    // counts as a time selection even with no notes in it.
    const struct {
        const char* name;
        std::vector<uint32_t> notes;
        float start;
        float end;
        bool layer;
        std::u16string title;
    } kRows[] = {
        {"no selection and no layer", {}, 0.0f, 999999.0f, false, n + u" - Master"},
        {"no selection, one layer", {}, 0.0f, 999999.0f, true, n + u" - Piano"},
        {"one note", {1}, 1.0f, 1.5f, false, n + u" - Selected Note"},
        {"two notes", {0, 2}, 0.0f, 2.5f, false, n + u" - Selected Notes"},
        {"a time range", {}, 0.25f, 1.75f, false, n + u" - Selected Time"},
        {"a time range on a layer", {}, 0.25f, 1.75f, true, n + u" - Selected Piano"},
        {"an empty time range", {}, 1.25f, 1.25f, false, n + u" - Select Audio / Layer"},
    };
    for (const auto& row : kRows) {
        Select(row.notes, row.start, row.end, row.layer);
        EXPECT_EQ(TitleOf(kSoundsPanel), row.title) << row.name;
    }
}

TEST_F(SoundPanelTitles, AnEmptyTimeRangeCountsAsNoneOnlyWhileTheZeroLengthFlagIsSet) {
    MakeTrack();
    const std::u16string n(PanelKind(kSoundsPanel).shortName);
    // The flag matters only when start equals end: 1.25 to 1.25 becomes Master, while the reversed
    // 1.5 to 1.25 still asks for a selection and 0.25 to 1.75 is still Selected Time.
    const struct {
        const char* name;
        float start;
        float end;
        bool layer;
        bool flag;
        std::u16string title;
    } kRows[] = {
        {"an empty range without the flag", 1.25f, 1.25f, false, false, n + u" - Select Audio / Layer"},
        {"an empty range with the flag", 1.25f, 1.25f, false, true, n + u" - Master"},
        {"an empty range on a layer with the flag", 1.25f, 1.25f, true, true, n + u" - Piano"},
        {"a reversed range with the flag", 1.5f, 1.25f, false, true, n + u" - Select Audio / Layer"},
        {"a real range with the flag", 0.25f, 1.75f, false, true, n + u" - Selected Time"},
    };
    for (const auto& row : kRows) {
        Select({}, row.start, row.end, row.layer);
        PaletteSelectionTargetFlag = row.flag;
        EXPECT_EQ(TitleOf(kSoundsPanel), row.title) << row.name;
    }
}

TEST_F(SoundPanelTitles, SoundSlidersShowTheirKnobsOnlyWithSomethingToActOn) {
    MakeTrack();
    PanelEntry slider{};
    slider.kind = kEntrySlider;
    // The payload must hold the slider alternative before the loop, because std::get there changes
    // builderValue in place.
    slider.payload = PanelSliderPayload{};
    // The empty range 1.25 to 1.25 alone hides the knob, and a selected note does not bring it
    // back. The later rows each add an input to that case; the last two differ only in the range
    // switch, which decides whether a selected layer is enough.
    const struct {
        const char* name;
        std::vector<uint32_t> notes;
        float start;
        float end;
        bool layer;
        bool flag;
        uint32_t builderValue;
        int8_t controller;
        uint8_t rangeSwitch;
        bool shown;
    } kRows[] = {
        {"the whole range", {}, 0.0f, 999999.0f, false, false, 0, -1, 1, true},
        {"a time range", {}, 0.25f, 1.75f, false, false, 0, -1, 1, true},
        {"an empty range", {}, 1.25f, 1.25f, false, false, 0, -1, 1, false},
        {"a note with an empty range", {1}, 1.25f, 1.25f, false, false, 0, -1, 1, false},
        {"an empty range with the zero-length flag", {}, 1.25f, 1.25f, false, true, 0, -1, 1, true},
        {"an empty range with a builder value", {}, 1.25f, 1.25f, false, false, 0x80, -1, 1, true},
        {"an empty range while a controller is learnt", {}, 1.25f, 1.25f, false, false, 0, 7, 1, true},
        {"an empty range while sounds go to the layer", {}, 1.25f, 1.25f, true, false, 0, -1, 0, true},
        {"an empty range on a layer with the range switch on", {}, 1.25f, 1.25f, true, false, 0, -1, 1, false},
    };
    for (const auto& row : kRows) {
        Select(row.notes, row.start, row.end, row.layer);
        PaletteSelectionTargetFlag = row.flag;
        std::get<PanelSliderPayload>(slider.payload).builderValue = row.builderValue;
        // Mode 2 is paired with a controller number, so the row with controller 7 is learning and
        // the rows with -1 are not.
        MidiLearnMode = row.controller >= 0 ? 2 : 0;
        MidiLearnController = row.controller;
        SoundToolsRangeSwitch = row.rangeSwitch;
        EXPECT_EQ(SliderKnobShown(slider), row.shown) << row.name;
    }
}

TEST_F(SoundPanelTitles, MidiLearnTitlesNameWhatIsLearnt) {
    MakeTrack();
    Select({}, 0.0f, 999999.0f, false);
    const std::u16string n(PanelKind(kSoundsPanel).shortName);
    MidiLearnMode = 1;
    EXPECT_EQ(TitleOf(kSoundsPanel), n + u" - Select Input") << "learning with nothing to learn for";
    EXPECT_EQ(TitleOf(kLoopsPanel), std::u16string(PanelKind(kLoopsPanel).shortName) + u" - Not Assignable");
    // The mode stays at 1 here; selecting the layer is the only change that replaces the request
    // for an input.
    PianoLayer().flags = kLayerSelected;
    EXPECT_EQ(TitleOf(kSoundsPanel), n + u" - Piano") << "learning for the selected layer";
    MidiLearnMode = 2;
    MidiLearnController = 1;
    // What was learnt comes before what it is for. The expected name comes from
    // DeviceControllerName itself, so this checks its place in the title and not its wording.
    EXPECT_EQ(TitleOf(kSoundsPanel), n + u" - " + DeviceControllerName(1) + u" - Piano") << "a controller learnt";
    // The controller is withdrawn before the key is set, so the title can only come from the
    // pitch. With no layer selected the target is now Master, where mode 1 asked for an input.
    MidiLearnController = -1;
    MidiLearnPitch = 60;
    PianoLayer().flags = 0;
    EXPECT_EQ(TitleOf(kSoundsPanel), n + u" - Key " + DeviceKeyName(60) + u" - Master") << "a key learnt";
}
