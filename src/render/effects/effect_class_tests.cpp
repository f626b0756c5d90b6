// Classes of effect types (see effect_class_tests.h). No state.
#include "render/effects/effect_class_tests.h"

#include "document/effect_type_constants.h"
#include "render/effects/effect_key.h"
#include "document/effects/palette_entry.h"

namespace {

// Combos may hold combos; deeper nesting than effect application follows answers "no".
constexpr uint32_t kClassDepthLimit = 8;

using TypeTest = bool (*)(uint32_t type, bool option);

// The answer of test for a key: a plain type directly, a combo through its steps in order up to the
// first step that adds sound.
bool KeyPasses(EffectKey key, TypeTest test, bool option, uint32_t depth) {
    const uint32_t type = EffectKeyType(key);
    if (type != kEffectTypeCombo) return test(type, option);
    // The key asked about has depth 0, so combos at depths 0 to 7 are opened and one at depth 8
    // answers no. This also ends the recursion when a combo holds itself.
    if (depth >= kClassDepthLimit) return false;
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        const EffectKey stepKey = palette->steps[s].key;
        // This comes before the test, so a step that adds sound never counts as a match itself,
        // though the same type passed as the outermost key is tested directly. The stop is local:
        // a nested combo that ends here answers false, and the combo around it goes on to its next
        // step.
        if (DLEffectAddsSound(EffectKeyType(stepKey))) return false;
        if (KeyPasses(stepKey, test, option, depth + 1)) return true;
    }
    return false;
}

bool AltersTime(uint32_t type, bool excludeSoft) {
    if (type == kEffectWarpTime || type == kEffectFitToBars) return true;
    // The warps are answered above this line, so excludeSoft can drop only the three types below.
    if (excludeSoft) return false;
    return type == kEffectReverse || type == kEffectQuantizeTime || type == kEffectShiftTime;
}

bool ReshapesNote(uint32_t type, bool withWarps) {
    switch (type) {
        case 1: case 2: case 3: case 4: case 5: case 8: case 13: case 15: case 21: case 22:
        case kEffectTypeSound: case kEffectScaleCorrection:
            return true;
        case kEffectWarpTime: case kEffectFitToBars:
            return withWarps;
        default:
            return false;
    }
}

// The unnamed bool is there to match TypeTest, so that KeyPasses can take this function like the
// tests that use their option.
bool IsPhaseShift(uint32_t type, bool) { return type == kEffectShiftPhase; }

bool IsRepair(uint32_t type, bool) { return type >= kEffectFirstRepair && type <= kEffectLastRepair; }

bool IsLevel(uint32_t type, bool) {
    switch (type) {
        case 6: case 10: case 11: case 23: case 24: case 27: case 28: case 29: case 30: case 31:
        case kEffectTypeSound:
            return true;
        default:
            // The range takes in 48 and 49 as well as the repairs 50 to 54, so a repair type
            // passes both this test and IsRepair.
            return type >= 48 && type <= kEffectLastRepair;
    }
}

// Passing false keeps Warp Time and Fit To Bars out: they change timing, not pitch.
bool AltersPitch(uint32_t type, bool) { return ReshapesNote(type, false) || type == kEffectShiftFormant; }

}  // namespace

bool DLEffectAltersTime(EffectKey key, bool excludeSoft) { return KeyPasses(key, AltersTime, excludeSoft, 0); }

bool DLEffectReshapesNote(EffectKey key, bool withWarps) { return KeyPasses(key, ReshapesNote, withWarps, 0); }

bool DLEffectIsPhaseShift(EffectKey key) { return KeyPasses(key, IsPhaseShift, false, 0); }

bool DLEffectIsRepair(EffectKey key) { return KeyPasses(key, IsRepair, false, 0); }

bool DLEffectIsLevel(EffectKey key) { return KeyPasses(key, IsLevel, false, 0); }

bool DLEffectAltersPitch(EffectKey key) { return KeyPasses(key, AltersPitch, false, 0); }

bool DLSliderIsIntegral(uint32_t type, uint32_t slider) {
    if (type == kEffectDelay || type == kEffectChord) return true;
    return slider == 0 && (type == kEffectHarmony || type == kEffectQuantizeTime || type == kEffectFitToBars);
}

namespace {

// These are the types of ReshapesNote without its warps, less 8 and 13, which reshape a note by
// more than its pitch. A type added to one list needs a decision for the other.
bool PitchOnlyType(uint32_t type) {
    switch (type) {
        case 1: case 2: case 3: case 4: case 5: case 15: case 21: case 22:
        case kEffectTypeSound: case kEffectScaleCorrection:
            return true;
        default:
            return false;
    }
}

// KeyPasses says yes at the first matching step, whereas here one step that fails settles the
// answer as no, so the walk is written out separately.
bool PitchOnly(EffectKey key, uint32_t depth) {
    const uint32_t type = EffectKeyType(key);
    if (type != kEffectTypeCombo) return PitchOnlyType(type);
    if (depth >= kClassDepthLimit) return false;
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    uint32_t steps = 0;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        const EffectKey stepKey = palette->steps[s].key;
        // A break rather than a no: the steps before this one have all passed, and later steps
        // belong to the added voices.
        if (DLEffectAddsSound(EffectKeyType(stepKey))) break;
        if (!PitchOnly(stepKey, depth + 1)) return false;
        ++steps;
    }
    // Without this count, a combo with no steps, or one whose first step adds sound, would pass
    // with nothing tested.
    return steps != 0;
}

bool HasTypeValue(EffectKey key, uint32_t type, float value, uint32_t depth) {
    const uint32_t keyType = EffectKeyType(key);
    // On a direct match a negative value counts as well; the value has to be above zero only where
    // it serves as a combo's position, checked on the next line.
    if (keyType == type) return value != 0.0f;
    if (keyType != kEffectTypeCombo || depth >= kClassDepthLimit || !(value > 0.0f)) return false;
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    // A combo's value is a percentage: 50 gives position 0.5, at which each step's first value is
    // read.
    const float position = value / 100.0f;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        const EffectKey stepKey = palette->steps[s].key;
        // The step's first value at the combo's position, as its own entry would hold it.
        const float stepValue = PaletteEntrySliderValue(stepKey, 0, 1, PaletteStepValueAt(palette, s, 0, position));
        // The step's value becomes the position of a nested combo, so a nested combo whose value
        // here comes out at 0 or below contributes nothing. Unlike KeyPasses, this walk does not
        // stop at steps that add sound.
        if (HasTypeValue(stepKey, type, stepValue, depth + 1)) return true;
    }
    return false;
}

// Looks at structure alone: values play no part, and steps behind one that adds sound are searched
// too.
bool ContainsType(EffectKey key, uint32_t type, uint32_t depth) {
    const uint32_t keyType = EffectKeyType(key);
    if (keyType == type) return true;
    if (keyType != kEffectTypeCombo || depth >= kClassDepthLimit) return false;
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        if (ContainsType(palette->steps[s].key, type, depth + 1)) return true;
    }
    return false;
}

// DLEffectChangesNoteData at a combo depth.
bool ChangesNoteData(EffectKey key, uint32_t depth) {
    const uint32_t type = EffectKeyType(key);
    // A combo made up only of the two warps therefore answers false, while one other step within
    // the depth limit is enough for true.
    if (type != kEffectTypeCombo) return type != kEffectWarpTime && type != kEffectFitToBars;
    if (depth >= kClassDepthLimit) return false;
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        if (ChangesNoteData(palette->steps[s].key, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool DLEffectChangesNoteData(EffectKey key) { return ChangesNoteData(key, 0); }

bool DLEffectIsPitchOnly(EffectKey key) { return PitchOnly(key, 0); }

bool DLEffectHasTypeValue(EffectKey key, uint32_t type, float value) { return HasTypeValue(key, type, value, 0); }

bool DLEffectContainsType(EffectKey key, uint32_t type) { return ContainsType(key, type, 0); }

// Compares whole keys, not types, so two different combos are told apart by the rest of the key. A
// caller starting a search passes depth 0; a higher start leaves fewer levels to open.
bool DLComboContainsCombo(EffectKey combo, EffectKey key, uint32_t depth) {
    if (key == combo) return true;
    if (EffectKeyType(key) != kEffectTypeCombo || depth >= kClassDepthLimit) return false;
    const PaletteEntry* palette = PaletteEntryFind(key);
    if (palette == nullptr || palette->steps == nullptr) return false;
    for (uint32_t s = 0; s < palette->stepCount; ++s) {
        if (DLComboContainsCombo(combo, palette->steps[s].key, depth + 1)) return true;
    }
    return false;
}
