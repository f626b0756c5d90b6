// quendal.Fep's export method: writes a Fep or FepCut as a project file, rendered audio (WAVE, FLAC,
// Ogg Vorbis, MP3), a standard MIDI file, a stem container or a video with the edited audio, in one
// file or one file per layer or stem, and answers a small result code. Main thread, inside a script
// call holding the interpreter lock.
#pragma once

#include "script_api/script_object_records.h"

// Result codes of export.
constexpr int kExportWritten = 0;
constexpr int kExportExists = 1;
constexpr int kExportNoName = 2;
constexpr int kExportWriterFailed = 3;
constexpr int kExportCutAsProject = 4;
constexpr int kExportNoContainer = 5;

// The default extension of an export type code (".fep", ".wav", ...); "" for any other code, M4V
// (702) included.
const char16_t* ScriptFepExportDefaultExtension(unsigned int type);

// The method: export(file, type, sample_rate, channels, selection, options).
PyObject* FepExportMethod(PyObject* fep, PyObject* arguments, PyObject* keywords);
