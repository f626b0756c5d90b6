// Metre rules of a time signature (see time_signature.h): one table by numerator. Any thread.
#include "notation/time_signature.h"

#include "document/tracks/track_tempo.h"

namespace {

// The metre of one numerator: beat groups, beats per group (or per bar without groups), subdivision.
struct Metre {
    uint32_t groups;
    uint32_t beatsPerGroup;
    uint32_t subdivision;
};

// Indexed by numerator 0..12; numerators without a metre have zero divisions.
constexpr Metre kMetres[13] = {
    {0, 0, 0}, {0, 0, 0}, {0, 2, 2}, {0, 3, 2}, {2, 2, 2}, {0, 0, 0}, {0, 2, 3},
    {0, 0, 0}, {0, 0, 0}, {0, 3, 3}, {0, 0, 0}, {0, 0, 0}, {2, 2, 3},
};

Metre MetreOf(uint32_t numerator) { return numerator < 13 ? kMetres[numerator] : Metre{0, 0, 0}; }

}  // namespace

uint32_t TimeSig::GroupCount() const { return MetreOf(numerator_).groups; }

uint32_t TimeSig::BeatsPerGroup() const { return MetreOf(numerator_).beatsPerGroup; }

uint32_t TimeSig::Subdivision() const { return MetreOf(numerator_).subdivision; }

bool TimeSig::IsCompound() const { return Subdivision() == 3; }

uint32_t TimeSig::BeatsPerBar() const { return ::BeatsPerBar(numerator_); }

uint32_t TimeSig::LevelFactor(int32_t level) const {
    const Metre metre = MetreOf(numerator_);
    if (metre.groups != 0) {
        if (level == 0) return metre.groups;
        if (level == 1) return metre.beatsPerGroup;
        if (level == 2) return metre.subdivision;
        return 2;
    }
    if (level == 0) return metre.beatsPerGroup;
    if (level == 1) return metre.subdivision;
    return 2;
}

bool TimeSig::NumeratorSupported() const { return MetreOf(numerator_).beatsPerGroup != 0; }

bool TimeSig::DenominatorSupported() const {
    return denominator_ == 2 || denominator_ == 4 || denominator_ == 8;
}

uint32_t TimeSig::StrongBeats() const {
    switch (BeatsPerBar()) {
        case 2:
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 0;
    }
}
