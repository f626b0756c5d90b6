// The status file's calls into the subsystems whose state it carries (see session_status_hooks.h).
#include "storage/session_status_hooks.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/required_hook.h"

namespace {

// Every slot starts null, so SessionStatusOwnersInstalled is false until a table is set.
SessionStatusHooks Installed = {};

}  // namespace

// Replaces the whole table without merging: a slot null in hooks becomes empty even if it was
// filled before. Passing the returned table back restores the earlier state.
SessionStatusHooks SetSessionStatusHooks(SessionStatusHooks hooks) {
    const SessionStatusHooks previous = Installed;
    Installed = hooks;
    return previous;
}

bool SessionStatusOwnersInstalled() {
    // Every member is a function pointer: the table is whole when none of them is empty.
    using AnyCall = void (*)();
    // Without this, a remainder would be lost in the division below and memcpy would write past
    // calls. Nine 8-byte pointers give 72 / 8 = 9 entries.
    static_assert(sizeof(SessionStatusHooks) % sizeof(AnyCall) == 0);
    AnyCall calls[sizeof(SessionStatusHooks) / sizeof(AnyCall)];
    // The members have different function types, so their bytes are copied into one common type;
    // the copies are only compared with null, never called.
    std::memcpy(calls, &Installed, sizeof Installed);
    return std::find(std::begin(calls), std::end(calls), nullptr) == std::end(calls);
}

// RequiredHook checks the slot and yields its function; the second parentheses call it.
void SessionStatusGatherValues(SessionStatusValues* values) {
    RequiredHook(Installed.gatherValues, "SessionStatusHooks.gatherValues")(values);
}

void SessionStatusApplyValues(const SessionStatusValues* values, bool full) {
    RequiredHook(Installed.applyValues, "SessionStatusHooks.applyValues")(values, full);
}

void SessionStatusWriteRunningFepScripts(FILE* file) {
    RequiredHook(Installed.writeRunningFepScripts, "SessionStatusHooks.writeRunningFepScripts")(file);
}

void SessionStatusInstallFepScripts(FILE* file) {
    RequiredHook(Installed.installFepScripts, "SessionStatusHooks.installFepScripts")(file);
}

bool SessionStatusWritePaletteBlock(FILE* file) {
    return RequiredHook(Installed.writePaletteBlock, "SessionStatusHooks.writePaletteBlock")(file);
}

bool SessionStatusReadPaletteBlock(FILE* file, int32_t blockVersion) {
    return RequiredHook(Installed.readPaletteBlock, "SessionStatusHooks.readPaletteBlock")(file, blockVersion);
}

void SessionStatusBuildSoundPalette() {
    RequiredHook(Installed.buildSoundPalette, "SessionStatusHooks.buildSoundPalette")();
}

// FinishStartupSteps calls this whatever full is, unless the palette block was read whole.
void SessionStatusAddDefaultPresets() {
    RequiredHook(Installed.addDefaultPresets, "SessionStatusHooks.addDefaultPresets")();
}

// Last step of FinishStartupSteps, after the values have been applied.
void SessionStatusConnectInputDevices() {
    RequiredHook(Installed.connectInputDevices, "SessionStatusHooks.connectInputDevices")();
}
