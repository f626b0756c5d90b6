// Swapping a body's amplitude matrices (see note_harmonic_pointers.h).
#include "render/effects/note_harmonic_pointers.h"

#include "document/notes/note_data.h"

// Overwrites the amplitude pointers without freeing or returning the old ones, so a caller who
// wants them back must save them first.
void DLNoteDataSetHarmonicPointers(DLNoteData* body, uint16_t* const* arrays) {
    if (body == nullptr || arrays == nullptr) return;
    for (uint32_t k = 0; k < body->harmonicCount && k < kMaxHarmonics; ++k) {
        if (body->harmonics[k] != nullptr) body->harmonics[k]->amplitude = arrays[k];
    }
}
