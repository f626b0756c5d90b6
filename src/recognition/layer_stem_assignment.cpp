// Stem assignment of layers (see layer_stem_assignment.h).
#include "recognition/layer_stem_assignment.h"

#include <cstddef>
#include <initializer_list>
#include <string>

#include "document/layer_record.h"

namespace {

// The layer name in lower case (ASCII letters only: the words looked for are ASCII).
std::u16string LowerName(const DLLayer& layer) {
    std::u16string name;
    for (uint32_t k = 0; k < kLayerNameUnits && layer.name[k] != 0; ++k) {
        const char16_t unit = layer.name[k];
        name.push_back(unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit);
    }
    return name;
}

bool HasAny(const std::u16string& name, std::initializer_list<const char16_t*> words) {
    for (const char16_t* word : words) {
        if (name.find(word) != std::u16string::npos) return true;
    }
    return false;
}

}  // namespace

void DLLayerDefaultStem(DLLayer* layer) {
    if (layer == nullptr) return;
    const std::u16string name = LowerName(*layer);
    if (HasAny(name, {u"voice", u"vocal"})) {
        layer->stem = kStemVocals;
    } else if (HasAny(name, {u"bass", u"tuba"})) {
        layer->stem = kStemBass;
    } else if (HasAny(name, {u"drum", u"percussion", u"kick", u"snare", u"cymbal", u"hi-hat", u"hihat"})) {
        layer->stem = kStemDrums;
    } else {
        layer->stem = kStemOther;
    }
}
