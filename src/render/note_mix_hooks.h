// The services of higher subsystems that the script-side note mixing, effect functions and timbre
// removal call: the Fep id of a track (for the shape records of the scripts' tidy) and the scripting
// module whose callables make the effect function's objects. Render declares them here and calls them
// through NoteMix*; the shell installs the real services at start-up (SetNoteMixHooks,
// app/shell_hooks.cpp); a call without its service stops the program. Main thread.
#pragma once

#include <cstdint>

struct _object;

// The installed services.
struct NoteMixHooks {
    // The id of the Fep or FepCut that owns the track (-1 = current); 0 or 0x7fffffff when none (not
    // known: no shape is recorded).
    uint32_t (*fepIdOfTrack)(int32_t track);
    // The "quendal" module object the scripting host imported (borrowed), or null while the
    // interpreter is down (effect functions cannot be called).
    _object* (*scriptingModule)();
};

// Installs the services; returns the ones installed before.
NoteMixHooks SetNoteMixHooks(NoteMixHooks hooks);

// The Fep id of the track, 0 when not known (see NoteMixHooks::fepIdOfTrack).
uint32_t NoteMixFepIdOfTrack(int32_t track);
// The scripting module object, or null (see NoteMixHooks::scriptingModule).
_object* NoteMixScriptingModule();
