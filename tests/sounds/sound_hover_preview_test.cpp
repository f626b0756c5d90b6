// Resting the pointer on a sound of the Sounds panel previews it like a Fep row: the side panels' hover
// preview checks the sound's FepCut once its check time has come, and a sound whose FepCut is gone is
// never counted as playable.
#include <gtest/gtest.h>

#include <cstdlib>

#include "document/feps/fep_cuts.h"
#include "gui/panel_hover_preview.h"
#include "gui/toolkit/panel_lookups.h"
#include "palette_panel_fixture.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list_lookup.h"

namespace {

using SoundHoverPreview = PalettePanelFixture;

// Gives the category Fep a finished fep and a FepCut holding the sound of the fingerprint.
void AddSoundCut(uint32_t fepId, uint64_t fingerprint) {
    int32_t index = -1;
    FepListFindById(fepId, &index, nullptr);
    ASSERT_GE(index, 0);
    FepListEntry& fep = FepListEntries[index];
    fep.fepperState = kFepperStateFinished;
    fep.cuts = static_cast<FepCutEntry*>(std::realloc(fep.cuts, sizeof(FepCutEntry) * (fep.cutCount + 1)));
    FepCutEntry& cut = fep.cuts[fep.cutCount++];
    FepCutEntryInit(&cut, index);
    cut.fingerprint = static_cast<int64_t>(fingerprint);
}

TEST_F(SoundHoverPreview, ASoundRowIsCheckedOnceItsTimeHasComeAndAMissingSoundNever) {
    const uint32_t kicks = AddCategoryFep(u"#Kicks#");
    AddSoundCut(kicks, 41);
    const EffectKey kept = SoundKeyFromFingerprint(41);
    const EffectKey lost = SoundKeyFromFingerprint(42);  // its FepCut was deleted
    for (EffectKey key : {kept, lost}) {
        PaletteEntry* entry = DLAddPaletteEntry(u"Kick", 0, 0, key, 0, 0, 7, kPaletteKeyAfterLast, kPaletteInsertAfter);
        ASSERT_NE(entry, nullptr);
        entry->sourceFepId = kicks;
    }
    Build(7);
    ASSERT_EQ(Rows(7).size(), 1u);
    ASSERT_EQ(Rows(7)[0].children.size(), 2u);

    const struct {
        const char* what;
        const PanelItem* row;
        bool possible;
    } cases[] = {
        {"a sound whose FepCut is listed", &Rows(7)[0].children[0], true},
        {"a sound whose FepCut is gone", &Rows(7)[0].children[1], false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReleasePanelPress();
        PanelReference reference = PanelEntryRef(c.row);
        reference.panelSerial = GetPanelById(7)->serial;  // the panels are built, never laid out
        PanelHoverPreviewCandidate(reference, kPaletteItemRow, 1.0f, 1000);
        PanelHoverPreviewStep(1049);
        EXPECT_FALSE(PanelHoverPreview.possible) << "a sound is checked half a second after the pointer came";
        PanelHoverPreviewStep(1050);
        EXPECT_EQ(PanelHoverPreview.possible, c.possible);
        EXPECT_FALSE(PanelHoverPreview.started) << "the check plays nothing";
    }
    ReleasePanelPress();
}

}  // namespace
