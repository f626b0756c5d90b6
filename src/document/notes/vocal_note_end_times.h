// The end times of the sung notes of a vocal-synthesiser project track, in seconds on the Fep's
// timeline: the project import leaves them for the fep of that track's audio, whose note finishing
// splits the new notes there (engine/fepping/new_note_passes.h); the start of an ordinary fep clears them.
// Written on the main thread while no fep runs; read by the fepping task it then starts.
#pragma once

#include <vector>

extern std::vector<float> VocalNoteEndTimes;
