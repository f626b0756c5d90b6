// How many voices the notes of one layer need in a MIDI export: notes taken in list order each hold the
// lowest free of 16 voices until they end. Relies on document/tracks/track_table.h and document/notes/note_set.h;
// reads the track on the main thread or under the edit lock.
#pragma once

#include <cstdint>

struct NoteSet;

// The voices (0 to 16) the track's (-1 = current) notes with a body on the layer need, counting only the
// set's notes when set is not null: each note first frees the voices of notes that ended by its start
// (within 0.0001 s), then takes the lowest free one (none when all 16 are held). The highest voice
// taken + 1.
uint32_t AssignLayerVoices(int32_t track, const NoteSet* set, uint16_t layerId);
