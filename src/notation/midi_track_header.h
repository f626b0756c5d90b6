// The events that open each note track of an exported MIDI file: its name, the centred pan, bank 0, full
// volume and expression, the program of its General MIDI instrument (found from the name), and on layer
// tracks a key signature of C major. Relies on notation/general_midi_list.h (main thread: the list's
// cache is unguarded) and platform/collation.h.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the opening events of the track of channel (0..15). The drum track is named "Percussion" and
// plays program 0; a layer track is named after layerName ("Unknown" when null, "Bass guitar" for a
// layer named "Bass" in any case) and plays the list's program of that name, 0 when the name finds none
// or finds a percussion entry. False when the stream refused a byte.
bool WriteMidiTrackHeaderEvents(std::FILE* file, uint8_t channel, const char16_t* layerName, bool drums);
