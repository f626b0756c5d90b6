// Calls from the scripting host into the scripting side's Python library (the helper functions of
// the quendal module). Interim: the interpreter is not embedded yet, so the calls report failure.
// Main thread.
#pragma once

// Has the library's _convert_mp3_to_wave convert source into the wave file output with the resource
// path of "ffmpeg". True when the call returned a value (the output was written).
// Interim: no interpreter; always false.
bool CallConvertMp3ToWave(const char16_t* source, const char16_t* output);
