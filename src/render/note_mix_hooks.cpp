// The services the script-side mixing calls (see note_mix_hooks.h): each call goes to the installed
// service, or gives its default. Main thread.
#include "render/note_mix_hooks.h"

namespace {

NoteMixHooks installed = {};

}  // namespace

NoteMixHooks SetNoteMixHooks(NoteMixHooks hooks) {
    const NoteMixHooks previous = installed;
    installed = hooks;
    return previous;
}

uint32_t NoteMixFepIdOfTrack(int32_t track) {
    if (installed.fepIdOfTrack == nullptr) return 0;
    const uint32_t id = installed.fepIdOfTrack(track);
    return id == 0x7fffffffu ? 0 : id;
}

_object* NoteMixScriptingModule() {
    return installed.scriptingModule != nullptr ? installed.scriptingModule() : nullptr;
}
