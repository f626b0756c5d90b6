// Render-time effect hooks (see render_time_hooks.h).
#include "render/effects/render_time_hooks.h"

float DLEchoDelay(const DLNote* /*note*/, const EffectEntry* /*entry*/, uint32_t /*k*/) { return 0.0f; }

bool DLAddVoiceEntry(uint32_t /*type*/, DLNoteData* /*body*/, const EffectEntry* /*addedEntry*/, uint32_t /*k*/,
                     const float* /*recordParameter*/, float /*voiceParameter*/) {
    return false;
}

void DLEffectTails(const EffectEntry* /*entry*/, int32_t /*track*/, float /*barLength*/, float* /*reverbTail*/,
                   float* /*delayTail*/, bool /*combosFixed*/) {}
