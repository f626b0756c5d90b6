// Calls from native code into the helper functions of the scripting side's Python library (methods of
// the quendal module that the library's initialise() adds): separation, stem containers, sample-rate
// and MP3 conversion, the instrument import's reset, the GPU question and window focus. Each call takes
// the interpreter lock itself, so any thread may call; a call that raises is reported (ReportScriptError)
// and gives its neutral result (0, false, nothing). Without an interpreter every call gives that result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _object;

// _separate_start(a, b, arguments, the application's folder, "numba" and "preseparation.log" in the
// shared folder): the separation program's start; its result, 0 on failure.
int32_t StartPreSeparation(int32_t a, int32_t b, _object* arguments);
// Appends the 16-bit text to the Python list as a Python string; false when the string cannot be made or
// the append fails. The caller holds the interpreter lock.
bool PyListAppendWide(_object* list, const std::u16string& text);
// StartPreSeparation(0, 1, a list of the texts): the separation program's start with that argument
// list; 0 when the list cannot be made (nothing is started) or without an interpreter.
int32_t StartPreSeparationWith(const std::vector<std::u16string>& arguments);
// Raises FepperSeparationCancelled, then calls _cancel_separation() (nothing more without the module).
void CancelSeparation();
// _save_stems("MP4Box" beside the program, five media paths (the mix, then the four stems), four names,
// four colours "#rrggbb", "FepWaves/__stemfiles__/stems.json" in the shared folder, output); the
// stems.json file is deleted afterwards.
void SaveStemContainer(const char16_t* const mediaPaths[5], const char16_t* const names[4],
                       const char16_t* const colours[4], const char16_t* output);
// _convert_sample_rate("ffmpeg" beside the program, source, destination, codec, rate, options, flag):
// true when the call returned.
bool ConvertSampleRate(const char16_t* source, const char16_t* destination, const char16_t* codec,
                       uint32_t sampleRate, const char16_t* options, bool flag);
// _convert_mp3_to_wave("ffmpeg" beside the program, source, destination): true when the call returned.
bool ConvertMp3ToWave(const char16_t* source, const char16_t* destination);
// _reset_vst_callback().
void ResetVstCallback();
// The truth of _mps_available(); false when it fails.
bool MpsAvailable();
// The truth of _window_has_focus(window); false when it fails, without a report.
bool WindowHasFocus(_object* window);
