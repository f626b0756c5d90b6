// A MIDI system for tests: sources the test lists and removes, and connections whose bytes the test
// sends as the system's MIDI thread would. Installed with SetMidiSystem for the life of the fixture.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "audio_io/midi/midi_system.h"

class FakeMidiSystem : public MidiSystem {
public:
    bool CreateClient(const char* clientName) override {
        clientName_ = clientName;
        return hasClient_ = clientWorks;
    }
    bool HasClient() const override { return hasClient_; }
    std::vector<MidiSystemSource> Sources() override { return hasClient_ ? sources : std::vector<MidiSystemSource>{}; }
    std::unique_ptr<MidiInputConnection> Connect(uint32_t uniqueId, const char* portName,
                                                 MidiBytesReceiver receiver) override {
        for (const MidiSystemSource& source : sources) {
            if (source.uniqueId != uniqueId) continue;
            portNames[uniqueId] = portName;
            return std::make_unique<Connection>(this, uniqueId, std::move(receiver));
        }
        return nullptr;
    }

    // Sends bytes from the source with that unique id to its open connection; false when none is open.
    bool Send(uint32_t uniqueId, const std::vector<uint8_t>& bytes) {
        const auto open = receivers.find(uniqueId);
        if (open == receivers.end()) return false;
        open->second(bytes.data(), bytes.size());
        return true;
    }

    bool clientWorks = true;
    std::vector<MidiSystemSource> sources;
    std::map<uint32_t, MidiBytesReceiver> receivers;
    std::map<uint32_t, std::string> portNames;
    const std::string& ClientName() const { return clientName_; }

private:
    class Connection : public MidiInputConnection {
    public:
        Connection(FakeMidiSystem* system, uint32_t id, MidiBytesReceiver receiver) : system_(system), id_(id) {
            system_->receivers[id_] = std::move(receiver);
        }
        ~Connection() override { system_->receivers.erase(id_); }

    private:
        FakeMidiSystem* system_;
        uint32_t id_;
    };

    bool hasClient_ = false;
    std::string clientName_;
};
