// The VST3 instrument host: loading one instrument plug-in, rendering its notes into a sample file that
// is queued for fepping as built-in sounds, and releasing it. At most one plug-in is loaded per process.
// Main thread.
#pragma once

#include <cstdint>

// Loads the VST3 instrument plug-in at path (UTF-16) and keeps its file name for the rendered samples.
// True when it loaded.
// Interim: no VST3 host exists yet; always false.
bool DLInitVstInstrument(const char16_t* path);

// Renders the loaded instrument's notes from pitchFrom to pitchTo (MIDI numbers) in steps of pitchStep
// into a sample file named for the plug-in, name and the arguments, and queues it for fepping with the
// fepper setting. name: a 256-unit buffer, sanitised in place. True when the file was rendered and
// queued.
// Interim: no VST3 host exists yet; always false.
bool DLRenderVstInstrumentSamples(char16_t* name, uint32_t pitchFrom, uint32_t pitchTo, uint32_t pitchStep,
                                  uint32_t fepperSetting);

// Releases the loaded plug-in, if any.
// Interim: no VST3 host exists yet; nothing to release.
void QDVSTReset();
