// The services that effect edits, re-timing, the repairs and the pitch effects reach through
// render/effects/effect_service_hooks.h: the palette's preview and drag state, the live recording state,
// the scale in force, palette sound sources, the analysis's series shaping and the input devices' kinds.
// Main thread.
#pragma once

// Installs every effect service (SetEffectServiceHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallEffectServices();
