// Combo step proxies (see effect_step_proxy.h). Main thread.
#include "editor/effects/effect_step_proxy.h"

#include "document/effect_type_constants.h"
#include "document/effects/palette_entry.h"
#include "sounds/palette_selection.h"
#include "sounds/palette_slider_values.h"
#include "document/effects/palette_steps.h"

PaletteSelection* WritableSelection(const PaletteSelection* selection) {
    if (selection == &PaletteHover) return &PaletteHover;
    if (selection == &PaletteArmed) return &PaletteArmed;
    return nullptr;
}

bool SelectionNamesStep(const PaletteSelection* selection) {
    return selection != nullptr && EffectKeyType(selection->stepKey) != kPaletteKeyNone;
}

EffectEntry* BuildStepProxy(const EffectEntry* entry, const PaletteSelection* selection, bool withEnvelope,
                            EffectEntry* proxy, int32_t pool) {
    if (entry == nullptr || selection == nullptr || proxy == nullptr) return nullptr;
    *proxy = *entry;
    proxy->key = selection->stepKey;
    // The struct copy brought the source entry's slot pointers along; clearing them detaches the
    // proxy from those arrays.
    proxy->currentSlots = nullptr;
    proxy->baseSlots = nullptr;
    const PaletteEntry* combo = PaletteEntryFind(selection->key);
    PaletteStep* step = combo != nullptr ? PaletteEntryFindStep(combo, selection->stepKey) : nullptr;
    // The proxy is already overwritten by now, so after a null result a caller must not go on
    // using it.
    if (step == nullptr) return nullptr;
    const uint32_t count = DLEffectValueCount(EffectKeyType(step->key));
    // The copy writes one slot per slider, which may be more than the type's values.
    const uint32_t slots = count > step->sliderCount ? count : step->sliderCount;
    if (!EffectEntryAllocSlots(proxy, slots, pool)) return nullptr;
    if (step->sliders != nullptr && step->sliderCount > 0) {
        PaletteEntryCopySliderValues(step, proxy->currentSlots, withEnvelope);
        for (uint32_t k = 0; k < count && k < step->sliderCount; ++k) proxy->baseSlots[k].value = proxy->currentSlots[k].value;
    }
    PaletteSelection* writable = WritableSelection(selection);
    if (writable != nullptr && step->sliders != nullptr && selection->valueIndex < step->sliderCount) {
        writable->stretchReference = step->sliders[selection->valueIndex].envelopeSpan;
    }
    return proxy;
}
