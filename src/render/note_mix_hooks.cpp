// The services the script-side mixing calls (see note_mix_hooks.h): each call goes to the installed
// service; a call without one stops the program. Main thread.
#include "render/note_mix_hooks.h"

#include "platform/required_hook.h"

namespace {

NoteMixHooks installed = {};

}  // namespace

NoteMixHooks SetNoteMixHooks(NoteMixHooks hooks) {
    const NoteMixHooks previous = installed;
    installed = hooks;
    return previous;
}

uint32_t NoteMixFepIdOfTrack(int32_t track) {
    const uint32_t id = RequiredHook(installed.fepIdOfTrack, "NoteMixHooks.fepIdOfTrack")(track);
    return id == 0x7fffffffu ? 0 : id;
}

_object* NoteMixScriptingModule() {
    return RequiredHook(installed.scriptingModule, "NoteMixHooks.scriptingModule")();
}
