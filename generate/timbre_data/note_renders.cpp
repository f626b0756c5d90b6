// Rendering single notes with fluidsynth (see note_renders.h).
#include "note_renders.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

// Turns note and phrase descriptions into MIDI bytes, has fluidsynth render them to a stereo WAVE
// file, mixes that down to mono and writes the result. The steps hand over through files with
// fixed names in the work folder, so they must run in order, and two runs at the same time need
// different folders. A series of notes shares one fluidsynth run: each note gets a slot start in
// seconds, which places it in the MIDI file and later locates its samples in the render. A phrase
// is rendered whole and only cut at its end. The first step that fails ends the work with false.
extern char** environ;

namespace {

// Used both as fluidsynth's output rate for note series and to turn slot times into sample
// positions, so the two uses must stay equal. Phrases bring their own rate.
constexpr uint32_t kRenderRate = 44100;
constexpr uint16_t kTicksPerQuarter = 480;  // at the default 120 bpm a quarter lasts 0.5 s
// Vibrato is played as pitch-bend events this many ticks apart, against the synthesizer's default
// bend range of two semitones either way.
constexpr uint32_t kVibratoTickStep = 10;
constexpr double kBendRangeCents = 200.0;
// Notes rendered in one run are this far apart after the end of the previous note's tail, so each
// note's release has died away before the next one starts.
constexpr double kReleaseGapSeconds = 2.0;

// Collects groups of seven bits, lowest first, then emits them in reverse; every byte but the last
// has its top bit set. 480 becomes 0x83 0x60. Five bytes are enough for any 32-bit value.
void PutVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t bytes[5];
    int count = 0;
    bytes[count++] = static_cast<uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0) bytes[count++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
    while (count > 0) out.push_back(bytes[--count]);
}

// Emits the lowest `bytes` bytes of the value, highest first: 480 in two bytes is 0x01 0xE0.
void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Neither MIDI writer sets a tempo, so the default of two quarters a second holds and a second is
// 960 ticks: 0.15 s gives 144. The result is unsigned, so seconds must not be negative.
uint32_t SecondsToTicks(double seconds) {
    return static_cast<uint32_t>(std::lround(seconds * 2.0 * kTicksPerQuarter));
}

// The bend is a 14-bit number with its centre at 8192, sent low seven bits first. 50 cents gives
// 8192 + 2048 = 10240, sent as 0 and 80. A full 200 cents up would give 16384, one too many, hence
// the clamp.
void PutPitchBend(std::vector<uint8_t>& track, uint32_t delta, double cents) {
    const long bend = std::clamp(8192L + std::lround(cents / kBendRangeCents * 8192.0), 0L, 16383L);
    PutVariableLength(track, delta);
    track.insert(track.end(), {0xE0, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7)});
}

// A format-0 MIDI file of notes of one program played one after another, note i from slotStarts[i]
// seconds on: the pitch bend back at its centre, the note held (with its vibrato as a sine of pitch
// bends from the onset on), then silence to the next note and, after the last, for its tail.
std::vector<uint8_t> NotesMidi(const std::vector<NoteRender>& renders, const std::vector<double>& slotStarts) {
    std::vector<uint8_t> track;
    PutVariableLength(track, 0);
    // MIDI counts programs from 0, the render from 1. Only the first note's program is sent, and
    // the list must not be empty.
    track.insert(track.end(), {0xC0, static_cast<uint8_t>(renders.front().program - 1)});
    // The tick of the last event written. Each event stores its distance from it, so events must
    // be put in time order or the unsigned difference wraps round.
    uint32_t at = 0;
    for (size_t i = 0; i < renders.size(); ++i) {
        const NoteRender& render = renders[i];
        const uint32_t on = SecondsToTicks(slotStarts[i]);
        // Vibrato leaves the channel bent wherever its last event put it. The bend takes the whole
        // wait since the previous note and the note-on follows with no delay, so the note starts
        // in tune.
        PutPitchBend(track, on - at, 0.0);
        PutVariableLength(track, 0);
        track.insert(track.end(), {0x90, render.note, render.velocity});
        at = on;
        const uint32_t off = on + SecondsToTicks(render.heldSeconds);
        if (render.vibratoCents > 0.0) {
            const double ticksPerSecond = 2.0 * kTicksPerQuarter;
            const uint32_t onset = on + SecondsToTicks(render.vibratoOnsetSeconds);
            // Stops short of the release, so the note-off's distance stays positive. With the
            // default times and a note at tick 0, the onset is 144 and the release 960: bends run
            // from 144 to 944, since 954 + 10 is past 960. An onset after the release gives no
            // bends.
            for (uint32_t tick = onset; tick + kVibratoTickStep < off; tick += kVibratoTickStep) {
                // Counted from the onset, so the sine starts at zero and the pitch does not jump
                // when the vibrato sets in.
                const double seconds = (tick - onset) / ticksPerSecond;
                PutPitchBend(track, tick - at,
                             render.vibratoCents * std::sin(2.0 * M_PI * render.vibratoHertz * seconds));
                at = tick;
            }
        }
        PutVariableLength(track, off - at);
        track.insert(track.end(), {0x80, render.note, 0});
        at = off;
    }
    // The end-of-track event carries the last tail as its delay, which keeps the piece running
    // after the final release.
    PutVariableLength(track, SecondsToTicks(renders.back().tailSeconds));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    // The header holds six bytes: format 0, one track, and the ticks in a quarter.
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 0, 2);
    PutBigEndian(file, 1, 2);
    PutBigEndian(file, kTicksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    // The chunk's length precedes its data, which is why the track is built in a vector of its own
    // first.
    PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// A format-0 MIDI file of a phrase: the program on channel 1, the notes as note-on and note-off events
// in time order (percussion notes on channel 10), then silence to the phrase's end.
std::vector<uint8_t> PhraseMidi(const PhraseRender& render) {
    // Holds an absolute tick, because the events are sorted before the distances between them can
    // be worked out.
    struct Event {
        uint32_t tick;
        uint8_t status;
        uint8_t note;
        uint8_t velocity;
    };
    std::vector<Event> events;
    for (const PhraseNote& note : render.notes) {
        // Channels are numbered from 0 in the status byte, so 9 is channel 10.
        const uint8_t channel = note.percussion ? 9 : 0;
        const uint32_t on = SecondsToTicks(note.start);
        // A note lasts at least one tick. With both events on the same tick, the sort below would
        // put the off before its own on and the note would never be released.
        const uint32_t off = std::max(on + 1, SecondsToTicks(note.start + note.held));
        events.push_back({on, static_cast<uint8_t>(0x90 | channel), note.note, note.velocity});
        events.push_back({off, static_cast<uint8_t>(0x80 | channel), note.note, 0});
    }
    // Offs before ons at the same tick, so a repeated key sounds again.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        // Masking out the channel leaves 0x80 for an off and 0x90 for an on, so the order holds
        // across both channels. Events that tie keep the order of the phrase's notes.
        return a.tick != b.tick ? a.tick < b.tick : (a.status & 0xF0) < (b.status & 0xF0);
    });
    std::vector<uint8_t> track;
    PutVariableLength(track, 0);
    track.insert(track.end(), {0xC0, static_cast<uint8_t>(render.program - 1)});
    uint32_t at = 0;
    for (const Event& event : events) {
        PutVariableLength(track, event.tick - at);
        track.insert(track.end(), {event.status, event.note, event.velocity});
        at = event.tick;
    }
    // Notes may ring past the phrase's end; the later of the two ticks keeps the last distance
    // from going below zero.
    const uint32_t end = std::max(at, SecondsToTicks(render.seconds));
    PutVariableLength(track, end - at);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 0, 2);
    PutBigEndian(file, 1, 2);
    PutBigEndian(file, kTicksPerQuarter, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBigEndian(file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open stays failed and ignores the write, so this one test reports
    // that too.
    return static_cast<bool>(out);
}

// Runs the program with the arguments (no shell) and waits; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which outlive the call; the cast is there
    // because posix_spawnp takes non-const pointers.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded; the child's error messages still reach this program's
    // stderr.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Looks the program up in PATH and returns an error number, not -1, when it cannot start it.
    const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    // A child ended by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The top byte is widened to unsigned first, so shifting it by 24 cannot run into an int's sign
// bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The 16-bit samples of a WAVE file mixed down to mono; false when it is not 16-bit PCM.
bool ReadMonoSamples(const std::string& path, std::vector<int16_t>* samples) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    uint16_t channels = 0;
    uint16_t bits = 0;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = Le32(bytes.data() + at + 4);
        const uint8_t* body = bytes.data() + at + 8;
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
            channels = Le16(body + 2);
            bits = Le16(body + 14);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // The format must have been read before the samples, as their layout depends on it.
            if (channels == 0 || bits != 16) return false;
            // The declared size is limited to the bytes the file really has after the chunk's
            // header.
            const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
            // A frame is one 16-bit sample per channel, so 400 bytes of stereo give 100 frames; an
            // incomplete last frame is dropped.
            const size_t frames = available / (2u * channels);
            samples->resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                // Summed in 32 bits, since two loud 16-bit samples can exceed 16; the division
                // then brings the mean back into range.
                int32_t sum = 0;
                for (uint16_t c = 0; c < channels; ++c) sum += static_cast<int16_t>(Le16(body + 2 * (f * channels + c)));
                (*samples)[f] = static_cast<int16_t>(sum / channels);
            }
            return true;
        }
        // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

bool WriteMonoWave(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate = kRenderRate) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    auto le = [&out](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of format chunk and 8 of data
    // header, then the samples.
    le(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(rate, 4);
    // Bytes per second: one channel of two bytes, so 88200 at 44100 Hz.
    le(rate * 2, 4);
    le(2, 2);
    le(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    le(dataBytes, 4);
    for (int16_t sample : samples) le(static_cast<uint16_t>(sample), 2);
    return WriteWhole(path, out);
}

}  // namespace

bool RenderNoteToMonoWave(const NoteRender& render, const std::string& workFolder, const std::string& wavePath) {
    return RenderNotesToMonoWaves({render}, workFolder, {wavePath});
}

bool RenderNotesToMonoWaves(const std::vector<NoteRender>& renders, const std::string& workFolder,
                            const std::vector<std::string>& wavePaths) {
    if (renders.empty() || renders.size() != wavePaths.size()) return false;
    std::vector<double> slotStarts;
    double start = 0.0;
    for (const NoteRender& render : renders) {
        slotStarts.push_back(start);
        // With the default times a slot is 1.0 + 0.3 + 2.0 = 3.3 s, so notes start at 0, 3.3 and
        // 6.6 s. The gap is rendered but goes into no output file.
        start += render.heldSeconds + render.tailSeconds + kReleaseGapSeconds;
    }
    const std::string midi = workFolder + "/notes.mid";
    const std::string stereo = workFolder + "/notes_stereo.wav";
    if (!WriteWhole(midi, NotesMidi(renders, slotStarts))) {
        std::fprintf(stderr, "cannot write %s\n", midi.c_str());
        return false;
    }
    // Removes an earlier run's render, so that it cannot be taken for this one's if fluidsynth
    // exits with 0 without writing a file.
    std::remove(stereo.c_str());
    const NoteRender& first = renders.front();
    // The s16 format is what ReadMonoSamples accepts, and the fixed gain keeps levels comparable
    // between runs.
    const std::vector<std::string> command = {"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1.0",
                                              "-r", std::to_string(kRenderRate), "-T", "wav", "-O", "s16", "-F",
                                              stereo, kGeneralMidiSoundfont, midi};
    if (!RunProgram(command)) {
        std::fprintf(stderr, "fluidsynth failed on program %u note %u\n", first.program, first.note);
        return false;
    }
    std::vector<int16_t> samples;
    if (!ReadMonoSamples(stereo, &samples)) {
        std::fprintf(stderr, "cannot mix the render of program %u note %u down\n", first.program, first.note);
        return false;
    }
    // fluidsynth renders on until every voice has died away; each file keeps its note and tail only.
    for (size_t i = 0; i < renders.size(); ++i) {
        // The second default note starts at sample 3.3 * 44100 = 145530 and keeps 57330 samples.
        // Both ends are limited to the render, so a render that is too short gives a short or
        // empty file, not a read past its end.
        const auto from = std::min(samples.size(), static_cast<size_t>(std::lround(slotStarts[i] * kRenderRate)));
        const auto length = static_cast<size_t>((renders[i].heldSeconds + renders[i].tailSeconds) * kRenderRate);
        const size_t to = std::min(samples.size(), from + length);
        const std::vector<int16_t> slot(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                        samples.begin() + static_cast<std::ptrdiff_t>(to));
        if (!WriteMonoWave(wavePaths[i], slot)) {
            std::fprintf(stderr, "cannot write %s\n", wavePaths[i].c_str());
            // Files already written for earlier notes stay in place.
            return false;
        }
    }
    return true;
}

bool RenderPhraseToMonoWave(const PhraseRender& render, const std::string& workFolder, const std::string& wavePath) {
    const std::string midi = workFolder + "/phrase.mid";
    const std::string stereo = workFolder + "/phrase_stereo.wav";
    if (!WriteWhole(midi, PhraseMidi(render))) {
        std::fprintf(stderr, "cannot write %s\n", midi.c_str());
        return false;
    }
    std::remove(stereo.c_str());
    const std::vector<std::string> command = {"fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-g", "1.0",
                                              "-r", std::to_string(render.rate), "-T", "wav", "-O", "s16", "-F",
                                              stereo, kGeneralMidiSoundfont, midi};
    if (!RunProgram(command)) {
        std::fprintf(stderr, "fluidsynth failed on a phrase of program %u\n", render.program);
        return false;
    }
    std::vector<int16_t> samples;
    const bool read = ReadMonoSamples(stereo, &samples);
    const auto kept = static_cast<size_t>(render.seconds * render.rate);
    // Only cuts, never pads: a render shorter than the phrase gives a shorter file. After a failed
    // read this does no harm, as the read result is tested next.
    if (samples.size() > kept) samples.resize(kept);
    if (!read || !WriteMonoWave(wavePath, samples, render.rate)) {
        std::fprintf(stderr, "cannot mix the render of a phrase of program %u down\n", render.program);
        return false;
    }
    return true;
}
