// Instrument types: the built-in types behind layer ids 0..127 (InstrumentTypeTable: name, playable
// note range, class flags and the feature bounds instrument recognition compares notes with), their
// display colours, the small id classifications other subsystems ask for, and the start-up and
// shut-down of the type and timbre tables. Layer ids index both this table and the definition table,
// so this header brings recognition/instrument_definitions.h with it.
// Relies on recognition/timbre_store.h and recognition/timbre_data_file.h for the trained timbres.
// Written on the main thread at start-up and shut-down; read by any thread in between.
#pragma once

#include <cstdint>

#include "platform/rgb_color.h"
#include "recognition/instrument_definitions.h"

// Slots of the built-in type table (ids 0..127; ids without a type hold null).
constexpr uint16_t kBuiltInTypeSlots = 128;

// Type flag bits (InstrumentType::flags).
constexpr uint32_t kTypeMonophonic = 1;          // overlapping neighbours do not vote for the type
constexpr uint32_t kTypeNeedsPitchMotion = 2;    // penalise steady pitch and steady timbre
constexpr uint32_t kTypeNeedsVibrato = 4;        // penalise long notes without vibrato
constexpr uint32_t kTypeVoiceConfusable = 8;     // a close voice type wins over it
constexpr uint32_t kTypeUnpitched = 16;          // never scored by timbre matching
constexpr uint32_t kTypePitchProcessing = 32;    // the editor's per-note pitch processing applies
constexpr uint32_t kTypeSpreadBeyondVibrato = 64;  // penalise pitch spread well beyond the vibrato
constexpr uint32_t kTypeInharmonicityExempt = 128;  // no inharmonicity penalty

// One built-in instrument type. Owned by InstrumentTypeTable together with its name.
struct InstrumentType {
    char16_t* name;               // display name, malloc-family, owned; never null in a made record
    uint8_t lowNote;              // lowest MIDI note played; lower descriptions never match
    uint8_t topNote;              // highest comfortable MIDI note; a match above it scores half
    uint8_t highNote;             // highest MIDI note played; higher descriptions never match
    float maxAttackRatio;         // bound of a note's attack ratio
    float reserved[3];            // always zero; kept for the training data file
    float maxVibrato;             // bound of the vibrato depth, semitones
    float maxPitchSpread;         // bound of the pitch spread, semitones
    float maxTimbreVariability;   // bound of the timbre variability
    uint32_t flags;               // kType* bits
    float minDuration;            // seconds; shorter notes are penalised
    float maxSpreadRate;          // bound of pitch spread / duration
};

// The built-in types by id; null for an undefined id. Filled by DefaultInstrumentList.
extern InstrumentType* InstrumentTypeTable[kBuiltInTypeSlots];

// Makes the record of a built-in id: frees an earlier record of the id with its name, then makes a
// zeroed record and copies the name when it is not empty. Returns the record, or null for an id above
// 127 or when memory fails (the slot is then empty). Main thread.
InstrumentType* InstrumentTypeCreate(uint16_t id, const char16_t* name);

// InstrumentTypeCreate and then the record's values. Main thread.
void DefineInstrumentType(uint16_t id, const char16_t* name, uint8_t lowNote, uint8_t topNote, uint8_t highNote,
                          uint32_t flags, float minDuration, float maxAttackRatio, float maxVibrato,
                          float maxPitchSpread, float maxSpreadRate, float maxTimbreVariability);

// Defines the 45 built-in types afresh (id 4 is defined twice and ends as "Guitar"; 35 and 46..127
// stay undefined), empties the timbre store and fills it from the timbre training data: the file
// "<baseName>.idat" when a base name is given, else the resource "idat" beside the application. A
// missing or unreadable file leaves the store empty. Main thread, at start-up.
void DefaultInstrumentList(const char16_t* baseName);

// Frees every type record and name and every timbre group and description, and sets both timbre
// counts to 0. Main thread, at shut-down.
void FreeInstrumentTables();

// Makes the built-in types and their definitions when DefaultInstrumentList has not run yet, so a
// lookup made before start-up (a tool, a test) never sees an empty table. Reads no file. Main thread.
void EnsureInstrumentTables();

// The display colour of a type id: the built-in colour of ids 1..45; (192, 192, 192) for id 0 and
// 65535; (128, 128, 128) for 35 and every other id.
RGBColor InstrumentTypeColour(uint16_t id);

// True when id <= 127, the type is defined and has kTypePitchProcessing.
bool InstrumentTypeFlag32(uint16_t id);

// True for ids 3..8 (Piano, Guitar, E. Guitar, Dist. Guitar, Bass, Dbl Bass).
bool IsPianoGuitarOrBassType(uint16_t id);

// False for the voices and the drum and percussion types (1, 2, 31, 32, 33, 35, 36, 37, 42, 43);
// true for every other id.
bool IsAccompanimentType(uint16_t id);

// The sibling of a type: 1<->2, 4<->5, 7<->8, 13<->14; 0 for every other id.
uint16_t SiblingInstrumentType(uint16_t id);

// The first id 1..127 whose type name equals name ignoring case (_wcsicoll), else 0.
uint16_t InstrumentTypeIdByName(const char16_t* name);
// InstrumentTypeColour of InstrumentTypeIdByName(name).
RGBColor InstrumentTypeColourByName(const char16_t* name);

// True when all three channels are equal; ColoursDiffer is the negation.
bool ColoursEqual(RGBColor a, RGBColor b);
bool ColoursDiffer(RGBColor a, RGBColor b);

// A random colour: each 8-bit component round(rand() / 2^31 x 255), drawn again until the three add up to
// at least 256, so a new layer is never close to black. Uses the C library's rand().
RGBColor RandomLayerColour();
