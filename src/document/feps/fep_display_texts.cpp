// The FepList panel's texts of a document (see fep_display_texts.h). Main thread.
#include "document/feps/fep_display_texts.h"

#include <algorithm>

#include "document/timing/time_text.h"
#include "platform/wide_format.h"

namespace {

constexpr uint32_t kShortTextCapacity = 64;
constexpr uint32_t kKeyTextCapacity = 128;
// The tonic tables have 13 entries, indexed by fifths + 6, so this value and the table lengths
// must change together: -6 is index 0, 0 (C major, A minor) is index 6, and 6 is index 12.
constexpr int32_t kMostFifths = 6;

const char16_t* const kMajorTonics[] = {u"Gb", u"Db", u"Ab", u"Eb", u"Bb", u"F", u"C",
                                        u"G",  u"D",  u"A",  u"E",  u"B",  u"F#"};
// Entries pair by index with kMajorTonics: each is the relative minor of the major key in the same
// place.
const char16_t* const kMinorTonics[] = {u"Eb", u"Bb", u"F",  u"C",  u"G",  u"D", u"A",
                                        u"E",  u"B",  u"F#", u"C#", u"G#", u"D#"};

// Each formatter's own answer buffer.
char16_t tempoText[kShortTextCapacity];
char16_t timeText[kTimeTextCapacity];
char16_t durationText[kShortTextCapacity];
char16_t keySetText[kKeyTextCapacity];
char16_t keyRangeText[kKeyTextCapacity];

// The key set text of keys into destination (kKeyTextCapacity units).
void WriteKeySetText(char16_t* destination, uint32_t keys) {
    destination[0] = 0;
    char16_t part[kKeyTextCapacity];
    // Bit i stands for the major key at i - 6 fifths and bit 16 + i for the minor one, so the loop
    // covers -6 to 5 and ignores other bits. Example: 0x400040 has bits 6 and 22 set and gives
    // "C/Am". With all 24 keys the text is 69 units, which fits the buffer.
    for (int32_t i = 0; i < 12; ++i) {
        if ((keys & (1u << i)) != 0) {
            // The text so far goes through part because formatting destination into itself would
            // read the buffer being written.
            fb_swprintf(part, kKeyTextCapacity, u"%s%s", destination, destination[0] != 0 ? u"/" : u"");
            fb_swprintf(destination, kKeyTextCapacity, u"%s%s", part, KeyNameForFifths(i - kMostFifths, false));
        }
        if ((keys & (1u << (16 + i))) != 0) {
            fb_swprintf(part, kKeyTextCapacity, u"%s%s", destination, destination[0] != 0 ? u"/" : u"");
            fb_swprintf(destination, kKeyTextCapacity, u"%s%sm", part, KeyNameForFifths(i - kMostFifths, true));
        }
    }
    if (destination[0] == 0) fb_swprintf(destination, kKeyTextCapacity, u"?");
}

}  // namespace

const char16_t* FormatTempoText(float bpm) {
    tempoText[0] = 0;
    // Adding 0.5 before the cast rounds to the nearest whole number: 119.6 gives "120 BPM".
    if (bpm > 0.0f) fb_swprintf(tempoText, kShortTextCapacity, u"%d BPM", static_cast<int32_t>(bpm + 0.5f));
    return tempoText;
}

const char16_t* FormatTimeTextStatic(float seconds) {
    timeText[0] = 0;
    if (seconds > 0.0f) FormatTimeText(timeText, 0, true, seconds);
    return timeText;
}

const char16_t* FormatDurationMinutes(float seconds) {
    durationText[0] = 0;
    // Written as a negation so that NaN also gives the empty text.
    if (!(seconds > 0.0f)) return durationText;
    if (seconds / 60.0f < 1.0f) {
        fb_swprintf(durationText, kShortTextCapacity, u"< 1 min");
        return durationText;
    }
    // Fractions from a quarter minute round up: 130 s gives 2, 140 s gives 3. The floor of 2
    // covers 60 s, where 1.75 truncates to 1.
    const int32_t minutes = std::max(2, static_cast<int32_t>(seconds / 60.0f + 0.75f));
    fb_swprintf(durationText, kShortTextCapacity, u"%d mins", minutes);
    return durationText;
}

const char16_t* KeyNameForFifths(int32_t fifths, bool minor) {
    if (fifths < -kMostFifths || fifths > kMostFifths) return u"";
    return (minor ? kMinorTonics : kMajorTonics)[fifths + kMostFifths];
}

const char16_t* KeySetText(uint32_t keys) {
    WriteKeySetText(keySetText, keys);
    return keySetText;
}

// Both sides are built in local buffers, so a KeySetText result the caller still holds stays
// intact. A side without keys shows as "?", as in "C-?".
const char16_t* KeyRangeText(uint32_t startKeys, uint32_t endKeys) {
    char16_t start[kKeyTextCapacity];
    char16_t end[kKeyTextCapacity];
    WriteKeySetText(start, startKeys);
    WriteKeySetText(end, endKeys);
    fb_swprintf(keyRangeText, kKeyTextCapacity, u"%s-%s", start, end);
    return keyRangeText;
}

// A null or empty name passes, so length must be checked separately.
bool NameHasInvalidChars(const char16_t* name) {
    if (name == nullptr) return false;
    for (const char16_t* c = name; *c != 0; ++c) {
        // Control characters such as tab and newline are refused too.
        if (*c < 32) return true;
        switch (*c) {
            case u'"': case u'*': case u'/': case u':': case u'<': case u'>':
            case u'?': case u'\\': case u'|': case u'#': case u'[': case u']':
                return true;
            default:
                break;
        }
    }
    return false;
}
