// The entry point of one fuzz target. Each file of fuzz/targets/ feeds an input's bytes through one
// reader of outside files and defines its entry with KORVO_FUZZ_TARGET(name). In the libFuzzer build
// (-DKORVO_FUZZ=ON, clang) the entry is LLVMFuzzerTestOneInput; in the replay program of the normal
// test run (KORVO_FUZZ_REPLAY) it is registered under its name, so that one program can replay every
// stored input of fuzz/corpus/<name>/ through the target the folder belongs to.
#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one input through a reader. Returns 0 (libFuzzer's convention: every input is kept for its
// coverage). A fault shows as a crash, a sanitizer report or a failed assert, never as a result.
using FuzzEntry = int (*)(const uint8_t* data, size_t size);

// Registers entry under name for the replay program; made by KORVO_FUZZ_TARGET at static start-up.
struct FuzzTargetRegistration {
    FuzzTargetRegistration(const char* name, FuzzEntry entry);
};

// The entry registered under name, or null.
FuzzEntry FindFuzzTarget(const char* name);

#if defined(KORVO_FUZZ_REPLAY)
#define KORVO_FUZZ_TARGET(name)                                                           \
    static int name##FuzzOne(const uint8_t* data, size_t size);                           \
    static const FuzzTargetRegistration name##FuzzRegistration(#name, name##FuzzOne);     \
    static int name##FuzzOne(const uint8_t* data, size_t size)
#else
#define KORVO_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#endif
