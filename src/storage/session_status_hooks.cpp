// The status file's hooks into the subsystems whose state it carries (see session_status_hooks.h).
#include "storage/session_status_hooks.h"

namespace {

SessionStatusHooks Installed = {};

}  // namespace

SessionStatusHooks SetSessionStatusHooks(const SessionStatusHooks& hooks) {
    const SessionStatusHooks previous = Installed;
    Installed = hooks;
    return previous;
}

const SessionStatusHooks& SessionStatusCalls() { return Installed; }
