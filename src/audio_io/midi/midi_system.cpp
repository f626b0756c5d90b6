// The ALSA sequencer as the MIDI system, through RtMidi (see midi_system.h). RtMidi lists a source as
// "client:port client-number:port-number"; the numbers change between runs, so the unique id and the
// name are taken from the text before them. RtMidi reports failures by exceptions; every one is
// caught here and becomes "no client", "no sources" or "no connection". Without the sequencer device
// (/dev/snd/seq) no client is made.
#include "audio_io/midi/midi_system.h"

#include <RtMidi.h>

#include <unistd.h>

#include <cctype>

#include "platform/system_string.h"

namespace {

constexpr const char* kSequencerDevice = "/dev/snd/seq";

// "Midi Through:Midi Through Port-0 14:0" -> "Midi Through:Midi Through Port-0".
std::string WithoutAddress(const std::string& name) {
    const size_t space = name.find_last_of(' ');
    if (space == std::string::npos) return name;
    const std::string tail = name.substr(space + 1);
    const size_t colon = tail.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == tail.size()) return name;
    for (size_t k = 0; k < tail.size(); ++k) {
        if (k != colon && !std::isdigit(static_cast<unsigned char>(tail[k]))) return name;
    }
    return name.substr(0, space);
}

class RtMidiConnection : public MidiInputConnection {
public:
    RtMidiConnection(std::unique_ptr<RtMidiIn> input, MidiBytesReceiver receiver)
        : input_(std::move(input)), receiver_(std::move(receiver)) {}
    ~RtMidiConnection() override {
        try {
            input_->cancelCallback();
            input_->closePort();
        } catch (...) {
        }
    }
    static void Deliver(double /*stamp*/, std::vector<unsigned char>* message, void* self) {
        auto* connection = static_cast<RtMidiConnection*>(self);
        if (message != nullptr && !message->empty()) connection->receiver_(message->data(), message->size());
    }
    RtMidiIn& Input() { return *input_; }

private:
    std::unique_ptr<RtMidiIn> input_;
    MidiBytesReceiver receiver_;
};

class AlsaMidiSystem : public MidiSystem {
public:
    bool CreateClient(const char* clientName) override {
        if (lister_ != nullptr) return true;
        clientName_ = clientName;
        // Without the sequencer device there is no MIDI here; asking RtMidi would only print its failure.
        if (access(kSequencerDevice, R_OK | W_OK) != 0) return false;
        try {
            lister_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName_);
        } catch (...) {
            lister_.reset();
        }
        return lister_ != nullptr;
    }
    bool HasClient() const override { return lister_ != nullptr; }

    std::vector<MidiSystemSource> Sources() override {
        std::vector<MidiSystemSource> sources;
        if (lister_ == nullptr) return sources;
        try {
            const unsigned int count = lister_->getPortCount();
            for (unsigned int k = 0; k < count; ++k) {
                const std::string name = WithoutAddress(lister_->getPortName(k));
                if (name.empty()) continue;
                sources.push_back({MidiSourceUniqueId(name), Utf8ToWide(name)});
            }
        } catch (...) {
            sources.clear();
        }
        return sources;
    }

    std::unique_ptr<MidiInputConnection> Connect(uint32_t uniqueId, const char* portName,
                                                 MidiBytesReceiver receiver) override {
        if (lister_ == nullptr) return nullptr;
        try {
            const unsigned int count = lister_->getPortCount();
            for (unsigned int k = 0; k < count; ++k) {
                if (MidiSourceUniqueId(WithoutAddress(lister_->getPortName(k))) != uniqueId) continue;
                auto input = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, clientName_);
                auto connection = std::make_unique<RtMidiConnection>(std::move(input), std::move(receiver));
                connection->Input().openPort(k, portName);
                connection->Input().setCallback(&RtMidiConnection::Deliver, connection.get());
                return connection;
            }
        } catch (...) {
        }
        return nullptr;
    }

private:
    std::string clientName_;
    std::unique_ptr<RtMidiIn> lister_;
};

std::unique_ptr<MidiSystem>& SystemSlot() {
    static std::unique_ptr<MidiSystem> system;
    return system;
}

}  // namespace

MidiSystem& CurrentMidiSystem() {
    std::unique_ptr<MidiSystem>& slot = SystemSlot();
    if (slot == nullptr) slot = std::make_unique<AlsaMidiSystem>();
    return *slot;
}

void SetMidiSystem(std::unique_ptr<MidiSystem> system) { SystemSlot() = std::move(system); }

uint32_t MidiSourceUniqueId(const std::string& clientAndPort) {
    uint32_t hash = 2166136261u;
    for (const char c : clientAndPort) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return hash != 0 ? hash : 1;
}
