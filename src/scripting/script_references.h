// References that the embedded interpreter holds on behalf of the document model (a note's script
// attribute dictionary) and of the open-file queue (a FepScript's fep handler): taking and dropping one
// under the interpreter lock, which is taken only while an interpreter runs. Main thread.
#pragma once

// Whether an embedded interpreter is running, so that its lock must be taken around references.
bool ScriptInterpreterRunning();

// Takes one counted reference of an interpreter object, taking the interpreter lock for the call.
// Null is allowed. Main thread.
void ScriptRetainReference(void* object);

// Drops one counted reference of an interpreter object, taking the interpreter lock for the call.
// Null is allowed. Main thread.
void ScriptReleaseReference(void* object);
