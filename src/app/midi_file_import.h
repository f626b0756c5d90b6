// Opening a standard MIDI file as a new Fep: the checks and the new Fep before the file is read, then
// the file's metre, tempo and evenly spaced bars set on the new Fep's track, its notes recorded into
// layers named after its tracks and programs, and the Fep saved. Relies on notation/midi_file_reading.h
// for both passes over the file, the main MIDI controller's recorder (audio_io/midi/), document/
// fep_loading.h (FepCreate) and app/commands/fep_file_commands.h (the save). Main thread: the open-file
// queue calls both in its idle work.
#pragma once

#include <cstdint>

// Refuses with "ER_DLcapturing" while audio capture or input into layers runs, and with "ER_DLopening"
// while a file is being fepped (FeppingInProgress); otherwise creates a new
// Fep named after the file, with an empty track, and makes it current. 1 when it was created, else 0.
int32_t PrepareMidiImport(const char16_t* path);

// The open-file queue's road for a MIDI file: PrepareMidiImport, then ImportMidiFile. When the import
// refuses the file before any note was read (not a MIDI file, format 0 or 2, damage, a first metre the
// Fep cannot take such as 5/4), the new Fep goes again, so no empty unsaved Fep stays behind. 1 when
// imported, else 0.
int32_t OpenMidiFile(const char16_t* path);

// Reads the file at path into the current track (track 0 when none is current): its time signature
// (track 0's first, 4/4 when none) and as many bars as hold its last note, each as long as the metre in
// force at its start and placed through the file's tempo map (120 when it has no tempo); then plays the
// notes of every track after the first, each track started afresh, into the main MIDI controller's
// recorder, a track or program name naming the layer of the notes that follow it (note-ons past the
// last bar line are dropped; a note-on of a key already sounding ends that note and starts its own;
// channel 10's notes are drums: percussion notes in the drum layer of their key's family). The notes are sorted, the layers
// sorted into stems, the selection's range emptied at the track's start and the Fep saved. 1 when
// imported; 0, after showing the message key of the fault ("ER_notmidi", "ER_DLbadmiditype",
// "ER_badmidi", "ER_DLBadTimeSig"), or when the file does not open. The controller stays in recorder
// mode afterwards.
int32_t ImportMidiFile(const char16_t* path);
