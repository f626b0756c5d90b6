// The debug output stream: one process-wide standard output stream whose buffer, on each flush, hands
// its text to the debug log (platform/debug_log_text.h) while the debug-output switch is on, and
// otherwise throws the text away. Nothing turns the switch on, so the stream stays silent. The stream
// and its buffer are not guarded: one thread at a time writes to a stream, as with std::cout.
#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>

#include "platform/debug_log_text.h"

// The debug-output switch: 0 (the start value) discards every flushed text, any other value hands it
// to DebugLogText.
extern uint8_t DebugOutputSwitch;

// A string buffer whose flush (sync) passes the buffered text on while the switch is on and always
// empties the buffer; destroying it flushes first. CharT is char or char16_t (DebugLogText's two forms).
template <class CharT, class Traits = std::char_traits<CharT>>
class basic_debug_stringbuf : public std::basic_stringbuf<CharT, Traits> {
public:
    basic_debug_stringbuf() = default;
    ~basic_debug_stringbuf() override { sync(); }
    basic_debug_stringbuf(const basic_debug_stringbuf&) = delete;
    basic_debug_stringbuf& operator=(const basic_debug_stringbuf&) = delete;

protected:
    // Answers 0 always: a discarded text is not a failure of the stream.
    int sync() override {
        if (DebugOutputSwitch != 0) {
            const std::basic_string<CharT, Traits> text = this->str();
            DebugLogText(text.c_str());
        }
        this->str(std::basic_string<CharT, Traits>());
        return 0;
    }
};

// An output stream over a debug string buffer that it makes and owns; destroying the stream destroys
// the buffer, which flushes what was written since the last flush.
template <class CharT, class Traits = std::char_traits<CharT>>
class basic_dostream : public std::basic_ostream<CharT, Traits> {
public:
    basic_dostream() : std::basic_ostream<CharT, Traits>(new basic_debug_stringbuf<CharT, Traits>()) {}
    ~basic_dostream() override { delete this->rdbuf(); }
    basic_dostream(const basic_dostream&) = delete;
    basic_dostream& operator=(const basic_dostream&) = delete;
};

// The process's debug stream, made during static initialisation and destroyed at exit.
extern basic_dostream<char> DebugOutputStream;
