// One MIDI input port and its read procedure (see midi_live_port.h). Posted messages carry the port's
// serial number, not its address, so that a message queued before its port was freed finds nothing
// rather than a freed or reused object; the table of live ports is touched on the main thread only.
#include "audio_io/midi/midi_live_port.h"

#include <atomic>
#include <unordered_map>

#include "audio_io/midi/midi_live_port_cntrl.h"
#include "render/playback_position.h"
#include "platform/main_queue.h"

namespace {

std::atomic<uint64_t> NextPortSerial{1};

std::unordered_map<uint64_t, MIDILivePort*>& LivePorts() {
    static std::unordered_map<uint64_t, MIDILivePort*> ports;
    return ports;
}

}  // namespace

MIDILivePort::MIDILivePort(MIDILivePortCntrl* owner) : owner_(owner), serial_(NextPortSerial++) {
    LivePorts()[serial_] = this;
}

MIDILivePort::~MIDILivePort() {
    if (port_ != 0) {
        try {
            disconnect();
        } catch (...) {
        }
    }
    connection_.reset();
    port_ = 0;
    endpoint_ = 0;
    LivePorts().erase(serial_);
}

void MIDILivePort::setUniqueID(uint32_t uniqueId) {
    if (port_ != 0) disconnect();
    uniqueId_ = uniqueId;
    activate();
}

void MIDILivePort::activate() {
    MidiSystem& system = CurrentMidiSystem();
    if (!system.HasClient()) throw MIDILiveError{"MIDILivePort::activate() failed", errorCode_};
    port_ = 1;
    for (const MidiSystemSource& source : system.Sources()) {
        if (source.uniqueId == uniqueId_) {
            endpoint_ = 1;
            return;
        }
    }
    endpoint_ = 0;
    throw MIDILiveError{"MIDILivePort::activate() no object with uniqueID", errorCode_};
}

void MIDILivePort::connect() {
    if (connected_ != 0 || endpoint_ == 0) return;
    connection_ = CurrentMidiSystem().Connect(uniqueId_, "Input port", [this](const uint8_t* bytes, size_t count) {
        MidiInputReadProc(this, bytes, count);
    });
    connected_ = 1;
}

void MIDILivePort::disconnect() {
    if (connected_ == 0) return;
    connection_.reset();
    connected_ = 0;
}

void MidiInputReadProc(MIDILivePort* port, const uint8_t* bytes, size_t count) {
    if (port == nullptr) return;
    MidiParseBytes(
        port->Parser(), bytes, count, [] { return DLPlaybackTime(0); },
        [port](uint8_t status, uint8_t data1, uint8_t data2, float time) {
            PostMidiMessageToMain(port, time, status, data1, data2);
        });
}

void PostMidiMessageToMain(const MIDILivePort* port, float time, uint8_t status, uint8_t data1, uint8_t data2) {
    if (port == nullptr) return;
    const uint64_t serial = port->Serial();
    PostToMainQueue([serial, time, status, data1, data2] {
        const auto found = LivePorts().find(serial);
        if (found == LivePorts().end() || found->second->Owner() == nullptr) return;
        found->second->Owner()->HandleMessage(status, data1, data2, time);
    });
}
