// The Sound Palette's combo commands (see palette_combos.h).
#include "editor/effects/palette_combos.h"

#include <cstdio>
#include <cstdlib>

#include "document/document_changes.h"
#include "document/selection/edit_lock.h"
#include "document/tracks/track_table.h"
#include "gui/toolkit/progress_overlay.h"
#include "platform/message_box.h"
#include "render/effects/note_time_effects.h"
#include "editor/effects/palette_effect_commands.h"
#include "render/effects/track_effect_edits.h"
#include "editor/effects/palette_notices.h"
#include "document/effects/palette_steps.h"
#include "document/effects/palette_table.h"
#include "sounds/sounds_panel.h"
#include "storage/session_status.h"

namespace {

constexpr uint32_t kComboType = 240;

// The const_cast gives write access to the found entry itself, not to a copy, so edits through the
// pointer change the palette directly. Null when the key names no entry.
PaletteEntry* MutableEntry(EffectKey key) { return const_cast<PaletteEntry*>(PaletteEntryFind(key)); }

// The result is dropped on purpose of the return values: a command that changed the palette
// reports true even when saving fails.
void SaveAfterCommand() { (void)SaveSessionStatus(); }

// out must have room for kPaletteNameCapacity units. A longer name is cut so that the terminating
// zero still fits; names accepted under kComboNameLimit, which equals that capacity, are copied
// whole.
void CopyName(char16_t* out, const std::u16string& name) {
    uint32_t n = 0;
    for (; n + 1 < kPaletteNameCapacity && n < name.size(); ++n) out[n] = name[n];
    out[n] = 0;
}

}  // namespace

bool DLApplyPaletteCombo(EffectKey key) {
    if (EffectKeyType(key) != kComboType) return false;
    float start = 0.0f;
    float end = 0.0f;
    DLEffectEditRange(&start, &end, nullptr);
    const int32_t track = DLResolveTrack(-1);
    if (track >= 0) {
        // The lock covers the track's time effects and is released at the end of this block,
        // before the document change is announced. An empty edit range leaves the time effects as
        // they are.
        EditLockGuard lock;
        if (end > start) DLTrackApplyTimeEffectsInRange(track, start, end);
    }
    AnnounceDocumentChange({DocumentChange::NoteImagesStale});
    EffectKey* keys = static_cast<EffectKey*>(std::malloc(16 * sizeof(EffectKey)));
    if (keys == nullptr) return false;
    uint32_t count = 1;
    uint32_t capacity = 16;
    keys[0] = key;
    PaletteCollectParentCombos(key, &keys, &count, &capacity);
    std::free(keys);
    // Every rendered note of the track is re-rendered: a superset of the notes naming these keys.
    if (track >= 0) DLTrackMarkNotesForRerender(track);
    return true;
}

// Length is counted in UTF-16 units and must stay below limit: with 128, an answer of 127 units
// passes and one of 128 is refused. An empty answer is refused too, so a cancel is the one way out
// without a name.
bool PalettePromptName(const char16_t* current, uint32_t limit, std::u16string* name) {
    std::u16string shown = current != nullptr ? current : u"";
    for (;;) {
        const char16_t* answer = PromptForString(u"Name Combo:", shown.c_str(), nullptr, nullptr, 0);
        if (answer == nullptr) return false;
        const std::u16string text = answer;
        if (!text.empty() && text.size() < limit) {
            *name = text;
            return true;
        }
        char message[96];
        std::snprintf(message, sizeof message, "Please enter a name between 1 and %u characters long", limit - 1);
        std::u16string wide;
        // The message is plain ASCII, so widening it char by char is enough. Even a ten-digit
        // limit gives about 60 characters, well inside the 96 of the buffer.
        for (const char* c = message; *c != 0; ++c) wide.push_back(static_cast<char16_t>(*c));
        ShowMessage(0, wide.c_str(), 0);
        // The refused text becomes the next prompt's default, so the user can correct it instead
        // of typing it again.
        shown = text;
    }
}

bool PaletteRenameCombo(EffectKey key) {
    PaletteEntry* entry = MutableEntry(key);
    if (entry == nullptr || entry->name[0] == 0) return false;
    std::u16string name;
    if (!PalettePromptName(entry->name, kComboNameLimit, &name)) return false;
    // The entry is looked up again because the pointer from before the prompt may be stale once
    // the user has answered. A combo that went away meanwhile gives false and nothing is written.
    entry = MutableEntry(key);
    if (entry == nullptr) return false;
    CopyName(entry->name, name);
    DLInvalidateSoundsPanel();
    SaveAfterCommand();
    return true;
}

bool PaletteRenameStep(EffectKey comboKey, uint32_t stepIndex) {
    PaletteEntry* combo = MutableEntry(comboKey);
    if (combo == nullptr || stepIndex >= combo->stepCount) return false;
    std::u16string name;
    if (!PalettePromptName(combo->steps[stepIndex].name, kComboNameLimit, &name)) return false;
    // As in PaletteRenameCombo, nothing found before the prompt is reused: both the combo and the
    // step index are checked again before the write.
    combo = MutableEntry(comboKey);
    if (combo == nullptr || stepIndex >= combo->stepCount) return false;
    CopyName(combo->steps[stepIndex].name, name);
    DLInvalidateSoundsPanel();
    SaveAfterCommand();
    return true;
}

// The order matters: the key leaves the track's lists first, then the combos holding it are
// re-applied, and its table entry goes last, so the key can still be looked up during the earlier
// steps.
bool PaletteDeleteCombo(EffectKey key) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    if (entry == nullptr) return false;
    DLRemoveEffectFromTrack(key, -1);
    EffectKey* parents = static_cast<EffectKey*>(std::malloc(16 * sizeof(EffectKey)));
    uint32_t count = 0;
    // Without storage the capacity is 0 and the parents are not re-applied, but the deletion goes
    // on. The collector gets the array's address, so the loop and the free use whatever parents
    // points to afterwards.
    uint32_t capacity = parents != nullptr ? 16 : 0;
    if (parents != nullptr) PaletteCollectParentCombos(key, &parents, &count, &capacity);
    for (uint32_t i = 0; i < count; ++i) DLApplyPaletteCombo(parents[i]);
    std::free(parents);
    entry = PaletteEntryFind(key);
    if (entry != nullptr) {
        // The pointer difference is the entry's index: the fourth entry of PaletteTable gives 3.
        auto index = static_cast<int32_t>(entry - PaletteTable);
        PaletteEntryRemoveAt(&index, true);
    }
    AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
    DLCancelPaletteDrag(1);
    DLInvalidateSoundsPanel();
    SaveAfterCommand();
    return true;
}

bool PaletteDeleteStep(EffectKey comboKey, uint32_t stepIndex) {
    PaletteEntry* combo = MutableEntry(comboKey);
    if (combo == nullptr || stepIndex >= combo->stepCount) return false;
    {
        EditLockGuard lock;
        PaletteFreeSliders(combo->steps[stepIndex].sliders, combo->steps[stepIndex].sliderCount);
        // Later steps move down one slot to keep the order without a gap. Deleting step 1 of 4
        // copies 2 to 1 and 3 to 2, and the count becomes 3. The removed step's sliders are freed
        // first, since its slot is overwritten.
        for (uint32_t s = stepIndex + 1; s < combo->stepCount; ++s) combo->steps[s - 1] = combo->steps[s];
        --combo->stepCount;
    }
    DLApplyPaletteCombo(comboKey);
    AnnounceDocumentChange({DocumentChange::TemporalEffectEditEnd});
    DLCancelPaletteDrag(1);
    DLInvalidateSoundsPanel();
    SaveAfterCommand();
    return true;
}

std::u16string PaletteEntryName(EffectKey key) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    return entry != nullptr ? std::u16string(entry->name) : std::u16string();
}

std::u16string PaletteStepName(EffectKey comboKey, uint32_t stepIndex) {
    const PaletteEntry* combo = PaletteEntryFind(comboKey);
    if (combo == nullptr || stepIndex >= combo->stepCount) return std::u16string();
    return combo->steps[stepIndex].name;
}
