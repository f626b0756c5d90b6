// Reading a standard MIDI file (format 1) for the import: its header, a first pass that finds the metre,
// the first tempo and the latest note, the bars those give, and a second pass that hands each event on
// at its time in seconds. Running status carries over from event to event and from track to track; a
// track ends at its chunk's end or at the end of the file, so length fields reaching past the end only
// end the reading early. Keeps no state; one caller per file stream.
#pragma once

#include <cstdint>
#include <cstdio>

// The message keys of a file that cannot be imported.
constexpr char kMidiNotMidiKey[] = "ER_notmidi";
constexpr char kMidiBadTypeKey[] = "ER_DLbadmiditype";
constexpr char kMidiBadFileKey[] = "ER_badmidi";
constexpr char kMidiBadTimeSigKey[] = "ER_DLBadTimeSig";

// Most bars an imported Fep gets; later notes fall past its end.
constexpr uint32_t kMidiImportMaxBars = 3072;
// Longest an imported Fep lasts, in seconds: a Fep's sound is played and exported through 16-bit
// stereo 44,100 Hz wave files, whose 32-bit sizes hold a little under 6 h 46 min of it. A bar lasts
// up to 402 s at the slowest tempo a file can give, so the bar count alone would let one note last
// two weeks and ask for gigabytes; bars past this length are not made.
constexpr double kMidiImportMaxSeconds = 4294967295.0 / (44100.0 * 4.0);

// What the first pass found.
struct MidiFileSummary {
    uint16_t trackCount = 0;
    uint32_t ticksPerQuarter = 0;  // 0 with a time code division
    uint32_t ticksPerSecond = 0;   // time code division; 0 otherwise
    float tempo = 0.0f;            // quarter notes per minute of the file's first tempo; 120 when none
    uint16_t numerator = 0;        // track 0's first time signature; 4/4 when none
    uint16_t denominator = 0;
    uint32_t latestNoteTick = 0;   // the latest note-on or note-off tick of the tracks after track 0
};

// The bars of an import: count, length in seconds, and the Fep's tempo in its own beats.
struct MidiImportBars {
    uint32_t count = 0;
    float length = 0.0f;
    float fepTempo = 0.0f;
};

enum class MidiImportEventKind : uint8_t { TrackStart, NoteOn, NoteOff, PolyPressure, PitchBend, Name };

// One event handed on by the second pass.
struct MidiImportEvent {
    MidiImportEventKind kind;
    uint32_t track;
    uint8_t channel;
    uint8_t key;
    uint8_t value;      // velocity or pressure
    uint16_t bend;      // 0..16383
    float seconds;      // already bounded by the end time as the import wants
    const char16_t* name;  // Name: a track name (from the system encoding) or a program's name; valid during the call
};

// Receives the second pass's events in file order.
using MidiImportSink = void (*)(const MidiImportEvent& event, void* context);

// A variable-length quantity: 7 bits a byte, most significant first, up to a byte with bit 7 clear or the
// end of the file (more than 32 bits wrap).
uint32_t ReadMidiVarLen(std::FILE* file);

// Seconds of ticks: ticks / ticks per second with a time code division, else at the tempo (quarter notes
// per minute, unrounded) over ticks per quarter note. 0 without a usable division or tempo.
float MidiTicksToSeconds(uint32_t ticks, uint32_t ticksPerSecond, uint32_t ticksPerQuarter, float tempo);

// Reads the header and makes the first pass over the tracks from the start of the file. Null when the
// file can be imported, else the message key that says why not.
const char* ReadMidiFileSummary(std::FILE* file, MidiFileSummary* summary);

// The bars that hold a file of that length: bars of 4 x numerator / denominator quarter notes at the
// file's tempo, counted while at least 0.005 of a bar remains, at most kMidiImportMaxBars and at most
// as many whole bars as kMidiImportMaxSeconds holds.
MidiImportBars MidiImportBarsFor(const MidiFileSummary& summary, float lengthSeconds);

// Reads the file again from its start and hands on, track by track, a TrackStart for every track after
// track 0, the names of tracks and of programs (GMInstrumentName of the program + 1) of every track, and
// the note-ons (up to end), note-offs, key pressures and pitch bends of the tracks after track 0 (times
// later than end taken as end). Null when the whole file was read, else the message key of the failure.
const char* PlayMidiFileEvents(std::FILE* file, const MidiFileSummary& summary, float end, MidiImportSink sink,
                               void* context);
