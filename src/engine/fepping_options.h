// The fep options: how the next fep analyses and finishes (the voices sought, instrument recognition,
// the range of the file to fep, the first note it appends, the layer of a layer fep, whether it runs as
// a Fepper job) and the switches the note passes and the note builder read. Written on the main thread
// before a fep starts; read by the fepping task and the workers without a lock.
#pragma once

#include <cstdint>

// Run instrument recognition after a fep (1 by default); otherwise the new notes' layers are cleared.
extern uint8_t FepRecogniseInstruments;
// Seconds of the file to fep: from FepRangeStart when above 0, up to FepRangeEnd when 0 or more;
// -1 = the whole file.
extern float FepRangeStart;
extern float FepRangeEnd;
// Index of the first note the fep appends; -1 after a layer fep.
extern int32_t FepFirstNewNote;
// Layer id that receives the notes of a layer fep; -1 for a normal fep.
extern int16_t FepTargetLayer;
// The fep runs as a queued Fepper job (its thread budget is capped at 2).
extern bool FepQueued;
// The analysis mode the next fep or capture asks for: a mode code (65280..65286, 65024) or a plain
// voice count; 0 keeps only the unpitched band notes. DLAnalysisStart makes the run record from it;
// what the run then seeks is read from the record (and its view `polyphony`), never from here.
extern uint16_t FepAnalysisMode;

// Takes the current track's note count as FepFirstNewNote (0 without a current track).
// Called at each fep's start and by the vocal-synthesiser import, apart from the options the dialog sets.
void FepOptionsTakeFirstNewNote();

// Whether the pitch-change split of new notes runs: one fepping option asks for it, and it also runs
// when neither of the two other fepping modes is selected.
// The fep options carry neither of the two other modes, so the split runs unless a caller turns it off
// with FeppingPitchSplitOverride.
bool FeppingSplitsAtPitchChanges();
extern bool FeppingPitchSplitOverride;  // false turns the pitch-change split off; true by default
