// The note-level features instrument recognition scores against each instrument type's bounds, and
// the inharmonicity expected of a note at a given pitch. Relies on document/note_data.h and
// document/note_body_measurements.h. Pure reads of a note body; any thread, no locks (recognition
// workers read bodies the edit lock does not guard while they run).
#pragma once

#include <cstdint>

struct DLNoteData;

// The inharmonicity coefficient expected at fundamental f (Hz): 0 below 90 Hz, else
// (f - 90)^2 x 0.000004.
float ExpectedInharmonicity(float f);
