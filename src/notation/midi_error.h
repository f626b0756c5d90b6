// MidiError: the exception the MIDI port layer throws, a message with an integer code. The port's send
// operation catches it and copies both into the port's status; nothing lets it cross a C callback.
// A plain value; any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

class MidiError : public std::exception {
public:
    MidiError() = default;
    MidiError(int32_t code, std::string message) : message_(std::move(message)), code_(code) {}

    int32_t Code() const { return code_; }
    // A copy of the message.
    std::string Message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
    int32_t code_ = 0;
};
