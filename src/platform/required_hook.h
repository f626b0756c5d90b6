// The call of a hook that a lower layer declares and each program's composition root installs
// (InstallShellHooks, app/shell_hooks.h): a hook called while nothing is installed is a wiring fault of
// the program, never a harmless default, so the call stops the program with the slot's name instead of
// answering something in its place. Where a default truly is the behaviour, the root installs it under
// its own name like any other service. Any thread the hook's own contract allows.
#pragma once

// Writes "hook not installed: <slot>" to the error stream and aborts.
[[noreturn]] void StopForMissingHook(const char* slot);

// The installed hook of the slot, or a stop when there is none.
template <typename Hook>
Hook RequiredHook(Hook hook, const char* slot) {
    if (hook == nullptr) StopForMissingHook(slot);
    return hook;
}
