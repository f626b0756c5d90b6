// The MIDI input controller: one per connected MIDI device and the application's main one. It owns the
// device's port, dispatches each parsed channel message (MIDILivePortCntrl::HandleMessage), keeps the
// 14-bit controller pairs, the RPN selection and the MPE zones with the values held back until the
// next message time, and routes messages either to its embedded held-note recorder (recorder mode,
// used by the standard MIDI file import through the main controller) or to the live input of the
// input layers. Relies on audio_io/midi/ and audio_io/input_layers/. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "audio_io/midi/midi_live_port.h"
#include "audio_io/midi/midi_recorder.h"

class MIDILivePortCntrl {
public:
    MIDILivePortCntrl();
    MIDILivePortCntrl(const MIDILivePortCntrl&) = delete;
    MIDILivePortCntrl& operator=(const MIDILivePortCntrl&) = delete;
    ~MIDILivePortCntrl();

    // Makes the port (unconnected). False, with the error stored, when that fails.
    bool ActivatePort();
    // Fills count, the unique ids and the names (255 units and a zero each, 256 entries at most) with
    // the system's sources. Returns true.
    bool GetSources(uint32_t* count, uint32_t* ids, char16_t (*names)[256]);
    // Points the port at the source with that unique id; false, with the error stored, when it fails.
    bool ConnectSource(uint32_t uniqueId);
    // Connects the port and starts live mode: recorder mode off, the controller pairs and RPN
    // selections zeroed, no pending MPE values. Returns true.
    bool StartListening();
    bool Disconnect();
    // Forgets the pending MPE values and their times.
    void ResetMpeState();

    // Empties the recorder (held keys and layer name) and puts the controller in recorder mode.
    // Returns true.
    bool StartRecorder();
    // Whether note, key-pressure and pitch-bend messages go to the recorder.
    bool InRecorderMode() const { return recorderMode_[0] == 1 || recorderMode_[1] == 1; }
    MidiRecorder& Recorder() { return recorder_; }

    uint64_t LastErrorCode() const { return lastErrorCode_; }
    const std::string& LastErrorText() const { return lastErrorText_; }
    MIDILivePort* Port() const { return port_.get(); }

    // One parsed message: 0xF0 ignored; the pending MPE values step to time; channel messages go to
    // the entry points below.
    void HandleMessage(uint8_t status, uint8_t data1, uint8_t data2, float time);

    // Message entry points; channel is 0..15, time in seconds.
    void NoteOn(uint32_t channel, uint32_t key, uint32_t velocity, float time);
    void NoteOff(uint32_t channel, uint32_t key, float time);
    void PolyPressure(uint32_t channel, uint32_t key, uint32_t pressure, float time);
    void PitchBend(uint32_t channel, uint32_t value14, float time);
    void ControlChange(uint32_t channel, uint32_t controller, uint32_t value, float time);
    void ProgramChange(uint32_t channel, uint32_t program, float time);
    void ChannelPressure(uint32_t channel, uint32_t value, float time);

    // MPE zone of a channel: 1 lower, 2 upper, 0 none; its role: 1 master, 2 member, 0 none.
    uint32_t MpeZone(uint32_t channel) const;
    uint32_t MpeChannelRole(uint32_t channel) const;
    uint8_t LowerZoneMembers() const { return lowerMembers_; }
    uint8_t UpperZoneMembers() const { return upperMembers_; }

    // When time lies after the current track's end, lengthens the track at its end by
    // max(one analysis frame, time - end).
    void ExtendTrackTo(float time);

private:
    void MpeTimeStep(float time);
    void FlushMpeZone(uint32_t zone, uint32_t master, uint32_t first, uint32_t last);
    bool HoldingBack() const;
    void StoreError(uint64_t code, const std::string* text);

    uint32_t recorderMode_[2] = {0, 0};
    MidiRecorder recorder_;
    uint64_t lastErrorCode_ = 0;
    std::string lastErrorText_;
    uint8_t lowerMembers_ = 15;
    uint8_t upperMembers_ = 0;
    uint8_t controllerMsb_[32] = {};
    uint8_t controllerLsb_[32] = {};
    uint8_t rpnMsb_[16] = {};
    uint8_t rpnLsb_[16] = {};
    float pendingTime_ = -1.0f;
    float lastMessageTime_ = -1.0f;
    int32_t pendingBend_[16];
    int32_t pendingPressure_[16];
    int32_t pendingTimbre_[16];
    std::unique_ptr<MIDILivePort> port_;
};

// The application's main MIDI controller, which lists the sources and which the MIDI file import
// records through; made here when MIDI input has not been started (the import needs no devices).
MIDILivePortCntrl& MainMidiController();
