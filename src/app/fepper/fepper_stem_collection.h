// Taking a finished pre-separation's result: the next section or the other model queued, the sections
// joined back into whole stems, the summed stems of the stems-only and both-models roads, and the stem
// list that goes to the Fepper processes (one queue entry and one FepCut per stem) or waits for the
// Stems folder. The Fep's option word and its stem FepCuts are the FepList's.
// Main thread, under the FepList mutex the queue poll holds; the done mark is the scripting thread's.
#pragma once

#include <cstdint>
#include <string>

// One stem the separation program writes: its name, the option-word bit that asks for it, the
// instrument kind of its queue entry, and the stem bit of its FepCut.
struct FepperStemCode {
    const char16_t* name;
    uint32_t optionBit;   // 0 for "instruments", which is wanted when none of kFepperStemBits is set
    uint32_t kind;
    uint32_t cutBit;
};

// The option-word bits of the separately asked-for stems (guitar, other, piano, vocals, bass).
constexpr uint32_t kFepperStemBits = 0x40005600;

// The stem's codes by name (ignoring case), or null for a name that is no stem.
const FepperStemCode* FepperStemCodeOf(const char16_t* name);

// Whether the option word asks for the stem.
bool FepperStemWanted(const FepperStemCode& stem, uint32_t word);

// Most stems one collection takes.
constexpr int32_t kFepperMaxStems = 6;

// The stem files found by the last collection.
extern char16_t FepperStemList[kFepperMaxStems][1024];
// The Fep id and stem count waiting for the Stems folder; count 0 when none.
extern uint32_t FepperStemsOnlyFep;
extern int32_t FepperStemsOnlyCount;

// Renames folder "/" stem ".wav" to folder "/" stem "_" k ".wav" when it exists.
void FepperRenameSectionStem(const char16_t* folder, const char16_t* stem, int32_t k);

// Joins the section files folder "/" stem "_" k ".wav" (k = 0 .. count - 1) into folder "/" stem
// ".wav", deleting each section file after use; nothing for count 0.
void FepperJoinSections(const char16_t* folder, const char16_t* stem, int32_t count);

// Takes a finished pre-separation: queues the next section or the six-stem pass, or joins and sums the
// stems and queues them (FepperQueueStems) or leaves them for the Stems folder. True when it took a
// finished job for a listed Fep. Caller holds the FepList mutex.
bool FepperCollectStems();

// Queues the stem files of the list for the Fepper processes, one queue entry and one FepCut of the
// FepList entry fepIndex per wanted stem; a stem an unfinished job already has is skipped, a finished
// job for it leaves the queue. False when the queue cannot be loaded or memory runs out ("Could not
// allocate memory for Fepper Entries"). Caller holds the FepList mutex.
bool FepperQueueStems(const char16_t (*list)[1024], int32_t count, int32_t fepIndex);
