// The byte parser of incoming MIDI: turns the bytes a source sends into complete channel messages,
// skipping real-time bytes, dropping system exclusive and system common data, and keeping running
// status across messages and packets. Each port keeps a parser state of its own, so the bytes of two
// devices never mix. Runs on the MIDI thread; touches nothing but the state it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The running status (0 = none) and the two data-byte slots (255 = empty) of one port.
struct MidiParserState {
    uint8_t runningStatus = 0;
    uint8_t data[2] = {255, 255};
};

// Receives one complete channel message: status, first and second data byte (255 when the message
// has one data byte) and the playback time of its last byte in seconds.
using MidiMessageSink = std::function<void(uint8_t status, uint8_t data1, uint8_t data2, float time)>;

// Reads count bytes into state and hands every message they complete to sink, in order. now gives the
// time stamp of a data byte (the playback time, read as each data byte arrives).
void MidiParseBytes(MidiParserState& state, const uint8_t* bytes, size_t count, const std::function<float()>& now,
                    const MidiMessageSink& sink);
