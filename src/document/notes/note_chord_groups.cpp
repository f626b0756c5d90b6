// Chord groups (see note_chord_groups.h). Main thread.
#include "document/notes/note_chord_groups.h"

#include <bit>

#include "document/notes/chord_group_passes.h"
#include "document/notes/note_phrases.h"
#include "document/tracks/track_table.h"

std::vector<NoteChordGroup> NoteChordGroupTable;
std::vector<NotePhrase> NotePhraseTable;

namespace {

// A chord type: its kind and its tones in semitones above the root.
struct ChordShape {
    uint8_t kind;
    std::vector<int32_t> tones;
};
// Earlier rows win where two shapes fall on the same mask (the symmetric diminished seventh and
// augmented triad always read as root position).
const ChordShape kShapes[] = {
    {kChordMajor, {0, 4, 7}},
    {kChordMinor, {0, 3, 7}},
    {kChordDiminished, {0, 3, 6}},
    {kChordAugmented, {0, 4, 8}},
    {kChordMajor | kChordSeventh, {0, 4, 7, 10}},
    {kChordMajor | kChordSeventh | kChordMajorSeventh, {0, 4, 7, 11}},
    {kChordMinor | kChordSeventh, {0, 3, 7, 10}},
    {kChordMinor | kChordSeventh | kChordMajorSeventh, {0, 3, 7, 11}},
    {kChordDiminished | kChordSeventh, {0, 3, 6, 10}},
    {kChordDiminished | kChordSeventh, {0, 3, 6, 9}},
    {kChordAugmented | kChordSeventh | kChordMajorSeventh, {0, 4, 8, 11}},
};

// The mask of a shape in inversion k: chord tone k taken as pitch class 0.
uint16_t InvertedMask(const ChordShape& shape, uint32_t k) {
    uint16_t mask = 0;
    for (int32_t tone : shape.tones) mask |= static_cast<uint16_t>(1u << (((tone - shape.tones[k]) % 12 + 12) % 12));
    return mask;
}

// The mask rotated so that its lowest class is class 0.
uint16_t RotatedDown(uint16_t mask) { return static_cast<uint16_t>(mask >> std::countr_zero(mask)); }

}  // namespace

void NoteChordGroupsRefresh() {}

void AnalyseHarmony() {
    AnalyseChordGroups();
    NotePhraseTable = BuildNotePhrases(DLCurrentTrack);
}

uint8_t ChordKindOfMask(uint16_t mask, uint8_t* inversion) {
    *inversion = kChordNoInversion;
    mask &= 0x0FFF;
    if (std::popcount(mask) < 3) return 0;
    const uint16_t rotated = RotatedDown(mask);
    for (const ChordShape& shape : kShapes) {
        for (uint32_t k = 0; k < shape.tones.size(); ++k) {
            if (InvertedMask(shape, k) == rotated) {
                *inversion = static_cast<uint8_t>(k);
                return shape.kind;
            }
        }
    }
    return 0;
}

int8_t ChordRootOf(uint16_t mask, uint8_t kind, uint8_t inversion) {
    mask &= 0x0FFF;
    if (kind == 0 || mask == 0) return -1;
    const uint16_t rotated = RotatedDown(mask);
    for (const ChordShape& shape : kShapes) {
        if (shape.kind != kind || inversion >= shape.tones.size() || InvertedMask(shape, inversion) != rotated) continue;
        // The lowest class is chord tone `inversion`; the root lies that tone's interval below it.
        const int32_t lowest = std::countr_zero(mask);
        return static_cast<int8_t>(((lowest - shape.tones[inversion]) % 12 + 12) % 12);
    }
    return -1;
}
