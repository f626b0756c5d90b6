// Reading a standard MIDI file (format 1) for the import: its header, a first pass that finds the tempo
// map (every Set Tempo of every track), the metre map (every time signature of track 0) and the latest
// note, the bars those give, and a second pass that hands each event on at its time in seconds. Running status carries over from event to event and from track to track; a
// track ends at its chunk's end or at the end of the file, so length fields reaching past the end only
// end the reading early. Keeps no state; one caller per file stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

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

// A Set Tempo of the tempo map: from tick on, microseconds per quarter note.
struct MidiTempoChange {
    uint32_t tick;
    uint32_t microsPerQuarter;
};
// A time signature of the metre map: from tick on.
struct MidiMetreChange {
    uint32_t tick;
    uint16_t numerator;
    uint16_t denominator;
};

// What the first pass found.
struct MidiFileSummary {
    uint16_t trackCount = 0;
    uint32_t ticksPerQuarter = 0;  // 0 with a time code division
    uint32_t ticksPerSecond = 0;   // time code division; 0 otherwise
    float tempo = 0.0f;            // quarter notes per minute of the file's first tempo; 120 when none
    uint16_t numerator = 0;        // track 0's first time signature (the Fep's); 4/4 when none
    uint16_t denominator = 0;
    uint32_t latestNoteTick = 0;   // the latest note-on or note-off tick of the tracks after track 0
    uint32_t noteCount = 0;        // note-ons (velocity above 0) of the tracks after track 0
    // Ascending by tick, one entry a tick (the first in file order); the first entry holds from tick 0
    // whatever its own tick. Both hold at least the first tempo and metre (120 and 4/4 by default).
    std::vector<MidiTempoChange> tempos;
    std::vector<MidiMetreChange> metres;
};

// The bars of an import: count, the first bar's length in seconds, the Fep's tempo in its own beats at
// the first bar, and the time of each bar line (the ends of bars 1 to count).
struct MidiImportBars {
    uint32_t count = 0;
    float length = 0.0f;
    float fepTempo = 0.0f;
    std::vector<float> lines;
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


// Seconds of a tick through the file's tempo map (ticks / ticks per second with a time code division).
double MidiTickSeconds(const MidiFileSummary& summary, uint32_t tick);

// Reads the header and makes the first pass over the tracks from the start of the file. Null when the
// file can be imported, else the message key that says why not: the first time signature must be one
// the Fep's metre rules support (TimeSig::IsSupported); later ones only shape their bars.
const char* ReadMidiFileSummary(std::FILE* file, MidiFileSummary* summary);

// The bars that hold the file's notes up to its latest note tick: each bar 4 x numerator / denominator
// quarter notes of the metre in force where it starts (a metre change inside a bar ends that bar
// there), placed in seconds through the tempo map, counted while at least 0.005 of a bar remains, at
// most kMidiImportMaxBars and none ending past kMidiImportMaxSeconds. With a time code division the
// bars are evenly spaced at the first tempo and metre over lengthSeconds, the notes' own length.
MidiImportBars MidiImportBarsFor(const MidiFileSummary& summary, float lengthSeconds);

// Reads the file again from its start and hands on, track by track, a TrackStart for every track after
// track 0, the names of tracks and of programs (GMInstrumentName of the program + 1) of every track, and
// the note-ons (up to end), note-offs, key pressures and pitch bends of the tracks after track 0 (times
// through the tempo map, later than end taken as end). Null when the whole file was read, else the
// message key of the failure.
const char* PlayMidiFileEvents(std::FILE* file, const MidiFileSummary& summary, float end, MidiImportSink sink,
                               void* context);
