// A native command played for the length of a scripting test: depth 0, no script call, the Tk loop not
// idling, boxes shown at once. A command an earlier test of the process ran (a script started from its
// menu id, an error report opening the editor) leaves the program idling in the Tk loop, where entering
// a script call starts no section and a deferring command's boxes are queued. The context found comes
// back when the test ends.
#pragma once

#include <cstdint>

#include "scripting/host/command_contexts.h"
#include "document/script_context_state.h"

class NativeCommandPlayed {
public:
    NativeCommandPlayed()
        : depth_(ScriptContextDepth), state_(ScriptContextState), tkLoop_(TkLoopActive), nested_(NestedAppCommandDepth),
          immediate_(MessageBoxesImmediate) {
        ScriptContextDepth = 0;
        ScriptContextState = kContextNativeCommand;
        TkLoopActive = 0;
        NestedAppCommandDepth = 0;
        MessageBoxesImmediate = 1;
    }
    ~NativeCommandPlayed() {
        ScriptContextDepth = depth_;
        ScriptContextState = state_;
        TkLoopActive = tkLoop_;
        NestedAppCommandDepth = nested_;
        MessageBoxesImmediate = immediate_;
    }
    NativeCommandPlayed(const NativeCommandPlayed&) = delete;
    NativeCommandPlayed& operator=(const NativeCommandPlayed&) = delete;

private:
    uint32_t depth_;
    int32_t state_;
    uint8_t tkLoop_;
    uint32_t nested_;
    uint8_t immediate_;
};
