// The system's MIDI service as the MIDI input ports use it: the client, the list of sources with their
// stable unique ids and names, and input connections that deliver a source's bytes on the system's
// MIDI thread. The program uses the ALSA sequencer (through RtMidi); tests install a system of their
// own to list sources and feed bytes where no sequencer exists. Main thread, except the byte delivery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One MIDI source: its unique id (stable across runs) and its name.
struct MidiSystemSource {
    uint32_t uniqueId = 0;
    std::u16string name;
};

// An open input connection; closing it (destruction) stops its deliveries before it returns.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
};

// Receives the bytes of one delivery on the MIDI thread.
using MidiBytesReceiver = std::function<void(const uint8_t* bytes, size_t count)>;

class MidiSystem {
public:
    virtual ~MidiSystem() = default;
    // Creates the process's client under that name; false when the system has no MIDI service.
    virtual bool CreateClient(const char* clientName) = 0;
    virtual bool HasClient() const = 0;
    // The sources the system lists now, in its order.
    virtual std::vector<MidiSystemSource> Sources() = 0;
    // Opens an input port named portName on the source with that unique id and delivers its bytes to
    // receiver; null when the source is gone or the port cannot be opened.
    virtual std::unique_ptr<MidiInputConnection> Connect(uint32_t uniqueId, const char* portName,
                                                         MidiBytesReceiver receiver) = 0;
};

// The MIDI system in use: the ALSA sequencer unless a test installed another.
MidiSystem& CurrentMidiSystem();

// Installs system in place of the current one (null puts the ALSA sequencer back). Main thread, while
// no port is connected.
void SetMidiSystem(std::unique_ptr<MidiSystem> system);

// The unique id of a source named by its client and port names: a stable 32-bit hash (FNV-1a) of
// "client:port", never 0.
uint32_t MidiSourceUniqueId(const std::string& clientAndPort);
