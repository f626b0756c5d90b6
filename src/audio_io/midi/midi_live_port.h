// One MIDI input port: the connection of one controller (MIDILivePortCntrl) to one MIDI source, the
// error its activation throws, and the read procedure that parses a source's bytes on the MIDI thread
// and posts each complete message to the main thread. Each port has a parser state of its own.
// Relies on audio_io/midi/midi_system.h and platform/main_queue.h. Made, connected and freed on the
// main thread; MidiInputReadProc runs on the MIDI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio_io/midi/midi_input_parser.h"
#include "audio_io/midi/midi_system.h"

class MIDILivePortCntrl;

// What MIDILivePort::activate throws: a text and a code.
struct MIDILiveError {
    std::string text;
    uint64_t code = 0;
};

class MIDILivePort {
public:
    explicit MIDILivePort(MIDILivePortCntrl* owner);
    MIDILivePort(const MIDILivePort&) = delete;
    MIDILivePort& operator=(const MIDILivePort&) = delete;
    // Disconnects the source when a port exists (swallowing any failure) and forgets the port.
    virtual ~MIDILivePort();

    // Disconnects when a port exists, stores the id and activates.
    void setUniqueID(uint32_t uniqueId);
    // Opens the port on the client and finds the source by its unique id; throws MIDILiveError
    // ("MIDILivePort::activate() failed" without a client, "MIDILivePort::activate() no object with
    // uniqueID" when no source has the id).
    void activate();
    // Connects the source when not connected; disconnects it when connected.
    void connect();
    void disconnect();

    MIDILivePortCntrl* Owner() const { return owner_; }
    uint32_t UniqueId() const { return uniqueId_; }
    bool Connected() const { return connected_ != 0; }
    // A number no other port of this run carries; posted messages find their port by it.
    uint64_t Serial() const { return serial_; }
    // The parser state of this port's bytes (MIDI thread only).
    MidiParserState& Parser() { return parser_; }

private:
    uint64_t errorCode_ = 0;
    MIDILivePortCntrl* owner_;
    uint32_t port_ = 0;      // 1 once the input port was created
    uint32_t endpoint_ = 0;  // 1 once the source was found
    uint32_t uniqueId_ = 0;
    uint32_t connected_ = 0;
    uint64_t serial_;
    MidiParserState parser_;
    std::unique_ptr<MidiInputConnection> connection_;
};

// Parses count bytes of the port's source (MIDI thread) and posts every complete channel message, with
// the playback time of its arrival, to the main thread (PostMidiMessageToMain).
void MidiInputReadProc(MIDILivePort* port, const uint8_t* bytes, size_t count);

// Queues one message for the port's controller (MIDILivePortCntrl::HandleMessage) on the main thread;
// a message whose port was freed before it ran is dropped. Any thread.
void PostMidiMessageToMain(const MIDILivePort* port, float time, uint8_t status, uint8_t data1, uint8_t data2);
