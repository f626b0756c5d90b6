// Evolving effects (see evolving_effects.h).
#include "render/effects/evolving_effects.h"

void DLLoopPassEffects(const NoteSet* set) { (void)set; }

void DLEvolveNoteEffects(DLNote* note, float blockSeconds) {
    (void)note;
    (void)blockSeconds;
}
