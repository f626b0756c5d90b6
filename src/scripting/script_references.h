// References that the embedded interpreter holds on behalf of the document model (a note's script
// attribute dictionary), of the open-file queue (a FepScript's fep handler) and of the Feps that wait
// for a handler (kept under a token the Fepper carries in the FepList entry): taking and dropping one
// under the interpreter lock, which is taken only while an interpreter runs. Main thread.
#pragma once

#include <cstdint>

// Whether an embedded interpreter is running, so that its lock must be taken around references.
bool ScriptInterpreterRunning();

// Takes one counted reference of an interpreter object, taking the interpreter lock for the call.
// Null is allowed. Main thread.
void ScriptRetainReference(void* object);

// Drops one counted reference of an interpreter object, taking the interpreter lock for the call.
// Null is allowed. Main thread.
void ScriptReleaseReference(void* object);

// Keeps one counted reference of a FepScript's fep handler for the Fep made from its file and returns
// the token that names it (never 0); null gives 0. Main thread.
uint32_t ScriptKeepFepHandler(void* handler);

// Hands back the handler a token names, with the kept reference (the caller drops it), and forgets the
// token; null for 0 or a token not kept. Main thread.
void* ScriptTakeFepHandler(uint32_t token);
