// The roads' recording (see road_fixture_mix.h): the note table, a small standard MIDI file writer,
// fluidsynth started with an argument vector (once per build for the same notes), and the rendered file
// cut to the notes' length.
#include "roads/road_fixture_mix.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kTicksPerBeat = 480;
constexpr double kSecondsPerBeat = 0.5;  // 120 beats a minute
constexpr double kReleaseSeconds = 0.4;  // kept after the last note's end

// Piano melody, one quarter note a beat; bass, one half note every two beats.
constexpr int kMelody[] = {72, 76, 79, 76, 74, 77, 81, 77, 76, 79, 84, 79, 72, 76, 79, 72};
constexpr int kBass[] = {48, 43, 50, 45, 52, 47, 48, 43};
constexpr int kMelodyProgram = 0;  // Acoustic Grand Piano
constexpr int kBassProgram = 33;   // Electric Bass (finger)

struct Event {
    int tick;
    std::vector<uint8_t> bytes;
};

std::vector<MixNote> NoteTable() {
    std::vector<MixNote> notes;
    for (size_t i = 0; i < std::size(kMelody); ++i) {
        const double start = static_cast<double>(i) * kSecondsPerBeat;
        notes.push_back({0, start, start + kSecondsPerBeat * (440.0 / 480.0), kMelody[i]});
    }
    for (size_t i = 0; i < std::size(kBass); ++i) {
        const double start = static_cast<double>(i) * 2 * kSecondsPerBeat;
        notes.push_back({1, start, start + 2 * kSecondsPerBeat * (900.0 / 960.0), kBass[i]});
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const MixNote& a, const MixNote& b) { return a.startSeconds < b.startSeconds; });
    return notes;
}

void VariableLength(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t bytes[4];
    int count = 0;
    do {
        bytes[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count-- > 0) out->push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
}

void BigEndian(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// A format-0 file of one track: tempo, programs, then every note on and off.
std::vector<uint8_t> MidiFile(const std::vector<MixNote>& notes) {
    std::vector<Event> events = {{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},  // 500000 us a beat
                                 {0, {0xC0, kMelodyProgram}},
                                 {0, {0xC1, kBassProgram}}};
    const auto tickOf = [](double seconds) { return static_cast<int>(seconds / kSecondsPerBeat * kTicksPerBeat + 0.5); };
    for (const MixNote& note : notes) {
        const uint8_t channel = static_cast<uint8_t>(note.channel);
        const uint8_t pitch = static_cast<uint8_t>(note.pitch);
        events.push_back({tickOf(note.startSeconds), {static_cast<uint8_t>(0x90 | channel), pitch, 96}});
        events.push_back({tickOf(note.endSeconds), {static_cast<uint8_t>(0x80 | channel), pitch, 0}});
    }
    // Note-offs before note-ons at one tick, so a repeated pitch is not cut.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        return (a.bytes[0] & 0xF0) == 0x80 && (b.bytes[0] & 0xF0) != 0x80;
    });
    std::vector<uint8_t> track;
    int last = 0;
    for (const Event& event : events) {
        VariableLength(&track, static_cast<uint32_t>(event.tick - last));
        track.insert(track.end(), event.bytes.begin(), event.bytes.end());
        last = event.tick;
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd'};
    BigEndian(&file, 6, 4);
    BigEndian(&file, 0, 2);
    BigEndian(&file, 1, 2);
    BigEndian(&file, kTicksPerBeat, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    BigEndian(&file, static_cast<uint32_t>(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

// Reverb and chorus off: the notes end where the table says, give or take their release.
const std::vector<std::string> kRenderOptions = {"-ni", "-q", "-g", "0.6", "-R", "0", "-C", "0", "-r", "44100",
                                                 "-T", "wav", "-O", "s16"};

bool Render(const fs::path& midi, const fs::path& wave) {
    std::vector<std::string> words = {"fluidsynth"};
    words.insert(words.end(), kRenderOptions.begin(), kRenderOptions.end());
    words.insert(words.end(), {"-F", wave.string(), kSoundfont, midi.string()});
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp("fluidsynth", argv.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The render of the MIDI file, from the build's cache of renders when one of the same notes, options
// and soundfont is there (each road program and each run would otherwise start fluidsynth again), else
// rendered into the cache first. Two programs rendering at once each write a file of their own and
// move it into place whole, so neither reads the other's half-written render.
bool RenderOnce(const std::vector<uint8_t>& midiBytes, const fs::path& midi, const fs::path& wave) {
    uint64_t key = 14695981039346656037ull;  // FNV-1a over everything the render depends on
    const auto mixIn = [&key](const std::string& text) {
        for (const char c : text) key = (key ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    };
    mixIn(std::string(midiBytes.begin(), midiBytes.end()));
    for (const std::string& option : kRenderOptions) mixIn(option + "\n");
    std::error_code error;
    mixIn(std::string(kSoundfont) + std::to_string(fs::file_size(kSoundfont, error)));
    const fs::path cache = KORVO_ROADS_CACHE_DIR;
    fs::create_directories(cache, error);
    char name[64];
    std::snprintf(name, sizeof name, "mix-%016llx.wav", static_cast<unsigned long long>(key));
    const fs::path cached = cache / name;
    if (!fs::exists(cached)) {
        const fs::path mine = cache / (std::string(name) + "." + std::to_string(getpid()));
        if (!Render(midi, mine)) return false;
        fs::rename(mine, cached, error);
        if (error) return false;
    }
    fs::copy_file(cached, wave, fs::copy_options::overwrite_existing, error);
    return !error;
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

void PutLittle32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Cuts the rendered file's data chunk to seconds (fluidsynth renders the last voices' whole release);
// returns the length kept, or 0 when the file is not the WAVE fluidsynth writes.
double CutWave(const fs::path& wave, double seconds) {
    std::ifstream in(wave, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.size() < 44 || Little32(bytes, 0) != 0x46464952u) return 0.0;  // "RIFF"
    const uint32_t frameBytes = 4;                                           // stereo 16-bit
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint32_t id = Little32(bytes, at);
        const uint32_t size = Little32(bytes, at + 4);
        if (id == 0x61746164u) {  // "data"
            const uint32_t wanted = static_cast<uint32_t>(seconds * 44100.0) * frameBytes;
            const uint32_t kept = std::min<uint32_t>(size, wanted);
            bytes.resize(at + 8 + kept);
            PutLittle32(&bytes, at + 4, kept);
            PutLittle32(&bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
            std::ofstream out(wave, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return static_cast<double>(kept / frameBytes) / 44100.0;
        }
        at += 8 + size + (size & 1);
    }
    return 0.0;
}

FixtureMix Make(std::string* problem) {
    FixtureMix mix;
    const fs::path folder = fs::path(TestHomeFolder()) / "road_mix";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    mix.notes = NoteTable();
    mix.midi = folder / "duet.mid";
    const std::vector<uint8_t> midi = MidiFile(mix.notes);
    std::ofstream(mix.midi, std::ios::binary).write(reinterpret_cast<const char*>(midi.data()),
                                                    static_cast<std::streamsize>(midi.size()));
    const fs::path wave = folder / "duet.wav";
    if (!fs::exists(kSoundfont)) {
        *problem = std::string("the General MIDI soundfont is not installed: ") + kSoundfont;
        return mix;
    }
    if (!RenderOnce(midi, mix.midi, wave)) {
        *problem = "fluidsynth could not render the mix";
        return mix;
    }
    double end = 0.0;
    for (const MixNote& note : mix.notes) end = std::max(end, note.endSeconds);
    mix.seconds = CutWave(wave, end + kReleaseSeconds);
    if (mix.seconds <= 0.0) {
        *problem = "fluidsynth wrote no WAVE file the roads can read";
        return mix;
    }
    mix.wave = wave;
    return mix;
}

}  // namespace

const FixtureMix& RoadFixtureMix(std::string* why) {
    static std::string problem;
    static const FixtureMix mix = Make(&problem);
    if (why != nullptr) *why = problem;
    return mix;
}
