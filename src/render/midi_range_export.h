// The MIDI export of a track: chooses the time range and the notes the way the audio export does (the
// whole track, the selection's range with only the selected notes, or a given note set) and hands them
// to the MIDI file writer, which lives with the notation and is installed at start-up
// (SetMidiFileWriter, app/file_command_services.cpp). Each of the two variants remembers its last
// written path and title in the settings. Relies on document/notes/note_edit_range.h, render/render_file.h
// (the export-selection setting) and the settings store. Main thread, inside a command.
#pragma once

#include <cstdint>

struct NoteSet;

// Writes [start, end) seconds (-1, -1: the whole track) of the track (-1 = current) to path, only the
// set's notes when set is not null; variant 1 follows each note's level and pitch over its frames, 0
// writes plain notes. 1 when written, 0 when not.
using MidiFileWriter = int32_t (*)(const char16_t* path, uint32_t variant, const NoteSet* set, int32_t track,
                                   float start, float end);

// Installs the writer and returns the one it replaces. Default: none, every export fails (0).
// Start-up, main thread.
MidiFileWriter SetMidiFileWriter(MidiFileWriter writer);

// Writes the standard MIDI file dest for the track (-1 = current) with the writer's variant 1. range:
// its time extent (start raised to 0), and its notes only when it holds any; without a range, the whole
// track, or with ExportSelectionSetting on the selection's notes over the edit range (NoteEditRange)
// when that ends at or after 0 and spans at least half the track's time step (else the whole track).
// On success dest becomes this variant's last MIDI path and its title without extension its last
// title. Returns the writer's result (non-zero on success).
int32_t FepExportMidiFile(const char16_t* dest, int32_t track, const NoteSet* range);

// The same with the writer's variant 0 (plain notes), remembering a path and title of its own.
int32_t FepExportMidiFileAt(const char16_t* dest, int32_t track, const NoteSet* range);

// The last path and title (without extension) a successful export of the variant (1: FepExportMidiFile,
// 0: FepExportMidiFileAt) wrote; empty before the first.
const char16_t* LastMidiExportPath(uint32_t variant);
const char16_t* LastMidiExportTitle(uint32_t variant);
