// The bridge from native code to the Python side: Python strings as 16-bit strings in per-thread
// slots, the completion request of the FepScript editor with its switch-off after two failures in a
// row, and the folder of the script whose code runs. PyStrToUtf16 runs on any thread holding the
// interpreter lock; the rest on the main thread.
#pragma once

#include <cstdint>

struct _object;

// Threads with slots of their own; a thread beyond them shares the last entry.
constexpr uint32_t kStringSlotThreads = 128;

// The text of a Python str as a zero-ended 16-bit string in the calling thread's slot (0 or 1); an empty
// string for anything else or when the conversion fails. Valid until the same thread converts again into
// the same slot (which frees it). Interpreter lock held.
const char16_t* PyStrToUtf16(_object* object, int32_t slot);

// Asks the scripting side for completions at line (1-based) and column (0-based) of text: the list
// (UTF-8, owned here, valid until the next request) or null. replaceLength receives how many characters
// before the caret a completion replaces; itemNames the full names of the items, zero-ended texts
// followed by an extra zero. After two failures in a row every later request is null at once (the
// second failure is reported).
const char* FepScriptAutoCompletions(const char* text, uint32_t line, uint32_t column, int32_t* replaceLength,
                                     const char** itemNames);
// Forgets the failures of completion requests (a new run of the application).
void ResetFepScriptAutoCompletions();

// The folder of the script whose code runs: during a native command the folder of the script of
// LastContextScriptId (empty when none), otherwise what the scripting side answers (empty on failure).
// Valid until the next call.
const char16_t* CurrentFepScriptFolder();
// The last component of CurrentFepScriptFolder().
const char16_t* CurrentFepScriptName();
