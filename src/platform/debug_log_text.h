// The text hook of the debug log: internal notes that a developer build might keep (for example a
// table that ran full) all pass through it. Nothing visible happens to a text; a diagnostics host (or a
// test fixture) may install a sink that receives each one. Any thread.
#pragma once

// Takes a terminated text (null is fine) and hands it to the installed sink, if any.
void DebugLogText(const char* text);
void DebugLogText(const char16_t* text);

// Receives each text handed to DebugLogText: exactly one of text (UTF-8) and wideText (UTF-16) is the
// caller's argument, the other is null. Runs on the caller's thread; the texts are valid for the call.
using DebugLogTextSink = void (*)(const char* text, const char16_t* wideText);

// Installs the sink DebugLogText calls (null: none, the default) and returns the one it replaces. Any
// thread; a text logged while the sink changes goes to the old or the new one.
DebugLogTextSink SetDebugLogTextSink(DebugLogTextSink sink);
