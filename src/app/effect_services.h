// The services that effect edits, palette effect commands, re-timing and the evolving effects reach
// through render/effects/effect_service_hooks.h: the FepList's evolving settings and time range, the
// editor's note marks and the transport's playback time; and the input devices' lookups that the key
// effects reach through render/effects/input_key_effects.h. Main thread.
#pragma once

// Installs every effect service (SetEffectServiceHooks). Start-up, main thread; InstallShellHooks
// calls it.
void InstallEffectServices();
