// The built-in scale table, key names and mask arithmetic (see musical_scales.h). Any thread.
#include "document/timing/musical_scales.h"

#include "platform/wide_format.h"

namespace {

// Marks the end of a scale's degree list.
constexpr uint8_t kDegreesEnd = 255;

// A row's index is the scale number that ScaleName and IsMinorScale test by value, so moving or
// inserting rows means changing those tests too.
struct MusicalScale {
    const char16_t* name;
    uint8_t degrees[12];  // semitones above the tonic, ascending, ended by kDegreesEnd when fewer than 12
};

// The melodic minor carries its rising and falling forms together, so it has nine degrees.
constexpr MusicalScale kScales[kScaleCount] = {
    {u"Chromatic", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {u"Major", {0, 2, 4, 5, 7, 9, 11, kDegreesEnd}},
    {u"Harmonic Minor", {0, 2, 3, 5, 7, 8, 11, kDegreesEnd}},
    {u"Melodic Minor", {0, 2, 3, 5, 7, 8, 9, 10, 11, kDegreesEnd}},
    {u"Natural Minor", {0, 2, 3, 5, 7, 8, 10, kDegreesEnd}},
    {u"Hexatonic Blues", {0, 3, 5, 6, 7, 10, kDegreesEnd}},
    {u"Heptatonic Blues", {0, 2, 3, 5, 6, 9, 10, kDegreesEnd}},
    {u"Nonatonic Blues", {0, 2, 3, 4, 5, 7, 9, 10, 11, kDegreesEnd}},
    {u"Ionian Mode", {0, 2, 4, 5, 7, 9, 11, kDegreesEnd}},
    {u"Dorian Mode", {0, 2, 3, 5, 7, 9, 10, kDegreesEnd}},
    {u"Phrygian Mode", {0, 1, 3, 5, 7, 8, 10, kDegreesEnd}},
    {u"Lydian Mode", {0, 2, 4, 6, 7, 9, 11, kDegreesEnd}},
    {u"Mixolydian Mode", {0, 2, 4, 5, 7, 9, 10, kDegreesEnd}},
    {u"Aeolian Mode", {0, 2, 3, 5, 7, 8, 10, kDegreesEnd}},
    {u"Locrian Mode", {0, 1, 3, 5, 6, 8, 10, kDegreesEnd}},
    {u"Major Pentatonic", {0, 2, 4, 7, 9, kDegreesEnd}},
    {u"Minor Pentatonic", {0, 3, 5, 7, 10, kDegreesEnd}},
    {u"Whole Tone", {0, 2, 4, 6, 8, 10, kDegreesEnd}},
};

// Key names by the kind of scale they follow: major keys are spelled with flats, the three minor
// scales with sharps, every other scale with both.
constexpr const char16_t* kMajorKeyNames[kKeyCount] = {u"C",     u"C#/Db", u"D",  u"Eb", u"E",  u"F",
                                                       u"F#/Gb", u"G",     u"Ab", u"A",  u"Bb", u"B"};
constexpr const char16_t* kMinorKeyNames[kKeyCount] = {u"C",  u"C#", u"D", u"D#/Eb", u"E", u"F",
                                                       u"F#", u"G",  u"G#", u"A",     u"A#/Bb", u"B"};
constexpr const char16_t* kOtherKeyNames[kKeyCount] = {u"C",     u"C#/Db", u"D",     u"D#/Eb", u"E",     u"F",
                                                       u"F#/Gb", u"G",     u"G#/Ab", u"A",     u"A#/Bb", u"B"};

// Indexed by tonic: D (2) has 2 sharps, Eb (3) has 3 flats. The two keys with double names count
// as flats, C#/Db with 5 and F#/Gb with 6.
constexpr int32_t kMajorKeySignatures[kKeyCount] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

constexpr int32_t kLowestPitch = 0;
constexpr int32_t kHighestPitch = 127;

// The pitch must not be negative: in C++ the remainder of -1 by 12 is -1, which would read in
// front of the mask.
bool InScale(const uint8_t* mask, int32_t pitch) { return mask[pitch % 12] != 0; }

}  // namespace

// The parameter is unsigned, so a negative stored value arrives as a huge number and reads as
// chromatic as well.
uint32_t ScaleIndexOrChromatic(uint32_t scale) { return scale < kScaleCount ? scale : kScaleChromatic; }

uint32_t KeyIndexOrC(uint32_t key) { return key < kKeyCount ? key : 0; }

const char16_t* MusicalScaleName(uint32_t scale) { return kScales[ScaleIndexOrChromatic(scale)].name; }

void ScaleMaskForScale(uint8_t* mask, uint32_t scale, uint32_t key) {
    for (uint32_t i = 0; i < 12; ++i) mask[i] = 0;
    const MusicalScale& entry = kScales[ScaleIndexOrChromatic(scale)];
    const uint32_t tonic = KeyIndexOrC(key);
    // The chromatic row fills all 12 entries and has no end mark, so the array's size ends the
    // loop there. Major on D (2) sets 2, 4, 6, 7, 9 and 11, and its last degree wraps: (11 + 2)
    // mod 12 = 1.
    for (uint8_t degree : entry.degrees) {
        if (degree == kDegreesEnd) break;
        mask[(degree + tonic) % 12] = 1;
    }
}

void ScaleName(char16_t* buffer, size_t capacity, uint32_t scale, uint32_t key) {
    const uint32_t s = ScaleIndexOrChromatic(scale);
    const uint32_t k = KeyIndexOrC(key);
    const char16_t* name = kScales[s].name;
    if (s == kScaleChromatic) {
        fb_swprintf(buffer, capacity, u"%s", name);
    } else if (s == kScaleMajor) {
        fb_swprintf(buffer, capacity, u"%s %s", kMajorKeyNames[k], name);
    } else if (s >= 2 && s <= 4) {
        fb_swprintf(buffer, capacity, u"%s %s", kMinorKeyNames[k], name);
    } else if (s == 15 || s == 16) {
        fb_swprintf(buffer, capacity, u"%s %s", kOtherKeyNames[k], name);
    } else {
        fb_swprintf(buffer, capacity, u"%s on %s", name, kOtherKeyNames[k]);
    }
}

int32_t IsMinorScale(int32_t scale) {
    switch (scale) {
        // These rows contain degree 3. Scale 7 holds both 3 and 4 and counts as minor; the
        // chromatic scale holds both too but does not.
        case 2: case 3: case 4: case 5: case 6: case 7: case 9: case 10: case 13: case 14: case 16:
            return 1;
        default:
            return 0;
    }
}

int32_t MajorKeySignature(uint32_t key) { return kMajorKeySignatures[KeyIndexOrC(key)]; }

void ScaleNeighbours(const uint8_t* mask, int32_t* lower, int32_t* upper, float pitch) {
    // In C major, 60.4 gives 60 and 62: the upper search starts at 61 and walks on. A whole
    // in-scale pitch is its own lower neighbour. The walks stop at 0 and 127 even if those are out
    // of scale, so an empty mask gives 0 and 127.
    int32_t low = static_cast<int32_t>(pitch);
    while (low >= 1 && !InScale(mask, low)) --low;
    if (low < kLowestPitch) low = kLowestPitch;
    int32_t high = static_cast<int32_t>(pitch + 1.0f);
    // Must come before the walk, so that InScale gets no negative pitch.
    if (high < kLowestPitch) high = kLowestPitch;
    while (high < kHighestPitch && !InScale(mask, high)) ++high;
    if (high > kHighestPitch) high = kHighestPitch;
    *lower = low;
    *upper = high;
}

int32_t SnapPitchToScale(const uint8_t* mask, float pitch) {
    int32_t lower = 0;
    int32_t upper = 0;
    ScaleNeighbours(mask, &lower, &upper, pitch);
    // In C major, 61.0 lies 1 from both 60 and 62 and goes to 60.
    return pitch - static_cast<float>(lower) <= static_cast<float>(upper) - pitch ? lower : upper;
}

int32_t ScaleStepPitch(const uint8_t* mask, int32_t pitch, int32_t step) {
    // The result is a distance, not a pitch: in C major, pitch 60 with step 1 tries 61, settles on
    // 62 and returns 2.
    int32_t target = pitch + step;
    if (step > 0) {
        // Too close to the top to search, so the step goes back unchanged and pitch + step may lie
        // outside the MIDI range; the caller has to allow for that.
        if (target > 126) return step;
        while (target < kHighestPitch && !InScale(mask, target)) ++target;
        return target - pitch;
    }
    // A step of 0 also takes this downward path: an in-scale pitch returns 0, any other drops to
    // the next lower scale pitch.
    if (target < 1) return step;
    while (target > kLowestPitch && !InScale(mask, target)) --target;
    if (target == kLowestPitch && !InScale(mask, target)) return -pitch;
    return target - pitch;
}
