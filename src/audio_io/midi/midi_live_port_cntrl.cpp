// The MIDI input controller (see midi_live_port_cntrl.h): dispatch, 14-bit controllers, RPN and the
// MPE zones with their held-back values, and the routing to the recorder or the live input.
#include "audio_io/midi/midi_live_port_cntrl.h"

#include <algorithm>
#include <cstring>

#include "audio_io/input_layers/input_devices.h"
#include "audio_io/input_layers/live_note_input.h"
#include "audio_io/midi/midi_system.h"
#include "audio_io/playback/transport.h"
#include "document/tracks/track_extent.h"
#include "document/tracks/track_table.h"
#include "storage/note_clipboard.h"

namespace {

constexpr uint32_t kUpperMaster = 15;
constexpr uint32_t kLowerMaster = 0;

}  // namespace

MIDILivePortCntrl::MIDILivePortCntrl() : recorder_(this) {
    // -1 marks a slot with nothing pending. Zero cannot serve, because a bend, pressure or timbre
    // of 0 is a real value.
    std::fill(std::begin(pendingBend_), std::end(pendingBend_), -1);
    std::fill(std::begin(pendingPressure_), std::end(pendingPressure_), -1);
    std::fill(std::begin(pendingTimbre_), std::end(pendingTimbre_), -1);
}

MIDILivePortCntrl::~MIDILivePortCntrl() = default;

// The code is replaced on every call, the text only when one is given.
void MIDILivePortCntrl::StoreError(uint64_t code, const std::string* text) {
    lastErrorCode_ = code;
    if (text != nullptr) lastErrorText_ = *text;
}

bool MIDILivePortCntrl::ActivatePort() {
    try {
        // The new port is built completely before the assignment frees the old one, so a throw
        // here leaves the previous port in place.
        port_ = std::make_unique<MIDILivePort>(this);
        return true;
    } catch (const MIDILiveError& error) {
        StoreError(error.code, &error.text);
    } catch (...) {
        const std::string text = "MIDILivePortCntrl::ActivatePort Exception thrown!";
        StoreError(1, &text);
    }
    return false;
}

// count is output only and is not read as a capacity, so the arrays need room for 256 entries.
// Each of the three pointers may be null.
bool MIDILivePortCntrl::GetSources(uint32_t* count, uint32_t* ids, char16_t (*names)[256]) {
    uint32_t n = 0;
    for (const MidiSystemSource& source : CurrentMidiSystem().Sources()) {
        if (n >= 256) break;
        const size_t units = std::min<size_t>(source.name.size(), 255);
        if (names != nullptr) {
            std::memcpy(names[n], source.name.data(), units * sizeof(char16_t));
            names[n][units] = 0;
        }
        if (ids != nullptr) ids[n] = source.uniqueId;
        ++n;
    }
    if (count != nullptr) *count = n;
    return true;
}

bool MIDILivePortCntrl::ConnectSource(uint32_t uniqueId) {
    if (port_ == nullptr) return false;
    try {
        // setUniqueID also activates the port, which is where a missing client or an unknown id
        // throws; the catch blocks turn that into a stored error and false.
        port_->setUniqueID(uniqueId);
        return true;
    } catch (const MIDILiveError& error) {
        StoreError(error.code, &error.text);
    } catch (...) {
        StoreError(1, nullptr);
    }
    return false;
}

// Clears what earlier messages left behind, so that a half-finished controller pair or RPN
// selection cannot affect the first new message. The MPE zone sizes are not touched and stay as
// last configured.
bool MIDILivePortCntrl::StartListening() {
    if (port_ != nullptr) port_->connect();
    recorderMode_[0] = recorderMode_[1] = 0;
    std::fill(std::begin(controllerMsb_), std::end(controllerMsb_), 0);
    std::fill(std::begin(controllerLsb_), std::end(controllerLsb_), 0);
    std::fill(std::begin(rpnMsb_), std::end(rpnMsb_), 0);
    std::fill(std::begin(rpnLsb_), std::end(rpnLsb_), 0);
    std::fill(std::begin(pendingBend_), std::end(pendingBend_), -1);
    std::fill(std::begin(pendingPressure_), std::end(pendingPressure_), -1);
    std::fill(std::begin(pendingTimbre_), std::end(pendingTimbre_), -1);
    return true;
}

bool MIDILivePortCntrl::Disconnect() {
    if (port_ != nullptr) port_->disconnect();
    return true;
}

void MIDILivePortCntrl::ResetMpeState() {
    // With lastMessageTime_ below zero, the next MpeTimeStep stores its time without flushing.
    pendingTime_ = lastMessageTime_ = -1.0f;
    std::fill(std::begin(pendingBend_), std::end(pendingBend_), -1);
    std::fill(std::begin(pendingPressure_), std::end(pendingPressure_), -1);
    std::fill(std::begin(pendingTimbre_), std::end(pendingTimbre_), -1);
}

bool MIDILivePortCntrl::StartRecorder() {
    try {
        recorder_.Reset();
        recorderMode_[0] = 0;
        recorderMode_[1] = 1;
        return true;
    } catch (const MIDILiveError& error) {
        StoreError(error.code, &error.text);
    } catch (...) {
        StoreError(1, nullptr);
    }
    return false;
}

void MIDILivePortCntrl::HandleMessage(uint8_t status, uint8_t data1, uint8_t data2, float time) {
    if (status == 0xF0) return;
    // Runs before the dispatch so that values held back from an earlier time reach the input ahead
    // of this message. It also precedes the range check, so a status that is not dispatched can
    // still trigger a flush.
    MpeTimeStep(time);
    if (status < 0x80 || status > 0xEF) return;
    const uint32_t channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: NoteOff(channel, data1, time); break;
    // MIDI lets a note-on of velocity 0 stand for a note-off.
    case 0x90:
        if (data2 != 0) {
            NoteOn(channel, data1, data2, time);
        } else {
            NoteOff(channel, data1, time);
        }
        break;
    case 0xA0: PolyPressure(channel, data1, data2, time); break;
    case 0xB0: ControlChange(channel, data1, data2, time); break;
    case 0xC0: ProgramChange(channel, data1, time); break;
    case 0xD0: ChannelPressure(channel, data1, time); break;
    // The low seven bits come first: data1 = 0 and data2 = 64 give 64 * 128 = 8192, the centre of
    // the bend range.
    case 0xE0: PitchBend(channel, data1 + data2 * 128u, time); break;
    default: break;
    }
}

// A zone is its master plus as many adjacent channels as it has members. With 7 members each,
// channels 0 to 7 are lower and 8 to 15 upper; a count of 0 switches a zone off. The lower zone is
// tested first and wins an overlap, so its initial 15 members claim all sixteen channels.
uint32_t MIDILivePortCntrl::MpeZone(uint32_t channel) const {
    if (lowerMembers_ != 0 && channel <= lowerMembers_) return 1;
    if (upperMembers_ != 0 && channel >= 15u - upperMembers_) return 2;
    return 0;
}

uint32_t MIDILivePortCntrl::MpeChannelRole(uint32_t channel) const {
    switch (MpeZone(channel)) {
    case 2: return channel == kUpperMaster ? 1 : 2;
    case 1: return channel == kLowerMaster ? 1 : 2;
    default: return 0;
    }
}

// While PlayPosition is not negative, bend, pressure and timbre on zone channels wait for a
// message with another time; otherwise they go out at once.
bool MIDILivePortCntrl::HoldingBack() const { return PlayPosition >= 0; }

void MIDILivePortCntrl::NoteOn(uint32_t channel, uint32_t key, uint32_t velocity, float time) {
    if (InRecorderMode()) {
        recorder_.NoteOn(key, velocity, time);
        return;
    }
    DLInputNoteOn(InputDeviceByPortController(this), key, velocity, channel, MpeZone(channel), time);
}

void MIDILivePortCntrl::NoteOff(uint32_t channel, uint32_t key, float time) {
    if (InRecorderMode()) {
        recorder_.NoteOff(key, time);
        return;
    }
    DLInputNoteOff(InputDeviceByPortController(this), key, channel, MpeZone(channel), time);
}

void MIDILivePortCntrl::PolyPressure(uint32_t channel, uint32_t key, uint32_t pressure, float time) {
    if (InRecorderMode()) {
        recorder_.KeyPressure(key, pressure, time);
        return;
    }
    const uint32_t role = MpeChannelRole(channel);
    // MPE does not use polyphonic key pressure on member channels, where channel pressure does
    // that job, so it is dropped there.
    if (role == 2) return;
    DLInputControl(InputDeviceByPortController(this), 10, static_cast<int32_t>(pressure), -1,
                   static_cast<int32_t>(key), channel, MpeZone(channel), role, time);
}

void MIDILivePortCntrl::ProgramChange(uint32_t channel, uint32_t program, float time) {
    if (InRecorderMode()) return;
    DLInputControl(InputDeviceByPortController(this), 12, static_cast<int32_t>(program), -1, -1, channel,
                   MpeZone(channel), MpeChannelRole(channel), time);
}

void MIDILivePortCntrl::ChannelPressure(uint32_t channel, uint32_t value, float time) {
    if (InRecorderMode()) return;
    const uint32_t zone = MpeZone(channel);
    if (zone != 0 && HoldingBack()) {
        // There is one slot per channel, so a later value of the same time overwrites the earlier
        // one and only the last is delivered.
        pendingPressure_[channel & 15] = static_cast<int32_t>(value);
        return;
    }
    DLInputControl(InputDeviceByPortController(this), 13, static_cast<int32_t>(value), -1, -1, channel, zone,
                   MpeChannelRole(channel), time);
}

void MIDILivePortCntrl::PitchBend(uint32_t channel, uint32_t value14, float time) {
    if (InRecorderMode()) {
        recorder_.PitchBend(value14, time);
        return;
    }
    const uint32_t zone = MpeZone(channel);
    if (zone != 0 && HoldingBack()) {
        pendingBend_[channel & 15] = static_cast<int32_t>(value14);
        return;
    }
    DLInputControl(InputDeviceByPortController(this), 14, static_cast<int32_t>(value14), -1, -1, channel, zone,
                   MpeChannelRole(channel), time);
}

void MIDILivePortCntrl::ControlChange(uint32_t channel, uint32_t controller, uint32_t value, float time) {
    if (InRecorderMode()) return;
    channel &= 15;
    InputDevice* device = InputDeviceByPortController(this);
    const auto deliver = [&](uint32_t number, int32_t delivered, uint32_t bits) {
        DLInputController(device, number, delivered, -1, bits, channel, MpeZone(channel), MpeChannelRole(channel),
                          time);
    };
    if (controller == 100) {
        rpnLsb_[channel] = static_cast<uint8_t>(value);
    } else if (controller == 101) {
        rpnMsb_[channel] = static_cast<uint8_t>(value);
    } else if (controller == 121) {
        lowerMembers_ = upperMembers_ = 0;
    } else if (controller == 6) {
        // Controller 101 at 0 and 100 at 6 select RPN 6, the MPE configuration. A value of 7 on
        // channel 0 then makes channels 1 to 7 lower members, on channel 15 it makes 8 to 14 upper
        // members, and 0 removes the zone. The counts change before DLInputDataEntry is called, so
        // it receives the zone and role of the new layout.
        const uint32_t rpn = (rpnMsb_[channel] % 128u) * 128u + rpnLsb_[channel] % 128u;
        if (rpn == 6) {
            if (channel == kUpperMaster) upperMembers_ = static_cast<uint8_t>(value);
            if (channel == kLowerMaster) lowerMembers_ = static_cast<uint8_t>(value);
        }
        DLInputDataEntry(device, 6, rpn, static_cast<int32_t>(value), channel, MpeZone(channel),
                         MpeChannelRole(channel), time);
    } else if (controller == 74) {
        // The branch for 74 has to come before the range tests below, which would also match it
        // and skip the holding back.
        if (MpeZone(channel) != 0 && HoldingBack()) {
            pendingTimbre_[channel] = static_cast<int32_t>(value);
        } else {
            deliver(74, static_cast<int32_t>(value), 7);
        }
    } else if (controller < 32) {
        // A new high byte resets the low one: a value of 64 delivers 8192 at once, and a following
        // 5 on the controller 32 higher refines it to 8197.
        controllerMsb_[controller] = static_cast<uint8_t>(value);
        controllerLsb_[controller] = 0;
        deliver(controller, controllerMsb_[controller] * 128 + controllerLsb_[controller], 14);
    } else if (controller < 64) {
        const uint32_t pair = controller - 32;
        controllerLsb_[pair] = static_cast<uint8_t>(value);
        deliver(controller, controllerMsb_[pair] * 128 + controllerLsb_[pair], 14);
    } else if (controller < 96 || (controller >= 102 && controller <= 119)) {
        // Controllers 96 to 99, 120 and 122 to 127 match no branch and are dropped.
        deliver(controller, static_cast<int32_t>(value), 7);
    }
}

// Values gather while messages carry the same time and leave when a different time arrives: a bend
// held at 1.00 s goes out when a message at 1.02 s comes in, still stamped 1.00. A negative time
// flushes as well but leaves the stored times unchanged.
void MIDILivePortCntrl::MpeTimeStep(float time) {
    if (!HoldingBack()) return;
    if (lastMessageTime_ >= 0.0f) {
        if (time >= 0.0f && time == lastMessageTime_) return;
        if (lowerMembers_ != 0) FlushMpeZone(1, kLowerMaster, 1, lowerMembers_);
        if (upperMembers_ != 0) FlushMpeZone(2, kUpperMaster, 15u - upperMembers_, 14);
        if (time < 0.0f) return;
    }
    pendingTime_ = lastMessageTime_ = time;
}

// Each member value goes out with the master's pending value beside it, or -1 when there is none.
// The master values are read once before the loop, so all members of one flush get the same ones.
void MIDILivePortCntrl::FlushMpeZone(uint32_t zone, uint32_t master, uint32_t first, uint32_t last) {
    InputDevice* device = InputDeviceByPortController(this);
    const int32_t masterBend = pendingBend_[master];
    const int32_t masterPressure = pendingPressure_[master];
    const int32_t masterTimbre = pendingTimbre_[master];
    bool bendDelivered = false;
    bool pressureDelivered = false;
    bool timbreDelivered = false;
    // The second bound keeps the index inside the 16-entry arrays when the configured member count
    // exceeds 15.
    for (uint32_t c = first; c <= last && c < 16; ++c) {
        if (pendingBend_[c] >= 0) {
            DLInputControl(device, 14, pendingBend_[c], masterBend, -1, c, zone, 2, pendingTime_);
            pendingBend_[c] = -1;
            bendDelivered = true;
        }
        if (pendingPressure_[c] >= 0) {
            DLInputControl(device, 13, pendingPressure_[c], masterPressure, -1, c, zone, 2, pendingTime_);
            pendingPressure_[c] = -1;
            pressureDelivered = true;
        }
        if (pendingTimbre_[c] >= 0) {
            DLInputController(device, 74, pendingTimbre_[c], masterTimbre, 7, c, zone, 2, pendingTime_);
            pendingTimbre_[c] = -1;
            timbreDelivered = true;
        }
    }
    // A master value is sent on its own, in role 1, only when no member message of the same kind
    // carried it.
    if (!bendDelivered && masterBend >= 0) {
        DLInputControl(device, 14, masterBend, -1, -1, master, zone, 1, pendingTime_);
        pendingBend_[master] = -1;
    }
    if (!pressureDelivered && masterPressure >= 0) {
        DLInputControl(device, 13, masterPressure, -1, -1, master, zone, 1, pendingTime_);
        pendingPressure_[master] = -1;
    }
    if (!timbreDelivered && masterTimbre >= 0) {
        DLInputController(device, 74, masterTimbre, -1, 7, master, zone, 1, pendingTime_);
        pendingTimbre_[master] = -1;
    }
}

void MIDILivePortCntrl::ExtendTrackTo(float time) {
    const DLTrack* record = DLTrackRecord(-1);
    if (record == nullptr) return;
    const double end = DLTrackDuration(-1);
    if (time <= end) return;
    // At least one frame is added: with a track end of 10 s and 0.01 s frames, a time of 10.002
    // adds 0.01 and a time of 12 adds 2.
    DLExtendTrack(static_cast<float>(end), static_cast<float>(std::max(record->timeStep, time - end)));
}
