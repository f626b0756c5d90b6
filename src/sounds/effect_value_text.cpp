// Value texts of effect sliders (see effect_value_text.h). Main thread.
#include "sounds/effect_value_text.h"

#include <cmath>

#include "document/effect_type_constants.h"
#include "document/tracks/track_table.h"
#include "document/tracks/track_tempo.h"
#include "document/analysis/midi_learn_state.h"
#include "document/notes/note_names.h"
#include "platform/wide_format.h"
#include "render/effects/dynamics_filter_appliers.h"

namespace {

// Turns a slider position into the text shown beside it. DLEffectValueText empties the buffer,
// works out the plain and centred values once from the type's full scale, and hands them to
// TypeText, which picks unit and wording by type. A branch that writes nothing therefore leaves an
// empty string. PaletteSliderUpdateText uses the same path, once for the current position or twice
// for the two ends of the range in MIDI-learn mode.
constexpr float kPi = 3.14159265f;
constexpr char16_t kInfinity = u'\u221E';

// The quantities of one slider at one position.
struct SliderValue {
    uint32_t type;
    uint32_t slider;
    float position;  // p
    float full;      // F
    float plain;     // v = F x p
    float centred;   // c = 2 x (p - 0.5) x F, negative left of the middle
};

// The bound is the fixed capacity, not the size of the buffer passed, so every buffer that reaches
// here must hold kEffectValueTextCapacity units.
void Format(char16_t* text, const char16_t* format, double value) {
    fb_swprintf(text, kEffectValueTextCapacity, format, value);
}

// c with a plus sign from the middle up: "+%.0f dB" and "%.0f dB" and the like.
void SignedCentred(char16_t* text, const SliderValue& s, const char16_t* positive, const char16_t* negative) {
    // The negative format needs no sign of its own because the value brings its minus; the exact
    // middle takes the positive format and reads "+0 dB".
    Format(text, s.position >= 0.5f ? positive : negative, s.centred);
}

// The range is given by the caller because the type's full scale is not a percentage: type 7 has
// 65534 but reads up to 200%. With range 200, position 0.75 gives "100% R" and 0.25 gives "100%
// L"; the letter replaces the sign.
void LeftRight(char16_t* text, const SliderValue& s, float range) {
    if (s.position >= 0.5f) {
        Format(text, u"%.0f%% R", 2.0f * (s.position - 0.5f) * range);
    } else {
        Format(text, u"%.0f%% L", -2.0f * (s.position - 0.5f) * range);
    }
}

void HarmonyVoices(char16_t* text, float plain) {
    static constexpr const char16_t* kNames[] = {u"-2 octv", u"-octv", u"", u"+3rd", u"+octv", u"+2 octv"};
    // Adding 0.5 before truncating rounds to the nearest step. With full scale 5, position 0.4
    // gives 2, whose name is empty, so the neutral setting shows no text.
    const auto n = static_cast<int32_t>(plain + 0.5f);
    // The range test keeps the lookup inside the six names; outside it the text stays as the
    // caller left it.
    if (n >= 0 && n < 6) fb_swprintf(text, kEffectValueTextCapacity, u"%s", kNames[n]);
}

void PassFrequency(char16_t* text, const SliderValue& s) {
    // The text shows the cutoff computed by the filter code, not the slider value. 12300 Hz reads
    // "12 kHz", 1500 reads "1.5 kHz", 250 reads "250 Hz" and 62.5 keeps one decimal.
    const float f = PassFilterCutoff(s.type, s.plain);
    if (f >= 10000.0f) {
        Format(text, u"%.0f kHz", f / 1000.0f);
    } else if (f >= 1000.0f) {
        Format(text, u"%.1f kHz", f / 1000.0f);
    } else if (f >= 100.0f) {
        Format(text, u"%.0f Hz", f);
    } else if (s.type == 10 && f == 0.0f) {
        // The character goes through a variable argument list, where %c takes an int.
        fb_swprintf(text, kEffectValueTextCapacity, u"%c Hz", static_cast<int>(kInfinity));
    } else {
        Format(text, u"%.1f Hz", f);
    }
}

// Delay times in sixteenths, reduced: 16 -> 1/1, 8 -> 1/2, 12 -> 3/4, 6 -> 3/8, 3 -> 3/16.
void DelayNoteValue(char16_t* text, float plain) {
    const auto n = static_cast<int32_t>(plain + 0.5f);
    // Zero sixteenths is no note value, so the text stays empty.
    if ((n & 0xFFFF) == 0) return;
    // Testing the largest divisor first gives lowest terms: 8 must meet the test for 8 before the
    // one for 4, or it would read 2/4. An even number that fails all three ends in the last
    // branch, so 10 gives 5/8.
    if (n % 16 == 0) {
        fb_swprintf(text, kEffectValueTextCapacity, u"%d/1", n / 16);
    } else if (n % 8 == 0) {
        fb_swprintf(text, kEffectValueTextCapacity, u"%d/2", n / 8);
    } else if (n % 4 == 0) {
        fb_swprintf(text, kEffectValueTextCapacity, u"%d/4", n / 4);
    } else if (n % 2 != 0) {
        fb_swprintf(text, kEffectValueTextCapacity, u"%d/16", n);
    } else {
        fb_swprintf(text, kEffectValueTextCapacity, u"%d/8", n / 2);
    }
}

void Ratio(char16_t* text, const SliderValue& s) {
    // The top step stands for an unlimited ratio: with full scale 20, every value from 19.5 up
    // shows the infinity sign.
    if (std::round(s.plain) == s.full) {
        fb_swprintf(text, kEffectValueTextCapacity, u"%c:1", static_cast<int>(kInfinity));
        return;
    }
    // Rounds to half steps and adds 1, so the slider's zero reads 1.0:1. A value of 2.3 becomes
    // round(4.6) x 0.5 + 1 = 3.5.
    Format(text, u"%.1f:1", std::round(2.0f * s.plain) * 0.5f + 1.0f);
}

void InvertPitchNote(char16_t* text, float plain) {
    char16_t name[kNoteNameCapacity];
    // The slider's 0 to 69 map to pitches 26 to 95, and the display transposition is passed along
    // for the name.
    PitchToNoteName(static_cast<int32_t>(std::round(plain)) + 26, DisplayTransposition, name, true, NoteNameTable);
    fb_swprintf(text, kEffectValueTextCapacity, u"%s", name);
}

// Writes the text of the slider; false for a type without a text.
bool TypeText(char16_t* text, const SliderValue& s) {
    // Cases that test both flags write nothing for a third slider, yet still return true. Cases
    // with a plain else give the second slider's text to every index but 0.
    const bool first = s.slider == 0;
    const bool second = s.slider == 1;
    switch (s.type) {
        case 0:
            if (first) HarmonyVoices(text, s.plain);
            if (second) SignedCentred(text, s, u"+%.0f dB", u"%.0f dB");
            return true;
        case 1: case 20:
            if (first) Format(text, u"%.1f st", s.plain);
            if (second) Format(text, u"%.0f Hz", s.plain);
            return true;
        case 2: case 3: case 4: case 13: case 14: case 26: case 54: case 224: case 240: case 61440:
            Format(text, u"%.0f%%", s.plain);
            return true;
        case 5:
            SignedCentred(text, s, u"+%.0f st/s", u"%.0f st/s");
            return true;
        case 6: case 52:
            SignedCentred(text, s, u"+%.0f dB", u"%.0f dB");
            return true;
        case 7:
            LeftRight(text, s, 200.0f);
            return true;
        case 8:
            if (first) {
                Format(text, u"%.2f s", s.plain);
            } else {
                Format(text, u"x%.0f", std::round(s.plain));
            }
            return true;
        case 9:
            SignedCentred(text, s, u"+%.0f st", u"%.0f st");
            return true;
        case 10: case 11:
            PassFrequency(text, s);
            return true;
        case 12:
            if (first) {
                DelayNoteValue(text, s.plain);
            } else {
                Format(text, u"x%.0f", std::round(s.plain));
            }
            return true;
        case 15:
            if (first) {
                SignedCentred(text, s, u"+%.0f st", u"%.0f st");
            } else {
                SignedCentred(text, s, u"+%.0f ct", u"%.0f ct");
            }
            return true;
        case 16:
            // With full scale 50 the slider reads from -51 dB to -1 dB.
            Format(text, u"%.0f dB", s.plain - 51.0f);
            return true;
        case 17:
            if (first) {
                DLNoteValueText(text, s.position, s.full);
            } else {
                Format(text, u"%.0f%%", s.plain);
            }
            return true;
        case 18:
            // Makes the two halves reciprocal: with full scale 4 the top gives 1 + 4 = x5.0, the
            // bottom 1 / (1 + 4) = x0.2 and the middle x1.0. In the lower half the centred value
            // is negative, so the divisor stays above 1.
            Format(text, u"x%.1f", s.position >= 0.5f ? 1.0f + s.centred : 1.0f / (1.0f - s.centred));
            return true;
        case 19:
            if (first && s.position >= 0.5f) Format(text, u"#%.0f", std::round(2.0f * (s.position - 0.5f) * s.full));
            // The value is negated and the minus written in the format, so position 0 with full
            // scale 5 reads "#-5".
            if (first && s.position < 0.5f) Format(text, u"#-%.0f", std::round(-2.0f * (s.position - 0.5f) * s.full));
            if (second) DLNoteValueText(text, s.position, s.full);
            return true;
        case 21:
            Format(text, u"x%.0f", std::round(s.plain));
            return true;
        case 22:
            InvertPitchNote(text, s.plain);
            return true;
        case 23: case 50:
            Format(text, u"%.2f s", s.plain);
            return true;
        case 24:
            if (first) {
                DLNoteValueText(text, s.position, s.full);
            } else {
                Format(text, u"x%.0f", s.plain);
            }
            return true;
        case 25:
            SignedCentred(text, s, u"+%.2f bt", u"%.2f bt");
            return true;
        case 27: case 28: case 29: case 30: case 31:
            // The slider holds a positive amount and the format supplies the minus: 60 reads "-60
            // dB".
            if (first) Format(text, u"-%.0f dB", std::round(s.plain));
            // The second slider of type 27 is a time; for types 28 to 31 it is a ratio.
            if (second && s.type == 27) Format(text, u"%.2f s", s.plain);
            if (second && s.type != 27) Ratio(text, s);
            return true;
        case 32: {
            const auto n = static_cast<int32_t>(std::round(s.plain));
            // Below 1 the text stays empty, but the type still counts as having one.
            if (n >= 1) fb_swprintf(text, kEffectValueTextCapacity, u"%d", n);
            return true;
        }
        case 33:
            LeftRight(text, s, 100.0f);
            return true;
        case 34:
            // Shown as a multiple of pi: the full scale of 6.2831855 reads 2.0.
            Format(text, u"%.1f\u03C0", s.plain / kPi);
            return true;
        case 48:
            Format(text, u"%.0f dB", s.plain - 80.0f);
            return true;
        case 49:
            // Runs the opposite way to type 48: here 0 reads -30 dB and the full 50 reads -80 dB,
            // while type 48 climbs from -80 to -30.
            Format(text, u"%.0f dB", -30.0f - s.plain);
            return true;
        case 51:
            Format(text, u"%.0f Hz", s.plain);
            return true;
        case 53:
            Format(text, u"%.0f%%", s.centred);
            return true;
        default:
            return false;
    }
}

// Beats per bar of the current track, or of track 0 without one; the default metre without tracks.
uint32_t BeatsPerBar() {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) record = DLTrackRecord(0);
    const uint32_t beats = record != nullptr ? record->timeSigNumerator : DefaultTimeSigTop;
    // A numerator of 0 would make the denominator in DLNoteValueText 0, so 4 stands in for it.
    return beats != 0 ? beats : 4;
}

}  // namespace

bool DLEffectValueText(EffectKey key, uint32_t slider, char16_t* text, bool always, float position) {
    if (text == nullptr) return false;
    // Emptied before the other tests, so a false result with a non-null buffer always comes with
    // an empty text.
    text[0] = 0;
    const uint32_t type = EffectKeyType(key);
    // An exact float comparison: a position a rounding error away from neutral still gets its
    // text.
    if (!always && position == DLEffectDefaultPosition(type, slider)) return false;
    SliderValue s{};
    s.type = type;
    s.slider = slider;
    s.position = position;
    s.full = DLEffectParamMaximum(type, slider);
    s.plain = s.full * position;
    // Example: full scale 24 at position 0.25 gives 2 x -0.25 x 24 = -12.
    s.centred = 2.0f * (position - 0.5f) * s.full;
    return TypeText(text, s);
}

void DLNoteValueText(char16_t* text, float position, float fullScale) {
    if (text == nullptr) return;
    text[0] = 0;
    const auto n = static_cast<int32_t>(position * fullScale + 0.5f);
    if (n < 1) return;
    // Each step below the top doubles the denominator. Full scale 6 in 4/4 at position 0.5: n = 3,
    // shift = 3, denominator 4 x 8 = 32, so the text is "1/32".
    const int32_t shift = static_cast<int32_t>(fullScale) - n;
    // A position above 1 could make the shift negative, and the upper limit keeps it well below
    // the 32 bits of the shifted value.
    if (shift < 0 || shift > 24) return;
    const uint32_t denominator = BeatsPerBar() << shift;
    fb_swprintf(text, kEffectValueTextCapacity, u"1/%d", static_cast<int32_t>(denominator));
}

uint32_t PaletteSliderIndexOfControl(uint32_t controlId) {
    if (controlId >= 62 && controlId <= 64) return controlId - 62;
    return 255;
}

void PaletteSliderUpdateText(PaletteSliderControl* control) {
    if (control == nullptr) return;
    const uint32_t slider = PaletteSliderIndexOfControl(control->controlId);
    if (IsMidiLearnActive()) {
        char16_t low[kEffectValueTextCapacity];
        char16_t high[kEffectValueTextCapacity];
        // The always flag is set because an end of the range may be the neutral position, which
        // would otherwise come back empty.
        DLEffectValueText(control->key, slider, low, true, 0.0f);
        DLEffectValueText(control->key, slider, high, true, 1.0f);
        fb_swprintf(control->text, kEffectValueTextCapacity, u"%s to %s", low, high);
        return;
    }
    DLEffectValueText(control->key, slider, control->text, true, control->position);
}
