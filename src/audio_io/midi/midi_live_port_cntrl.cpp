// The MIDI input controller's recorder mode and the main controller (see midi_live_port_cntrl.h).
#include "audio_io/midi/midi_live_port_cntrl.h"

#include <algorithm>

#include "document/track_extent.h"
#include "document/track_table.h"
#include "document/track_time_range_edits.h"

MIDILivePortCntrl::MIDILivePortCntrl() : recorder_(this) {}

bool MIDILivePortCntrl::StartRecorder() {
    recorder_.Reset();
    recorderMode_[0] = 0;
    recorderMode_[1] = 1;
    return true;
}

// Interim: outside recorder mode the messages go nowhere; the live input into layers is not built.
void MIDILivePortCntrl::NoteOn(uint32_t /*channel*/, uint32_t key, uint32_t velocity, float time) {
    if (InRecorderMode()) recorder_.NoteOn(key, velocity, time);
}

void MIDILivePortCntrl::NoteOff(uint32_t /*channel*/, uint32_t key, float time) {
    if (InRecorderMode()) recorder_.NoteOff(key, time);
}

void MIDILivePortCntrl::PolyPressure(uint32_t /*channel*/, uint32_t key, uint32_t pressure, float time) {
    if (InRecorderMode()) recorder_.KeyPressure(key, pressure, time);
}

void MIDILivePortCntrl::PitchBend(uint32_t /*channel*/, uint32_t value14, float time) {
    if (InRecorderMode()) recorder_.PitchBend(value14, time);
}

void MIDILivePortCntrl::ExtendTrackTo(float time) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const double end = DLTrackDuration(-1);
    if (time <= end) return;
    DLExtendTrack(static_cast<float>(end), static_cast<float>(std::max(record->timeStep, time - end)));
}

MIDILivePortCntrl& MainMidiController() {
    static MIDILivePortCntrl controller;
    return controller;
}
