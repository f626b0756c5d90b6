// The status file's field readers and writers, shared by its two halves: the leading fields with the
// FepList path and value slots (session_status.cpp) and the later fields with the other subsystems'
// state (session_status_later_fields.cpp). StatusReader checks the bytes left in the file before every
// read, so a truncated or damaged file stops the reading instead of inventing values. Main thread.
#pragma once

#include <cstdint>
#include <cstdio>

// The reading position and the file's length: Has (n) tells whether n more bytes are there.
struct StatusReader {
    FILE* file;
    int64_t length;
    bool Has(int64_t bytes) const;
    bool Byte(uint8_t* out) const;
    bool Int32(int32_t* out) const;
    bool UInt16(uint16_t* out) const;
    bool Float32(float* out) const;
    // A text line (units up to CR LF) into a field of capacity units, kept only when its CR LF ended
    // inside the file; a longer line is cut to the field.
    bool Text(char16_t* out, uint32_t capacity) const;
};

// Collects what the writer wrote: false from the first failed field on.
struct StatusWriter {
    FILE* file;
    bool written = true;
    void Byte(uint8_t value);
    void Int32(int32_t value);
    void UInt16(uint16_t value);
    void Float32(float value);
    void Text(const char16_t* text);
};

// How the reading of the later fields went: to the end, or stopped where the file ended or a field
// was refused. The steps start-up needs that the reading did not reach are done by the caller.
struct StatusLaterRead {
    bool complete = false;
    bool scriptsInstalled = false;
    bool paletteBuilt = false;  // the place where the palette is built was reached
    bool paletteDone = false;   // the palette block was read whole: no built-in presets needed
};

// Reads fields 16 to 44 as far as the file's version has them, calling the hooks on the way (the
// running scripts, the devices, the palette, the metronome layers) and, when full, showing the
// messages about output folders reset. The FepList file is read by the caller before.
StatusLaterRead ReadLaterStatusFields(const StatusReader& in, uint16_t version, uint16_t blockVersion, bool full);

// Writes fields 16 to 44 from StatusValues and the hooks.
void WriteLaterStatusFields(StatusWriter& out);
