// The Sound Palette block of project and status files, through real project saves and opens: which
// combos a project stores, merging stored combos into the palette, fresh ids followed by the notes'
// effects and by nested combos, old files without a block, damaged blocks, and a project saved before
// combos were stored.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "render/effects/effect_list_append.h"
#include "sounds/builtin_palette.h"
#include "storage/palette_block.h"
#include "sounds/palette_fixture.h"
#include "sounds/palette_slider_values.h"
#include "storage/project_open_fixture.h"
#include "support/test_files.h"

namespace {

// Offset of the block in a project file: "ODLProject", 0, "Quendal", 0 and the version byte.
constexpr size_t kBlockOffset = 20;

// Reads the low byte first, so the bytes 02 00 give 2. There is no bounds check: the caller must
// know that at + 1 lies inside the file.
uint16_t U16At(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint64_t U64At(const std::vector<uint8_t>& bytes, size_t at) {
    uint64_t value = 0;
    // The cast comes before the shift because a byte would otherwise be promoted to int, and a
    // shift by 32 or more is undefined for a 32-bit int.
    for (size_t i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes[at + i]) << (8 * i);
    return value;
}

}  // namespace

class PaletteBlockInFiles : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        // Starts each test with the built-in effects and no combos, so the ids a test hands out
        // are free and its entry counts are predictable.
        DLFreeSoundPalette();
        ASSERT_TRUE(DLAddDefaultEffects());
    }
    void TearDown() override {
        DLFreeSoundPalette();
        ProjectOpenFixture::TearDown();
    }

    // A combo of the given id whose one step is the effect or combo stepKey at a slider position.
    static EffectKey AddCombo(const char16_t* name, uint32_t id, EffectKey stepKey, float position) {
        const EffectKey key = MakePaletteKey(240, 0, id);
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // key. EXPECT lets the function run on, hence the null check before the step is touched.
        EXPECT_NE(DLAddPaletteEntry(name, 15, 0, key, 0, 1, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);
        PaletteStep* step = PaletteEntryAddStep(nullptr, name, 1, 0, stepKey, 0, -1);
        EXPECT_NE(step, nullptr) << "a step could not be added";
        if (step != nullptr && step->sliderCount > 0) step->sliders[0].position = position;
        return key;
    }

    // Puts an effect of the key on note j of the track.
    static void PutEffect(int32_t track, uint32_t j, EffectKey key) {
        DLNoteData* body = DLTracks[track].noteLists[0].notes[j].part.body;
        float values[2] = {50.0f, EffectValueUnset};
        // The list, its count and its capacity are passed by address so that the append can grow
        // the list. A failed ASSERT leaves only this helper, not the calling test, which would go
        // on without the effect.
        ASSERT_GE(EffectListAppend(key, &body->effects, nullptr, &body->effectCount, &body->effectCapacity, values,
                                   false, -1.0f, -1.0f, -1.0f),
                  0);
    }

    // Looks at the first effect only, so the note must have a body and at least one effect.
    static EffectKey NoteEffectKey(int32_t track, uint32_t j) {
        return DLTracks[track].noteLists[0].notes[j].part.body->effects[0].key;
    }

};

TEST_F(PaletteBlockInFiles, TrackWithoutCombosWritesAnEmptyBlock) {
    const int32_t track = AddTrackWithNotes(2, 1);
    PutEffect(track, 0, 6);
    const std::vector<uint8_t> bytes = FileBytes(Save(track, "plain.fep"));
    ASSERT_GT(bytes.size(), kBlockOffset + 2);
    // The block is there even when it is empty: its two-byte count is written as zero, and a
    // reader can rely on finding it.
    EXPECT_EQ(bytes[kBlockOffset], 0) << "a track without combos wrote palette entries";
    EXPECT_EQ(bytes[kBlockOffset + 1], 0);
}

TEST_F(PaletteBlockInFiles, CombosUsedThroughOtherCombosAreWrittenAndOtherTracksAreNot) {
    const EffectKey inner = AddCombo(u"Inner", 1, 6, 0.7f);
    // Outer's only step is Inner, and no note uses Inner directly. The save therefore has to
    // follow the steps of the combos it finds on notes, or the stored Outer would name a combo the
    // file does not hold.
    const EffectKey outer = AddCombo(u"Outer", 2, inner, 0.5f);
    const EffectKey other = AddCombo(u"Other", 3, 6, 0.9f);
    const int32_t saved = AddTrackWithNotes(2, 1);
    const int32_t elsewhere = AddTrackWithNotes(1, 1);
    PutEffect(saved, 1, outer);
    PutEffect(elsewhere, 0, other);
    const std::vector<uint8_t> bytes = FileBytes(Save(saved, "used.fep"));
    ASSERT_EQ(U16At(bytes, kBlockOffset), 2u) << "the block does not hold exactly the combos the track uses";
    // The first key follows the two-byte count. Inner is reached through Outer but was added to
    // the palette first, so the order comes from the table and not from the search.
    EXPECT_EQ(U64At(bytes, kBlockOffset + 2), inner) << "the combo used inside another combo comes first in table order";
    EXPECT_NE(Find(bytes, LineBytes(u"Outer")), bytes.size()) << "the used combo was not written";
    // Find returns the size of the data when there is no match.
    EXPECT_EQ(Find(bytes, LineBytes(u"Other")), bytes.size()) << "another track's combo was written";
}

TEST_F(PaletteBlockInFiles, TakenIdsGetFreshOnesThatNotesAndNestedCombosFollow) {
    const EffectKey inner = AddCombo(u"Inner", 1, 6, 0.7f);
    const EffectKey outer = AddCombo(u"Outer", 2, inner, 0.5f);
    const int32_t track = AddTrackWithNotes(2, 1);
    PutEffect(track, 0, outer);
    const std::string path = Save(track, "nested.fep");
    Reset();

    // Another run: the same ids name different combos.
    DLFreeSoundPalette();
    ASSERT_TRUE(DLAddDefaultEffects());
    // These use ids 1 and 2 with positions 0.2 and 0.3, so they differ from the stored combos in
    // their steps too. Equal steps would merge the combos instead of giving the stored ones fresh
    // ids.
    AddCombo(u"Taken One", 1, 6, 0.2f);
    AddCombo(u"Taken Two", 2, 6, 0.3f);
    const uint32_t before = PaletteCount;
    const int32_t opened = OpenAsNewDocument(path);
    ASSERT_GE(opened, 0) << "the project did not open";
    ASSERT_EQ(PaletteCount, before + 2) << "the stored combos were not added";
    const PaletteEntry* newInner = PaletteFindByName(u"Inner");
    const PaletteEntry* newOuter = PaletteFindByName(u"Outer");
    ASSERT_NE(newInner, nullptr);
    ASSERT_NE(newOuter, nullptr);
    EXPECT_NE(PaletteKeyId(newInner->key), 1u) << "a taken id was kept";
    EXPECT_NE(PaletteKeyId(newOuter->key), 2u) << "a taken id was kept";
    // Both stored ids change, so the step inside Outer has to be rewritten along with the entries.
    // Left at id 1 it would now name Taken One.
    EXPECT_EQ(PaletteKeyId(newOuter->steps[0].key), PaletteKeyId(newInner->key))
        << "the nested combo does not follow its new id";
    EXPECT_EQ(PaletteKeyId(NoteEffectKey(opened, 0)), PaletteKeyId(newOuter->key))
        << "the note's effect lost its combo";
    EXPECT_EQ(std::u16string(PaletteEntryFind(NoteEffectKey(opened, 0))->name), u"Outer");
}

TEST_F(PaletteBlockInFiles, EqualCombosMergeAndEffectsFollowEvenWithoutAnEntryOfTheOldId) {
    const EffectKey stored = AddCombo(u"Mine", 9, 6, 0.7f);
    const int32_t track = AddTrackWithNotes(1, 1);
    PutEffect(track, 0, stored);
    const std::string path = Save(track, "merge.fep");
    Reset();

    DLFreeSoundPalette();
    ASSERT_TRUE(DLAddDefaultEffects());
    // The name differs as well, so only the steps can make the two combos equal. The open has to
    // send id 9 to id 5 although 9 is free; a remap made only for taken ids would leave the note's
    // effect without a combo.
    AddCombo(u"Same Steps", 5, 6, 0.7f);  // equal steps under another id; nothing carries id 9
    const uint32_t before = PaletteCount;
    const int32_t opened = OpenAsNewDocument(path);
    ASSERT_GE(opened, 0) << "the project did not open";
    EXPECT_EQ(PaletteCount, before) << "an equal combo was added a second time";
    EXPECT_EQ(PaletteKeyId(NoteEffectKey(opened, 0)), 5u) << "the note's effect names no combo";
}

TEST_F(PaletteBlockInFiles, StatusBlockReadBackAddsNothing) {
    ASSERT_TRUE(DLAddDefaultPresets());
    const std::string path = RecordFilePath("status_block.bin");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    // No notes exist here, yet all seven combos come back further down: the status block takes the
    // combos from the palette, whereas a project stores only those its track uses.
    EXPECT_EQ(DLWriteStatusPaletteBlock(out), 1);
    std::fclose(out);
    const uint32_t before = PaletteCount;
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(DLReadPaletteBlock(in, 121)) << "the status block could not be read back";
    std::fclose(in);
    EXPECT_EQ(PaletteCount, before) << "reading the palette's own combos added entries";
    // The remap holds only ids that changed, so combos that match under their own id leave nothing
    // in it.
    EXPECT_TRUE(PaletteRemapIsEmpty()) << "identical combos were given other ids";

    // Into a palette without them, the seven combos come back whole, fades included.
    DLFreeSoundPalette();
    ASSERT_TRUE(DLAddDefaultEffects());
    in = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(DLReadPaletteBlock(in, 121));
    std::fclose(in);
    // The earlier count was 34 effects plus seven combos, and only the effects were added again,
    // so the block must supply all seven.
    ASSERT_EQ(PaletteCount, before);
    const PaletteEntry* fade = PaletteFindByName(u"Fade Out Preset");
    ASSERT_NE(fade, nullptr);
    ASSERT_NE(fade->steps[0].sliders[0].envelope, nullptr) << "the fade's envelope was lost";
    EXPECT_FLOAT_EQ(fade->steps[0].sliders[0].envelope->points[0].time, 1.0f);
    EXPECT_EQ(fade->category, 10u);
    EXPECT_TRUE(PaletteTableIsValid());
}

TEST_F(PaletteBlockInFiles, OldVersionsCarryNoBlock) {
    AddCombo(u"Stored", 4, 6, 0.7f);
    const std::string path = RecordFilePath("old_block.bin");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(DLWriteStatusPaletteBlock(out), 1);
    std::fclose(out);
    DLFreeSoundPalette();
    FILE* in = std::fopen(path.c_str(), "rb");
    EXPECT_TRUE(DLReadPaletteBlock(in, 112));
    // The file does begin with a block, so a reader that ignored the version would move the
    // position away from 0. Success without reading is the expected result for a version that has
    // no block.
    EXPECT_EQ(std::ftell(in), 0) << "a version-112 file had a block read from it";
    std::fclose(in);
    EXPECT_EQ(PaletteCount, 0u);
}

TEST_F(PaletteBlockInFiles, StoredComboWithoutStepsIsAddedNotMappedToAnEffect) {
    const EffectKey empty = MakePaletteKey(240, 0, 3);
    // A combo without steps has nothing to compare, so a match on steps alone could pair it with
    // any entry that has none. It has to be added under its own key, and as id 3 is free, no remap
    // is needed.
    ASSERT_NE(DLAddPaletteEntry(u"Empty", 15, 0, empty, 0, 0, 0, kPaletteKeyAfterLast, 0), nullptr);
    const std::string path = RecordFilePath("empty_combo.bin");
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_EQ(DLWriteStatusPaletteBlock(out), 1);
    std::fclose(out);
    DLFreeSoundPalette();
    ASSERT_TRUE(DLAddDefaultEffects());
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(DLReadPaletteBlock(in, 121));
    std::fclose(in);
    EXPECT_NE(PaletteEntryFind(empty), nullptr) << "a combo without steps was taken for a built-in effect";
    EXPECT_TRUE(PaletteRemapIsEmpty());
}

TEST_F(PaletteBlockInFiles, CombosThatNameEachOtherAreWrittenOnce) {
    const EffectKey a = AddCombo(u"A", 1, 6, 0.7f);
    const EffectKey b = AddCombo(u"B", 2, a, 0.5f);
    // The loop can only be closed once both keys exist. A search that did not remember the combos
    // it had already visited would go from A to B and back without end.
    PaletteEntryFind(a)->steps[0].key = b;  // a damaged palette: A holds B, B holds A
    const int32_t track = AddTrackWithNotes(1, 1);
    PutEffect(track, 0, a);
    const std::vector<uint8_t> bytes = FileBytes(Save(track, "cycle.fep"));
    EXPECT_EQ(U16At(bytes, kBlockOffset), 2u) << "combos naming each other were not written once each";
}

TEST_F(PaletteBlockInFiles, DamagedBlockRefusesTheProject) {
    const EffectKey combo = AddCombo(u"Cut", 6, 6, 0.7f);
    const int32_t track = AddTrackWithNotes(1, 1);
    PutEffect(track, 0, combo);
    const std::string path = Save(track, "damaged.fep");
    Reset();
    std::vector<uint8_t> bytes = FileBytes(path);
    // The count is stored low byte first, so FF 7F reads as 0x7FFF, or 32767 combos, while the
    // file holds one.
    bytes[kBlockOffset] = 0xFF;  // far more combos than the file holds
    bytes[kBlockOffset + 1] = 0x7F;
    WriteBytes(path, bytes);
    // Clears earlier messages so that the count below covers this open alone.
    ClearShownMessages();
    EXPECT_LT(OpenAsNewDocument(path), 0) << "a project with a damaged palette block opened";
    EXPECT_EQ(ShownMessageCount(), 1u) << "the refusal was not shown once";
}

TEST_F(PaletteBlockInFiles, ProjectSavedBeforeCombosWereStoredStillOpens) {
    const std::string path = std::string(KORVO_TEST_DATA_DIR) + "/project_v121_level_effect_no_combos.fep";
    const uint32_t before = PaletteCount;
    const int32_t opened = OpenAsNewDocument(path);
    ASSERT_GE(opened, 0) << "a project written by an earlier version no longer opens";
    EXPECT_EQ(PaletteCount, before) << "an empty block added palette entries";
    const DLNoteList& list = DLTracks[opened].noteLists[0];
    // A fatal check, because the lines below index the first note.
    ASSERT_EQ(list.count, 2u) << "the notes of the old project were not read";
    const DLNoteData* body = list.notes[0].part.body;
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->effectCount, 1u) << "the old project's Level effect was lost";
    EXPECT_EQ(body->effects[0].key, 6u);
    // The slot holds the effect's own value, not a slider position between 0 and 1.
    EXPECT_FLOAT_EQ(body->effects[0].currentSlots[0].value, 12.0f);
}
