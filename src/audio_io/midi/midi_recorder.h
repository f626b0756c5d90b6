// The held-note MIDI recorder: turns key presses, releases, key pressure and pitch bend, each stamped
// with a time in seconds, into notes of the current track that appear while their keys are held and
// grow with every later event. Owns the list of held keys and the name of the layer new notes go into.
// Relies on document/ (note lists, note bodies, DLAddNoteFromData for a new note's body and layer),
// recognition/layer_changes.h (the layer of a name) and on its controller (audio_io/midi/midi_live_port_cntrl.h)
// to lengthen the track. Main thread; note changes are made under the edit lock.
#pragma once

#include <cstdint>
#include <map>

#include "document/tracks/layer_record.h"

class MIDILivePortCntrl;

// The level of a velocity or key pressure v (0..127): 32767 x (v / 127)^3.321928; 0 for v = 0.
float MidiVelocityToLevel(uint32_t velocity);

class MidiRecorder {
public:
    // One held (or just released) key.
    struct HeldEntry {
        uint32_t key = 0;         // MIDI note number 0..127
        float start = 0.0f;       // seconds
        float end = 0.0f;         // release time; meaningful once released
        bool released = false;    // the key has been let go (a release at 0 s is still a release)
        uint32_t velocity = 0;    // the note-on velocity, later the last key pressure
        bool recorded = false;    // a note of the current track stands for the entry
        int32_t noteIndex = -1;   // that note's index in the current track's first note list
        bool percussion = false;  // the note is a drum hit: its body is a percussion body
    };

    explicit MidiRecorder(MIDILivePortCntrl* owner);

    // Forgets every held key and the layer name; notes already made stay.
    void Reset();

    // The layer new notes go into: the text, cut to 127 units. Null or empty: no name (layer 0).
    void SetLayerName(const char16_t* text);
    const char16_t* LayerName() const { return layerName_; }

    // Whether keys pressed from now on are drum hits, whose notes get a percussion body (a file's
    // channel 10). Off after Reset.
    void SetPercussion(bool percussion) { percussion_ = percussion; }

    // A key goes down: a held entry of the key continues (its note goes on), else a new entry starts at
    // time. Then Update(time), whose result is returned.
    int32_t NoteOn(uint32_t key, uint32_t velocity, float time);

    // The first entry of the key ends at max(time, its start); then Update(time).
    int32_t NoteOff(uint32_t key, float time);

    // Brings the notes up to the frame before time (that update's result is returned), gives the first
    // entry of the key the pressure as its level, then Update(time).
    int32_t KeyPressure(uint32_t key, uint32_t pressure, float time);

    // Brings the notes up to the frame before time (that update's result is returned), retunes every
    // recorded note by the bend (0..16383, 8192 none, a step of 1/40 cent) from its key's pitch, then
    // Update(time). Notes started later start untuned.
    int32_t PitchBend(uint32_t value, float time);

    // Lengthens the track to time when it ends earlier, then brings every entry's note up to time:
    // unrecorded entries get a new note (with a body, in the named layer), recorded ones their new end
    // and a longer body; a released entry's note gets its level from its body and is then forgotten.
    // Returns the note index of the first entry in start order (the note count when it has no note
    // yet), -1 when no key is held.
    int32_t Update(float time);

    // After notes i and i + 1 of the current track traded places: the entries standing for them trade
    // note indexes (each looked for from the entries starting at its note's start time on).
    void ExchangeNoteIndexes(uint32_t i);

    // Grows the body of note `index` of the current track to its note's length, as Update does.
    void ExtendNote(uint32_t index);

    // The held entries in start order (equal starts in arrival order).
    const std::multimap<float, HeldEntry>& Entries() const { return held_; }

private:
    MIDILivePortCntrl* owner_;
    std::multimap<float, HeldEntry> held_;
    char16_t layerName_[kLayerNameUnits] = {};
    bool percussion_ = false;
};
