// The MIDI input controller: the entry points of note, key-pressure and pitch-bend messages, which in
// recorder mode go to its embedded held-note recorder, and the track lengthening the recorder asks of
// it; and the application's main controller, which the standard MIDI file import records through.
// Relies on audio_io/midi/midi_recorder.h and document/ (the current track). Main thread.
#pragma once

#include <cstdint>

#include "audio_io/midi/midi_recorder.h"

class MIDILivePortCntrl {
public:
    MIDILivePortCntrl();
    MIDILivePortCntrl(const MIDILivePortCntrl&) = delete;
    MIDILivePortCntrl& operator=(const MIDILivePortCntrl&) = delete;

    // Empties the recorder (held keys and layer name) and puts the controller in recorder mode.
    // Returns true.
    bool StartRecorder();

    // Whether note, key-pressure and pitch-bend messages go to the recorder.
    bool InRecorderMode() const { return recorderMode_[0] == 1 || recorderMode_[1] == 1; }

    MidiRecorder& Recorder() { return recorder_; }

    // Message entry points; channel is 0..15, time in seconds.
    void NoteOn(uint32_t channel, uint32_t key, uint32_t velocity, float time);
    void NoteOff(uint32_t channel, uint32_t key, float time);
    void PolyPressure(uint32_t channel, uint32_t key, uint32_t pressure, float time);
    void PitchBend(uint32_t channel, uint32_t value14, float time);

    // When time lies after the current track's end, lengthens the track at its end by
    // max(one analysis frame, time - end).
    void ExtendTrackTo(float time);

private:
    uint32_t recorderMode_[2] = {0, 0};
    MidiRecorder recorder_;
};

// The application's main MIDI controller.
// Interim: made on first use and kept until the process ends; the MIDI start and stop that make it with
// the system's MIDI client, activate its port and list the sources are not built.
MIDILivePortCntrl& MainMidiController();
