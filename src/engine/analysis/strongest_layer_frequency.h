// The strongest layer of an unpitched note body: the layer whose amplitudes sum highest over the body's
// frames, and its first-frame frequency. Used to place unpitched sounds on a pitch. Relies on
// document/notes/note_data.h. Takes no lock; any thread that may read the body.
#pragma once

struct DLNoteData;

// For an unpitched body (flags with 0x8080): for every layer of every harmonic, its energy is the sum
// of its amplitudes over all frames; when that exceeds *energy, *energy and *frequency take that
// layer's energy and its first-frame frequency (Hz). A body without frames takes only the first
// layer's frequency, and only when *energy is negative. Nothing for a pitched or null body.
void DLStrongestLayerFrequency(const DLNoteData* body, float* frequency, float* energy);
