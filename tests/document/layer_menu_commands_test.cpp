// The layers panel's commands on the current track: the names a layer may take and the default offered,
// the recently used list, making a layer of a name, renaming onto an unused instrument entry, duplicating
// and deleting a layer with its notes, the layer limit, and deleting instrument entries. The prompt is a
// fixture; the instrument entries are set by each test and cleared after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "document/feps/fep_cut_hooks.h"
#include "app/commands/layer_commands.h"
#include "document/notes/note_set.h"
#include "document/selection/selection.h"
#include "editor/layer_naming.h"
#include "recognition/instrument_definitions.h"
#include "support/scoped_hook.h"
#include "support/shown_messages.h"
#include "track_fixture.h"

namespace {

std::deque<std::u16string> layerAnswers;  // the prompt's answers in turn; none left is Cancel
std::vector<std::u16string> offered;  // the text each prompt offered

// The text buffer works both ways: it arrives holding the default offered and leaves holding the
// answer. On Cancel it is left as it came.
bool LayerPrompt(const char16_t*, char16_t* text, uint32_t capacity) {
    offered.push_back(text);
    if (layerAnswers.empty()) return false;
    const std::u16string answer = layerAnswers.front();
    layerAnswers.pop_front();
    // The capacity includes the terminator. The row that refuses 128 characters needs a capacity
    // of at least 129; with less, the answer would be cut here to a length that is accepted.
    const size_t n = std::min<size_t>(answer.size(), capacity - 1);
    answer.copy(text, n);
    // basic_string::copy writes no terminator.
    text[n] = 0;
    return true;
}
FepCutHooks PromptHooks() {
    // Only the prompt is replaced; the other hooks stay as installed.
    FepCutHooks hooks = InstalledHook(SetFepCutHooks);
    hooks.promptForText = LayerPrompt;
    return hooks;
}

const std::u16string kLongRefusal =
    u"Please enter a name between 1 and 127 characters long which does not include the following characters: "
    u"<>:/\\|?*#[]";

// Gives each test a track with named layers and its own instrument entries, and clears the globals
// the commands share: the prompt's answers and offers, the shown messages, the recent list and the
// entries filled. A test that lets a command fill an entry must add its id to defined_, or the
// entry stays in the table for later tests.
class LayerMenuCommands : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        NoteSetsInit();
        layerAnswers.clear();
        offered.clear();
        ClearShownMessages();
        RecentLayers = {};
    }
    void TearDown() override {
        // The selection is cleared while the track still exists, before the base class takes the
        // table down. The guard is for tests that make no track, such as the one for the recent
        // list.
        if (DLTrackRecord(-1) != nullptr) NoteSelectionClear(kClearCollapseRange, kClearQuietly, kClearEndEffectEdit);
        // An entry can already be empty by now, as 250 is after the deletion test, so clearing has
        // to work on an empty entry too.
        for (uint16_t id : defined_) InstrumentDefinitionClear(id);
        RecentLayers = {};
        TrackTableFixture::TearDown();
    }
    void Define(uint16_t id, const char16_t* name, RGBColor colour = MakeRGBColor(10, 20, 30)) {
        // Whatever the entry held before is released first, since its name pointer is overwritten
        // below.
        InstrumentDefinitionClear(id);
        size_t n = std::char_traits<char16_t>::length(name);
        // The entry gets a heap copy of its own rather than the caller's literal; the fixture does
        // not free it but leaves that to InstrumentDefinitionClear.
        auto* copy = static_cast<char16_t*>(std::malloc(sizeof(char16_t) * (n + 1)));
        std::memcpy(copy, name, sizeof(char16_t) * (n + 1));
        InstrumentDefinitionTable[id].name = copy;
        InstrumentDefinitionTable[id].colour = colour;
        InstrumentDefinitionTable[id].height = 6;
        defined_.push_back(id);
    }
    // A current track with the layers (id and name) and the notes (start, layer id).
    void MakeTrack(const std::vector<std::pair<uint16_t, std::u16string>>& layers,
                   const std::vector<std::pair<float, uint16_t>>& notes) {
        FixtureTrack table;
        // Drops the layers a FixtureTrack comes with, so the track has just those the test lists,
        // in that order.
        table.layers.clear();
        for (const auto& layer : layers) table.layers.push_back(FixtureLayer{layer.first});
        for (const auto& note : notes) {
            FixtureNote n{note.first, note.first + 0.5f};
            n.layerId = note.second;
            table.notes.push_back(n);
        }
        track_ = AddTrack(table, true);
        for (size_t k = 0; k < layers.size(); ++k) {
            const std::u16string& name = layers[k].second;
            name.copy(DLTracks[track_].tables->layers[k].name, name.size());
        }
    }
    std::vector<uint16_t> LayerIds() const {
        std::vector<uint16_t> ids;
        for (uint32_t k = 0; k < DLTracks[track_].layerCount; ++k) ids.push_back(DLTracks[track_].tables->layers[k].id);
        return ids;
    }
    // A note belongs to the layer named in the first layer block of its body; a note without a
    // body belongs to none.
    uint32_t NotesOnLayer(uint16_t id) const {
        uint32_t n = 0;
        const DLNoteList& list = DLTracks[track_].noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            if (list.notes[i].part.body != nullptr && list.notes[i].part.body->layerBlock[0].layerId == id) ++n;
        }
        return n;
    }
    // Set by MakeTrack, which must run before LayerIds or NotesOnLayer use it as an index.
    int32_t track_ = -1;
    std::vector<uint16_t> defined_;
    // As a member it is installed before SetUp and removed after TearDown, so the prompt is
    // replaced during both.
    ScopedHook<FepCutHooks> prompt_{SetFepCutHooks, PromptHooks()};
};

TEST_F(LayerMenuCommands, LayerNamesAndTheDefaultOffered) {
    MakeTrack({{200, u"Bass"}, {201, u"Bass (2)"}}, {});
    char16_t name[kLayerNameUnits] = {};
    layerAnswers = {u"Bass (3)"};
    ASSERT_TRUE(LayerNamePrompt(u"Enter name for new layer:", u"Bass", -1, false, name));
    // Numbering starts at 2: "Bass" and "Bass (2)" are taken, so 3 is the first free number.
    EXPECT_EQ(offered.front(), u"Bass (3)") << "the first free numbered name was not offered";

    struct Row {
        const char* name;
        std::u16string answer;
        bool checkDuplicates;
        std::u16string message;  // empty: accepted
    };
    // The limits are tried from both sides, 127 and 128 characters. "Bass" appears twice because a
    // name the track already has is refused only when the caller asks for that check.
    const Row rows[] = {
        {"a '#' is refused", u"Snare#", false, kLongRefusal},
        {"a '[' is refused", u"Kick[1", false, kLongRefusal},
        {"128 characters are refused", std::u16string(128, u'a'), false, kLongRefusal},
        {"127 characters are taken", std::u16string(127, u'a'), false, u""},
        {"an empty name is refused", u"", false, kLongRefusal},
        {"a name the track has, checked", u"Bass", true, u"That layer already exists."},
        {"a name the track has, unchecked", u"Bass", false, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One answer per row: if a refusal led to a second prompt, that prompt would find the
        // queue empty and count as cancelled.
        layerAnswers = {row.answer};
        ClearShownMessages();
        const bool accepted = LayerNamePrompt(u"Enter name for new layer:", u"New Layer", -1, row.checkDuplicates, name);
        EXPECT_EQ(accepted, row.message.empty()) << "the name was judged wrongly";
        if (accepted) {
            EXPECT_EQ(std::u16string(name), row.answer);
        } else {
            EXPECT_EQ(LastShownMessage(), row.message) << "the refusal showed the wrong message";
        }
    }
}

TEST_F(LayerMenuCommands, RecentListKeepsFiveNewestFirst) {
    struct Row {
        const char* name;
        uint16_t id;
        std::vector<uint16_t> list;
    };
    // The list carries over from row to row, so their order matters. In the last row 4 moves from
    // the third place to the front and the others close up; the list was full, yet nothing is
    // dropped, because no id was added.
    const Row rows[] = {
        {"first", 1, {1}},       {"second", 2, {2, 1}},         {"third", 3, {3, 2, 1}},
        {"fourth", 4, {4, 3, 2, 1}}, {"fifth", 5, {5, 4, 3, 2, 1}}, {"a sixth drops the oldest", 6, {6, 5, 4, 3, 2}},
        {"one already there moves up", 4, {4, 6, 5, 3, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecentLayersPush(row.id);
        EXPECT_EQ(std::vector<uint16_t>(RecentLayers.ids, RecentLayers.ids + RecentLayers.count), row.list);
    }
}

TEST_F(LayerMenuCommands, NamedLayerTakesAnUnusedEntryOrFillsAFreeOne) {
    // Entry 200 is used by no layer of the track and 201 is, which decides between taking an entry
    // and filling a new one.
    Define(200, u"Lead");
    Define(201, u"Fixture Pad");
    MakeTrack({{0, u"Piano"}, {201, u"Fixture Pad"}}, {});
    struct Row {
        const char* name;
        const char16_t* given;  // null: asked for
        std::deque<std::u16string> answers;
        bool addToRecent;
        int32_t id;  // the entry expected; 0 a user entry filled for the name, -1 no layer
        std::u16string entryName;
    };
    // The second row ends with two entries of the same name: 201 is already a layer of this track
    // and an id can stand for only one layer there, so a free user entry is filled with the name
    // "Fixture Pad".
    const Row rows[] = {
        {"an entry no layer of the track uses", u"Lead", {}, true, 200, u"Lead"},
        {"an entry the track uses already", u"Fixture Pad", {}, false, 0, u"Fixture Pad"},
        {"a name no entry has, asked for", nullptr, {u"Fixture Choir"}, true, 0, u"Fixture Choir"},
        {"a cancelled prompt", nullptr, {}, true, -1, u""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        layerAnswers = row.answers;
        offered.clear();
        RecentLayers = {};
        // The rows add to one track, so each compares with the layers as it found them.
        const std::vector<uint16_t> before = LayerIds();
        const int32_t id = LayerCreateNamed(row.given, row.addToRecent);
        if (row.given == nullptr) {
            ASSERT_EQ(offered.size(), 1u) << "the name was not asked for once";
            EXPECT_EQ(offered.front(), u"New Layer") << "the prompt offered the wrong default";
        }
        if (row.id < 0) {
            EXPECT_EQ(id, -1) << "a cancelled prompt made a layer";
            EXPECT_EQ(LayerIds(), before) << "a cancelled prompt changed the layers";
            continue;
        }
        ASSERT_GE(id, 1) << "no layer was made";
        EXPECT_EQ(std::count(before.begin(), before.end(), id), 0) << "an entry a layer of the track uses was taken";
        if (row.id > 0) {
            EXPECT_EQ(id, row.id) << "the unused entry of the name was not taken";
        } else {
            // The command filled this entry, not Define, so it is noted here for TearDown to
            // clear, ahead of the checks that could end the test.
            defined_.push_back(static_cast<uint16_t>(id));
            EXPECT_GE(id, kFirstUserLayerId) << "a built-in entry was filled";
            ASSERT_NE(InstrumentDefinitionTable[id].name, nullptr) << "the entry was not filled";
            EXPECT_EQ(std::u16string(InstrumentDefinitionTable[id].name), row.entryName);
        }
        std::vector<uint16_t> expected = before;
        expected.push_back(static_cast<uint16_t>(id));
        std::vector<uint16_t> after = LayerIds();
        // Sorted because the new layer's place in the track is not what is tested here.
        std::sort(expected.begin(), expected.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, expected) << "the track did not gain exactly the new layer";
        // The list was emptied at the start of the row, so a push leaves exactly this one id and
        // no push leaves none.
        EXPECT_EQ(RecentLayers.count == 1 && RecentLayers.ids[0] == id, row.addToRecent)
            << "the recent list did not follow addToRecent";
    }
}

TEST_F(LayerMenuCommands, RenamingOntoAnUnusedEntryTakesItsIdAndNotes) {
    Define(200, u"Lead");
    Define(201, u"Fixture Strings", MakeRGBColor(1, 2, 3));
    MakeTrack({{0, u"Piano"}, {200, u"Lead"}}, {{1.0f, 200}, {2.0f, 200}, {3.0f, 0}});
    layerAnswers = {u"Fixture Strings"};
    // The name typed belongs to entry 201, which the track does not use, so the layer changes its
    // id from 200 to 201 and does more than change its text. Its two notes must be given the new
    // id as well, or they would point to a layer the track no longer has.
    LayerRename(200);
    EXPECT_EQ(offered.front(), u"Lead") << "renaming did not offer the layer's name";
    EXPECT_EQ(LayerIds(), (std::vector<uint16_t>{0, 201})) << "the layer did not take the entry's id";
    EXPECT_EQ(std::u16string(DLTracks[track_].tables->layers[1].name), u"Fixture Strings");
    // The expected red goes through MakeRGBColor as the entry's did, so the check holds whatever
    // scale the conversion uses.
    EXPECT_EQ(DLTracks[track_].tables->layers[1].colour.red, MakeRGBColor(1, 2, 3).red) << "the entry's colour was not taken";
    EXPECT_EQ(NotesOnLayer(201), 2u) << "the layer's notes did not follow it";
    EXPECT_EQ(NotesOnLayer(0), 1u) << "a note of another layer moved";

    ClearShownMessages();
    LayerRename(kFixedLayerId);
    EXPECT_EQ(LastShownMessage(), u"This layer cannot be renamed.");
}

TEST_F(LayerMenuCommands, DuplicatingCopiesTheNotesOntoANewEntry) {
    Define(200, u"Lead");
    MakeTrack({{0, u"Piano"}, {200, u"Lead"}, {0, u"After"}}, {{1.0f, 200}, {2.0f, 200}, {3.0f, 0}});
    // Gives the third layer an id of its own. It marks the place behind the copied layer: were the
    // duplicate appended at the end, index 2 would still hold 3.
    DLTracks[track_].tables->layers[2].id = 3;
    layerAnswers = {u"Lead copy"};
    LayerDuplicate(200);
    ASSERT_EQ(DLTracks[track_].layerCount, 4u) << "no layer was added";
    const uint16_t newId = DLTracks[track_].tables->layers[2].id;
    EXPECT_GE(newId, kFirstUserLayerId) << "the duplicate is not right after the layer it copies";
    defined_.push_back(newId);
    EXPECT_EQ(std::u16string(DLTracks[track_].tables->layers[2].name), u"Lead copy");
    // Three notes and the copies of the two on layer 200.
    EXPECT_EQ(DLTracks[track_].noteLists[0].count, 5u) << "the layer's two notes were not duplicated";
    EXPECT_EQ(NotesOnLayer(newId), 2u) << "the copies are not on the new layer";
    EXPECT_EQ(NotesOnLayer(200), 2u) << "the originals left their layer";

    // Only the count is raised, no layers are made, so the command must refuse on the count before
    // it touches the table. The true count is put back below for TearDown.
    DLTracks[track_].layerCount = kMaxTrackLayers;
    ClearShownMessages();
    layerAnswers = {u"Another"};
    LayerDuplicate(200);
    EXPECT_EQ(LastShownMessage(), u"There are already the maximum number of layers.");
    // The answer still in the queue proves that no prompt was shown.
    EXPECT_EQ(layerAnswers.size(), 1u) << "a full track still asked for a name";
    DLTracks[track_].layerCount = 4;
}

TEST_F(LayerMenuCommands, DeletingALayerTakesItsNotes) {
    Define(200, u"Lead");
    // The layer's notes stand on both sides of the one that stays, so the deletion has to cope
    // with the list closing up as it goes.
    MakeTrack({{0, u"Piano"}, {200, u"Lead"}}, {{1.0f, 200}, {2.0f, 0}, {3.0f, 200}});
    LayerDelete(200);
    EXPECT_EQ(LayerIds(), (std::vector<uint16_t>{0})) << "the layer was not removed";
    EXPECT_EQ(DLTracks[track_].noteLists[0].count, 1u) << "the layer's notes were not deleted";
    EXPECT_EQ(NotesOnLayer(0), 1u) << "a note of another layer was deleted";
}

TEST_F(LayerMenuCommands, InstrumentEntriesInUseOrBuiltInStay) {
    Define(200, u"Lead");
    Define(250, u"Unused");
    MakeTrack({{0, u"Piano"}, {200, u"Lead"}}, {});
    struct Row {
        const char* name;
        uint16_t id;
        std::u16string message;
        bool freed;
    };
    // Being built in is reason enough to refuse: type 5 is not a layer of this track and still
    // stays. A user entry is refused only while a layer uses it.
    const Row rows[] = {
        {"a built-in type", 5, u"This layer is used by the Fepper and cannot be deleted.", false},
        {"the fixed layer", kFixedLayerId, u"This layer is used by the Fepper and cannot be deleted.", false},
        {"an entry a layer uses", 200, u"This layer is currently being used and cannot be deleted.", false},
        {"an unused entry", 250, u"", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        InstrumentDelete(row.id);
        EXPECT_EQ(ShownMessages().empty() ? u"" : LastShownMessage(), row.message);
        if (row.freed) {
            // A null name marks an entry as free.
            EXPECT_EQ(InstrumentDefinitionTable[row.id].name, nullptr) << "the unused entry was kept";
        }
    }
    EXPECT_NE(InstrumentDefinitionTable[200].name, nullptr) << "an entry in use was freed";
}

}  // namespace
