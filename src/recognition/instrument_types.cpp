// Instrument types (see instrument_types.h). The built-in table below is the one place the types'
// values are written; DefaultInstrumentList turns it into InstrumentTypeTable. Relies on the C
// library's rand() for layer colours. Main thread for every change.
#include "recognition/instrument_types.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/collation.h"
#include "platform/folders.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "recognition/timbre_data_file.h"
#include "recognition/timbre_store.h"

// Holds the built-in instrument types and answers questions about type ids. A constant table of
// rows is turned into heap records, one per id, which lookups by flag or name read, while display
// colours come straight from the constant rows. Start-up rebuilds the records, empties the timbre
// store and then loads the training data; shut-down frees both. A flag remembers whether the
// records were built, so that a lookup before start-up can build them on demand. Record pointers
// become invalid whenever the types are defined again or freed.
InstrumentType* InstrumentTypeTable[kBuiltInTypeSlots] = {};

namespace {

// One built-in type as DefaultInstrumentList defines it, with its display colour (8-bit channels).
struct BuiltInType {
    // May occur in more than one row; the last one counts.
    uint16_t id;
    const char16_t* name;
    uint8_t lowNote;
    // Differs from highNote only where the top of the range is playable but less likely: Cello has
    // 67 and 81, so notes 68 to 81 lie between the two bounds.
    uint8_t topNote;
    uint8_t highNote;
    // A sum of kType* bits. Voice's 163 is 128 + 32 + 2 + 1: inharmonicity exempt, pitch
    // processing, needs pitch motion, monophonic.
    uint32_t flags;
    // From here to maxTimbreVariability the columns follow the parameter order of
    // DefineInstrumentType, not the member order of InstrumentType.
    float minDuration;
    float maxAttackRatio;
    float maxVibrato;
    float maxPitchSpread;
    float maxSpreadRate;
    float maxTimbreVariability;
    // The colour is not copied into the InstrumentType record; InstrumentTypeColour reads it from
    // this row.
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// In order of definition: id 4 is made first under its old name and then made again as "Guitar", so
// the later row names it.
constexpr BuiltInType kBuiltInTypes[] = {
    {4, u"A. Guitar", 40, 88, 90, 40, 0.1f, 4.0f, 0.4f, 4.0f, 8.0f, 0.0f, 186, 225, 255},
    {0, u"Other", 0, 127, 127, 0, 0.0f, 4.0f, 3.0f, 4.0f, 8.0f, 1.0f, 192, 192, 192},
    {1, u"Voice", 41, 91, 91, 163, 0.0f, 4.0f, 1.5f, 4.0f, 8.0f, 1.0f, 255, 255, 154},
    {2, u"F. Voice", 53, 91, 91, 163, 0.0f, 4.0f, 1.5f, 4.0f, 8.0f, 1.0f, 255, 255, 154},
    {3, u"Piano", 21, 108, 108, 128, 0.15f, 8.0f, 0.0f, 0.1f, 1.0f, 0.2f, 255, 64, 64},
    {4, u"Guitar", 40, 88, 90, 40, 0.1f, 4.0f, 0.4f, 4.0f, 8.0f, 0.0f, 186, 225, 255},
    {5, u"E. Guitar", 40, 88, 90, 40, 0.1f, 2.0f, 0.0f, 4.0f, 8.0f, 0.0f, 186, 225, 255},
    {6, u"Dist. Guitar", 40, 88, 90, 32, 0.1f, 2.0f, 0.4f, 4.0f, 8.0f, 0.0f, 112, 112, 255},
    {7, u"Bass", 28, 67, 67, 0, 0.25f, 4.0f, 0.0f, 4.0f, 4.0f, 0.2f, 80, 80, 255},
    {8, u"Dbl Bass", 28, 67, 67, 0, 0.25f, 2.0f, 0.0f, 4.0f, 4.0f, 0.2f, 32, 32, 255},
    {9, u"Flute", 60, 103, 103, 1, 0.0f, 1.0f, 0.15f, 0.8f, 2.0f, 0.23f, 255, 227, 234},
    {10, u"Trumpet", 54, 84, 84, 1, 0.0f, 2.0f, 0.0f, 0.8f, 1.0f, 0.25f, 255, 207, 170},
    {11, u"Clarinet", 50, 96, 96, 65, 0.0f, 2.7f, 0.0f, 0.1f, 1.0f, 0.3f, 255, 80, 83},
    {12, u"Sax", 44, 80, 80, 9, 0.0f, 3.0f, 0.0f, 4.0f, 2.0f, 0.5f, 255, 64, 64},
    {13, u"Violin", 55, 108, 108, 197, 0.0f, 3.0f, 1.5f, 4.0f, 2.0f, 0.3f, 116, 255, 126},
    {14, u"Cello", 36, 67, 81, 71, 0.0f, 2.0f, 1.5f, 4.0f, 2.0f, 0.2f, 36, 220, 40},
    {15, u"Bass (Synth)", 28, 67, 67, 0, 0.25f, 4.0f, 0.0f, 4.0f, 4.0f, 0.2f, 80, 80, 255},
    {16, u"Violin (Synth)", 55, 108, 108, 69, 0.0f, 3.0f, 1.5f, 4.0f, 2.0f, 0.3f, 116, 255, 126},
    {17, u"Cello (Synth)", 36, 81, 81, 69, 0.0f, 2.0f, 1.5f, 4.0f, 2.0f, 0.2f, 36, 220, 40},
    {18, u"Beep", 69, 83, 83, 1, 0.1f, 2.0f, 0.0f, 0.3f, 1.0f, 0.2f, 255, 255, 255},
    {19, u"Unpitched (Low)", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 255, 255},
    {20, u"Unpitched (High)", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 255, 255},
    {21, u"Piccolo", 60, 103, 103, 1, 0.0f, 1.0f, 0.15f, 0.8f, 2.0f, 0.23f, 255, 196, 202},
    {22, u"Oboe", 50, 96, 96, 65, 0.0f, 2.7f, 0.0f, 0.1f, 1.0f, 0.3f, 255, 102, 108},
    {23, u"Bassoon", 50, 96, 96, 65, 0.0f, 2.7f, 0.0f, 0.1f, 1.0f, 0.3f, 220, 35, 38},
    {24, u"French Horn", 54, 84, 84, 1, 0.0f, 2.0f, 0.0f, 0.8f, 1.0f, 0.25f, 230, 166, 123},
    {25, u"Trombone", 54, 84, 84, 1, 0.0f, 2.0f, 0.0f, 0.8f, 1.0f, 0.25f, 255, 228, 187},
    {26, u"Tuba", 54, 84, 84, 1, 0.0f, 2.0f, 0.0f, 0.8f, 1.0f, 0.25f, 204, 126, 105},
    {27, u"Violin I", 55, 108, 108, 197, 0.0f, 3.0f, 1.5f, 4.0f, 2.0f, 0.3f, 151, 255, 164},
    {28, u"Violin II", 55, 108, 108, 197, 0.0f, 3.0f, 1.5f, 4.0f, 2.0f, 0.3f, 186, 255, 201},
    {29, u"Viola", 55, 108, 108, 197, 0.0f, 3.0f, 1.5f, 4.0f, 2.0f, 0.3f, 81, 255, 88},
    {30, u"SFX", 41, 91, 91, 163, 0.0f, 4.0f, 1.5f, 4.0f, 8.0f, 1.0f, 255, 255, 255},
    {31, u"Kick", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 255, 255},
    {32, u"Drums", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 186, 225, 255},
    {33, u"Percussion", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 225, 186, 255},
    {34, u"Harmonics", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 128, 255},
    {36, u"Snare", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 186, 225, 255},
    {37, u"Tom", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 128, 255},
    {38, u"Samples", 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 255, 255},
    {39, u"Backing Vocal", 41, 91, 91, 163, 0.0f, 4.0f, 1.5f, 4.0f, 8.0f, 1.0f, 210, 210, 108},
    {40, u"Synth", 21, 108, 108, 128, 0.15f, 8.0f, 0.0f, 0.1f, 1.0f, 0.2f, 192, 96, 192},
    {41, u"Keyboard", 21, 108, 108, 128, 0.15f, 8.0f, 0.0f, 0.1f, 1.0f, 0.2f, 255, 128, 255},
    {42, u"Hi-Hat", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 225, 186, 255},
    {43, u"Cymbal", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 225, 186, 255},
    {44, u"Loops", 0, 0, 0, 16, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 255, 255, 255},
    {45, u"Strings", 55, 108, 108, 197, 0.0f, 3.0f, 1.5f, 4.0f, 2.0f, 0.3f, 116, 255, 126},
};

// Whether DefaultInstrumentList (or EnsureInstrumentTables) has defined the types since the last free.
bool typesDefined = false;

const BuiltInType* BuiltInRow(uint16_t id) {
    // The last row of an id wins, as the later definition replaces the earlier one.
    const BuiltInType* found = nullptr;
    // Runs to the end on purpose: returning at the first hit would give id 4 its "A. Guitar" row.
    for (const BuiltInType& row : kBuiltInTypes) {
        if (row.id == id) found = &row;
    }
    return found;
}

uint32_t RandomComponent() {
    // Scales to 0..255 and rounds halves away from zero: a draw of 1073741824 gives 0.5 x 255 =
    // 127.5 and so 128.
    return static_cast<uint32_t>(std::lround(static_cast<double>(std::rand()) / 2147483648.0 * 255.0));
}

void DefineBuiltInTypes() {
    // Clears all 128 slots, not just those the table defines, so no record from an earlier
    // definition survives.
    for (InstrumentType*& slot : InstrumentTypeTable) {
        if (slot == nullptr) continue;
        // The name goes first, because its pointer is lost with the record.
        std::free(slot->name);
        std::free(slot);
        slot = nullptr;
    }
    // Row order matters: the second row for id 4 makes InstrumentTypeCreate free the first record
    // and put "Guitar" in its place.
    for (const BuiltInType& row : kBuiltInTypes) {
        DefineInstrumentType(row.id, row.name, row.lowNote, row.topNote, row.highNote, row.flags, row.minDuration,
                             row.maxAttackRatio, row.maxVibrato, row.maxPitchSpread, row.maxSpreadRate,
                             row.maxTimbreVariability);
    }
    // Keeps EnsureInstrumentTables from rebuilding the records, which would invalidate pointers
    // already handed out.
    typesDefined = true;
}

}  // namespace

InstrumentType* InstrumentTypeCreate(uint16_t id, const char16_t* name) {
    if (id >= kBuiltInTypeSlots) return nullptr;
    // A reference to the table entry, so that the assignments below change the table itself.
    InstrumentType*& slot = InstrumentTypeTable[id];
    if (slot != nullptr) {
        // The old name is freed before the new one is read, so name must not point to the name of
        // the record being replaced.
        std::free(slot->name);
        std::free(slot);
        slot = nullptr;
    }
    // Zeroing sets the reserved values and each bound to 0 until DefineInstrumentType fills them
    // in.
    auto* type = static_cast<InstrumentType*>(std::calloc(1, sizeof(InstrumentType)));
    if (type == nullptr) return nullptr;
    // A null name is treated as empty, so the record still gets a valid string.
    const size_t length = name != nullptr ? WideLength(name) : 0;
    // The extra zeroed unit is the terminator; the copy below moves only the characters.
    type->name = static_cast<char16_t*>(std::calloc(length + 1, sizeof(char16_t)));
    if (type->name == nullptr) {
        std::free(type);
        return nullptr;
    }
    if (length > 0) std::memcpy(type->name, name, length * sizeof(char16_t));
    // The slot is filled only once record and name both exist, so a failed allocation leaves it
    // null rather than half made.
    slot = type;
    return type;
}

void DefineInstrumentType(uint16_t id, const char16_t* name, uint8_t lowNote, uint8_t topNote, uint8_t highNote,
                          uint32_t flags, float minDuration, float maxAttackRatio, float maxVibrato,
                          float maxPitchSpread, float maxSpreadRate, float maxTimbreVariability) {
    InstrumentType* type = InstrumentTypeCreate(id, name);
    // An id out of range or a failed allocation drops the definition silently; callers get no
    // result to test.
    if (type == nullptr) return;
    type->lowNote = lowNote;
    type->topNote = topNote;
    type->highNote = highNote;
    type->flags = flags;
    type->minDuration = minDuration;
    type->maxAttackRatio = maxAttackRatio;
    type->maxVibrato = maxVibrato;
    type->maxPitchSpread = maxPitchSpread;
    type->maxSpreadRate = maxSpreadRate;
    type->maxTimbreVariability = maxTimbreVariability;
}

// Rebuilds the types, empties the timbre store and then reads the training file, in that order, so
// that the file's timbres go into an empty store. Calling it again discards whatever was taught
// since.
void DefaultInstrumentList(const char16_t* baseName) {
    DefineBuiltInTypes();
    TimbreStoreFreeAll();
    char16_t path[kFolderPathCapacity];
    if (baseName != nullptr && baseName[0] != 0) {
        fb_swprintf(path, kFolderPathCapacity, u"%s.idat", baseName);
    } else {
        GetResourcePath(path, u"idat");
    }
    ReadTimbreTrainingFile(path);
}

void FreeInstrumentTables() {
    for (InstrumentType*& slot : InstrumentTypeTable) {
        if (slot == nullptr) continue;
        std::free(slot->name);
        std::free(slot);
        slot = nullptr;
    }
    // Lets a later EnsureInstrumentTables build the types again instead of finding only null
    // slots.
    typesDefined = false;
    TimbreStoreFreeAll();
}

void EnsureInstrumentTables() {
    if (!typesDefined) DefineBuiltInTypes();
    // Called even when the types exist, because typesDefined covers only the type table and not
    // the definitions.
    EnsureInstrumentDefinitions();
}

RGBColor InstrumentTypeColour(uint16_t id) {
    // 65535 has to be caught before the range test, which would otherwise give it the darker grey
    // of an undefined id.
    if (id == 0 || id == 65535) return MakeRGBColor(192, 192, 192);
    // Reads the constant rows rather than InstrumentTypeTable, so colours are available before
    // start-up and after shut-down.
    const BuiltInType* row = id < kBuiltInTypeSlots ? BuiltInRow(id) : nullptr;
    if (row == nullptr) return MakeRGBColor(128, 128, 128);
    return MakeRGBColor(row->red, row->green, row->blue);
}

bool InstrumentTypeFlag32(uint16_t id) {
    if (id >= kBuiltInTypeSlots) return false;
    const InstrumentType* type = InstrumentTypeTable[id];
    // Guitar's 40 is 32 + 8 and passes; Piano's 128 lacks the bit and does not.
    return type != nullptr && (type->flags & kTypePitchProcessing) != 0;
}

// Depends on these six types having consecutive ids. Bass (Synth), id 15, falls outside the range.
bool IsPianoGuitarOrBassType(uint16_t id) { return id >= 3 && id <= 8; }

// The switch lists the exceptions, so a newly added drum or voice type counts as accompaniment
// until its id is put here. Backing Vocal (39) and the two Unpitched types (19, 20) take the
// default.
bool IsAccompanimentType(uint16_t id) {
    switch (id) {
        case 1: case 2: case 31: case 32: case 33: case 35: case 36: case 37: case 42: case 43:
            return false;
        default:
            return true;
    }
}

// 0 can stand for "no sibling" because Other, id 0, belongs to no pair. Each pair is written in
// both directions, so a new one needs two cases. The synth variants 15 to 17 have none.
uint16_t SiblingInstrumentType(uint16_t id) {
    switch (id) {
        case 1: return 2;
        case 2: return 1;
        case 4: return 5;
        case 5: return 4;
        case 7: return 8;
        case 8: return 7;
        case 13: return 14;
        case 14: return 13;
        default: return 0;
    }
}

uint16_t InstrumentTypeIdByName(const char16_t* name) {
    if (name == nullptr) return 0;
    // Starts at 1 because 0 is the result for an unknown name; "Other" therefore gives 0 as well.
    for (uint16_t id = 1; id < kBuiltInTypeSlots; ++id) {
        const InstrumentType* type = InstrumentTypeTable[id];
        // The lowest id wins. "guitar" finds 4, while "A. Guitar" finds nothing, since that record
        // was replaced.
        if (type != nullptr && _wcsicoll(type->name, name) == 0) return id;
    }
    return 0;
}

// An unknown or null name becomes id 0 and so gets the light grey (192, 192, 192).
RGBColor InstrumentTypeColourByName(const char16_t* name) { return InstrumentTypeColour(InstrumentTypeIdByName(name)); }

bool ColoursEqual(RGBColor a, RGBColor b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

bool ColoursDiffer(RGBColor a, RGBColor b) { return !ColoursEqual(a, b); }

RGBColor RandomLayerColour() {
    for (;;) {
        const uint32_t red = RandomComponent();
        const uint32_t green = RandomComponent();
        const uint32_t blue = RandomComponent();
        // Tests the sum, not the single channels: (100, 100, 55) adds up to 255 and is drawn
        // again, (100, 100, 56) is accepted. One channel alone reaches at most 255, so at least
        // two are above zero.
        if (red + green + blue >= 256) return MakeRGBColor(red, green, blue);
    }
}
