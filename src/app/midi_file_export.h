// The standard MIDI file export: a time range of one Fep's track written as a format-1 file with a tempo
// track that keeps the Fep's bars, one track per sounding layer on a channel of its own and one drum
// track on channel 10 (the percussive notes, and every note of a drum layer); the expressive variant follows each layer note's level with key pressure and
// one note's pitch per channel with pitch bend. The file is written as "<path>.tmp" and renamed over the
// target when complete, so a cancel or a write error leaves an old file untouched. Relies on
// notation/midi_tempo_track.h, notation/midi_track_header.h, notation/drum_keys.h,
// document/notes/notes_in_start_order.h, render/note_rendering.h and render/mix_gains.h (the layer's gain).
// Main thread, inside a command (reads the track and renders notes).
#pragma once

#include <cstdint>

struct NoteSet;

constexpr uint32_t kMidiExportPlain = 0;
constexpr uint32_t kMidiExportExpressive = 1;

// Writes the track's notes from start to end (seconds, -1 = the track's start and end; only the set's
// notes when set is not null) to path. variant: kMidiExportPlain (a note-on and a note-off at each
// note's placement times) or kMidiExportExpressive (layer notes over their body's frames, a key pressure
// per change of level, from the note-on on, and pitch bend after one note of the channel). Shows a
// progress overlay for ranges over 5 s and tests for a user cancel every 100 frames. 1 when the file was
// written; 0 for an invalid track, a file that cannot be created or written, or a cancel.
int32_t ExportMidiFile(const char16_t* path, uint32_t variant, const NoteSet* set, int32_t track, float start,
                       float end);
