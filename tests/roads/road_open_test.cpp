// Road 6: opening what is not a recording. A General MIDI file made here (a piano melody and a drum
// track on channel 10, its tempo map slowing from 120 to 100 beats a minute where the metre turns from
// 4/4 to 3/4) opened from the command line: in the Fep the import saves, the drums must be percussion
// on drum layers and the bar lines follow the tempo map. A short video made with ffmpeg (a test picture
// and a 440 Hz tone) must show in its window and be fepped from its sound. Files named .wav that hold
// text, nothing or random bytes must each get a message a user can read (a sentence of the message
// tables, not a bare key) and leave the program running; a WAVE file cut short must be fepped as far
// as it goes, and the user told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "roads/road_fep_steps.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "roads/road_saved_project.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// ---- The MIDI file ----

constexpr uint32_t kTicksPerQuarter = 480;
constexpr uint32_t kChangeTick = 8 * kTicksPerQuarter;  // two bars of 4/4, then 3/4 at 100 beats a minute

// One note written into the file.
struct WrittenNote {
    uint32_t tick;
    uint32_t ticks;
    uint8_t channel;  // 9 = General MIDI drums (channel 10)
    uint8_t key;
};

// Seconds of a tick through the file's tempo map: 0.5 s a quarter, then 0.6 s from the change.
double SecondsOfTick(uint32_t tick) {
    if (tick <= kChangeTick) return tick * 0.5 / kTicksPerQuarter;
    return kChangeTick * 0.5 / kTicksPerQuarter + (tick - kChangeTick) * 0.6 / kTicksPerQuarter;
}

// The melody in quarter notes (eight in the two 4/4 bars, six in the two 3/4 bars) and the drums:
// a kick on each bar's first beat and a snare on its second.
std::vector<WrittenNote> MidiNotes() {
    std::vector<WrittenNote> notes;
    const uint8_t melody[] = {60, 64, 67, 72, 71, 67, 64, 62, 60, 62, 64, 65, 67, 60};
    for (uint32_t i = 0; i < 14; ++i) notes.push_back({i * kTicksPerQuarter, 400, 0, melody[i]});
    const uint32_t barStarts[] = {0, 4 * kTicksPerQuarter, kChangeTick, kChangeTick + 3 * kTicksPerQuarter};
    for (uint32_t start : barStarts) {
        notes.push_back({start, 120, 9, 36});
        notes.push_back({start + kTicksPerQuarter, 120, 9, 38});
    }
    return notes;
}

void PutVarLen(std::vector<uint8_t>* out, uint32_t value) {
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count-- > 0) out->push_back(static_cast<uint8_t>(bytes[count] | (count > 0 ? 0x80 : 0)));
}

void PutBigEndian(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A track chunk of events given as (tick, bytes), in tick order.
std::vector<uint8_t> TrackChunk(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const auto& [tick, bytes] : events) {
        PutVarLen(&body, tick - now);
        body.insert(body.end(), bytes.begin(), bytes.end());
        now = tick;
    }
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    PutBigEndian(&chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// A type 1 file: the tempo map and metres in track 0, the piano in track 1, the drums in track 2.
void WriteMidiFile(const fs::path& path) {
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 3};
    PutBigEndian(&file, kTicksPerQuarter, 2);
    const auto tempo = [](uint32_t micros) {
        return std::vector<uint8_t>{0xFF, 0x51, 0x03, static_cast<uint8_t>(micros >> 16),
                                    static_cast<uint8_t>(micros >> 8), static_cast<uint8_t>(micros)};
    };
    const auto metre = [](uint8_t numerator) { return std::vector<uint8_t>{0xFF, 0x58, 0x04, numerator, 2, 24, 8}; };
    const std::vector<uint8_t> conductor =
        TrackChunk({{0, tempo(500000)}, {0, metre(4)}, {kChangeTick, tempo(600000)}, {kChangeTick, metre(3)}});
    file.insert(file.end(), conductor.begin(), conductor.end());
    for (uint8_t channel : {uint8_t{0}, uint8_t{9}}) {
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> events;
        events.push_back({0, {static_cast<uint8_t>(0xC0 | channel), 0}});
        for (const WrittenNote& note : MidiNotes()) {
            if (note.channel != channel) continue;
            events.push_back({note.tick, {static_cast<uint8_t>(0x90 | channel), note.key, 100}});
            events.push_back({note.tick + note.ticks, {static_cast<uint8_t>(0x80 | channel), note.key, 0}});
        }
        const std::vector<uint8_t> track = TrackChunk(events);
        file.insert(file.end(), track.begin(), track.end());
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

// ---- Messages ----

// The message box over the main window (titled "Korvo" like it); 0 when none is shown.
RoadWindow OpenedMessageBox(const KorvoSession& korvo) {
    const RoadWindow found = FindRoadWindow("Korvo", korvo.Pid());
    return found != korvo.MainWindow() ? found : 0;
}

// The lines of dark text in a message box's upper part (above its button's frame), right of its icon:
// a sentence of the message tables wraps onto two lines or more at the box's width, a bare message key
// fits on one.
int TextLines(const RoadPicture& box) {
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < box.height * 55 / 100; ++y) {
        bool dark = false;
        for (int x = box.width / 5; x < box.width && !dark; ++x) {
            const uint32_t pixel = box.At(x, y);
            dark = (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF) < 3 * 90;
        }
        if (dark && !inLine) ++lines;
        inLine = dark;
    }
    return lines;
}

// Waits for a message box, checks that it reads as a sentence and answers it with Return. Empty when
// all went so, else what was wrong.
std::string AnswerMessage(const KorvoSession& korvo, const std::string& about) {
    RoadWindow box = 0;
    if (!WaitUntil(60.0, [&] { return (box = OpenedMessageBox(korvo)) != 0; })) return "no message came for " + about;
    // The box is shown before Tk draws into it, and under load it may stand still between drawing its
    // lines: wait until it shows a sentence's lines and its picture stands still (a bare key never does,
    // and is told below once the wait is over).
    RoadPicture picture = GrabRoadWindow(box);
    WaitUntil(10.0, [&] {
        const RoadPicture now = GrabRoadWindow(box);
        const bool still = now.width > 0 && now.DifferingPixels(picture, 0, 0, now.width, now.height) == 0;
        picture = now;
        return still && TextLines(now) >= 2;
    });
    std::string wrong;
    if (TextLines(picture) < 2) {
        const std::string shot = (korvo.Home() / "message.ppm").string();
        SaveRoadPicture(picture, shot);
        wrong = "the message for " + about + " is one line, like a bare key (" + shot + ")";
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    if (RoadWindowFrame(box, &x, &y, &width, &height)) {
        RoadPointTo(box, width / 2, height / 2);
        WaitUntil(10.0, [&] { return RoadHasKeyboard(box); });
        RoadKey("Return");
    }
    if (!WaitUntil(20.0, [&] { return OpenedMessageBox(korvo) != box; })) wrong += "; the message did not go away";
    return wrong;
}

// ---- Files ----

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(OpenRoad, AMidiFileComesInWithItsDrumsAndTempoMap) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const fs::path folder = FreshTestFolder("road_open_midi_files");
    const fs::path midi = folder / "drums_and_tempo.mid";
    WriteMidiFile(midi);

    KorvoSession korvo("road_open_midi", {midi.string()});
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(WaitForNotesShown(korvo, 60.0)) << "the MIDI file's notes were never shown: " << korvo.Errors();
    // The import saves the new Fep at once, as a fep does.
    const fs::path saved = FepFileFor(korvo, midi);
    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();

    const SavedProject fep = ReadSavedProject(saved);
    ASSERT_TRUE(fep.isRead) << "the saved Fep cannot be read back";
    const std::vector<WrittenNote> written = MidiNotes();
    ASSERT_EQ(fep.notes.size(), written.size()) << "the Fep does not hold the file's notes";
    for (const WrittenNote& note : written) {
        const double at = SecondsOfTick(note.tick);
        const auto found = std::find_if(fep.notes.begin(), fep.notes.end(), [&](const SavedNote& n) {
            return std::fabs(n.startSeconds - at) < 0.01 && std::lround(n.pitch) == note.key;
        });
        ASSERT_NE(found, fep.notes.end()) << "no note of key " << int{note.key} << " at " << at << " s";
        EXPECT_EQ(found->isPercussion, note.channel == 9)
            << "the note of key " << int{note.key} << " at " << at << " s came in as "
            << (found->isPercussion ? "percussion" : "a pitched note");
        if (note.channel != 9) continue;
        const auto layer = std::find(fep.layerIds.begin(), fep.layerIds.end(), found->layerId);
        ASSERT_NE(layer, fep.layerIds.end()) << "a drum sits on a layer the Fep does not list";
        const std::string& name = fep.layerNames[static_cast<size_t>(layer - fep.layerIds.begin())];
        EXPECT_TRUE(name.find("Kick") != std::string::npos || name.find("Snare") != std::string::npos ||
                    name.find("Drum") != std::string::npos)
            << "the drum of key " << int{note.key} << " sits on the layer \"" << name << "\"";
    }
    // Two bars of 4/4 at 120 (2 s each), then two of 3/4 at 100 (1.8 s each).
    const float bars[] = {2.0f, 4.0f, 5.8f, 7.6f};
    ASSERT_GE(fep.barLineSeconds.size(), 4u) << "the Fep has fewer bars than the file";
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(fep.barLineSeconds[i], bars[i], 0.01) << "bar " << i + 1 << " does not end where the file's does";
    }
}

TEST(OpenRoad, AShortVideoIsFeppedFromItsSound) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed, so no video file can be made for this road";
    }
    const fs::path folder = FreshTestFolder("road_open_video_files");
    const fs::path video = folder / "tone.mp4";
    const std::string make = "ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i "
                             "sine=frequency=440:sample_rate=44100 -t 3 -c:v mpeg4 -c:a aac -shortest '" +
                             video.string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << "ffmpeg could not make the video";

    KorvoSession korvo("road_open_video", {video.string()});
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    ASSERT_TRUE(ConfirmFepOptions(korvo)) << "the Fep options did not come for the video: " << korvo.Errors();
    // The video plays in a window of its own, named after the file, over the notes.
    EXPECT_NE(korvo.WaitForWindow(video.filename().string(), 60.0), 0u) << "the video's window did not appear";
    // A Fep made from a decoded source keeps the source's whole name: "tone.mp4.fep".
    const fs::path fepFile = korvo.Documents() / "Korvo/Feps" / (video.filename().string() + ".fep");
    ASSERT_TRUE(WaitUntil(120.0, [&] { return !ReadSavedProject(fepFile).notes.empty(); }))
        << "no Fep with notes was made of the video's sound";
    ASSERT_TRUE(korvo.WaitWhileFepping()) << "the Fepper did not finish";
    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();

    const SavedProject fep = ReadSavedProject(fepFile);
    ASSERT_TRUE(fep.isRead) << "the video's Fep cannot be read back";
    const bool toneFound = std::any_of(fep.notes.begin(), fep.notes.end(), [](const SavedNote& note) {
        return std::fabs(note.pitch - 69.0f) < 0.6f && note.endSeconds - note.startSeconds > 1.5f;
    });
    EXPECT_TRUE(toneFound) << "the 440 Hz tone of the video's sound is not a long A4 in the Fep";
}

TEST(OpenRoad, DamagedFilesAreToldAndACutFileIsReadAsFarAsItGoes) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;
    const fs::path folder = FreshTestFolder("road_open_damaged_files");
    // The queue works its files off in path order and stops its look at them at the first good one, so
    // the damaged files are named to come first.
    WriteBytes(folder / "1_text.wav", "These are notes for the band, not a recording.\n");
    WriteBytes(folder / "2_empty.wav", "");
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random() & 0xFF);
    WriteBytes(folder / "3_noise.wav", noise);
    // The mix cut at 60% of its bytes: its header still claims the whole length.
    const std::string whole = ReadBytes(mix.wave);
    const fs::path cut = folder / "4_cut.wav";
    WriteBytes(cut, whole.substr(0, whole.size() * 6 / 10));

    KorvoSession korvo("road_open_damaged", {(folder / "1_text.wav").string(), (folder / "2_empty.wav").string(),
                                             (folder / "3_noise.wav").string(), cut.string()});
    ASSERT_TRUE(korvo.WaitForMainWindow()) << "the main window did not appear: " << korvo.Errors();
    for (const char* about : {"the text file", "the empty file", "the random bytes", "the cut file"}) {
        EXPECT_EQ(AnswerMessage(korvo, about), "");
        ASSERT_TRUE(korvo.IsRunning()) << "the program ended after " << about << ": " << korvo.Errors();
    }
    ASSERT_TRUE(ConfirmFepOptions(korvo)) << "the Fep options did not come for the cut file: " << korvo.Errors();
    ASSERT_TRUE(WaitForNotesShown(korvo)) << "the cut file's notes were never shown: " << korvo.Errors();
    ASSERT_TRUE(korvo.WaitWhileFepping()) << "the Fepper did not finish";
    const fs::path fepFile = FepFileFor(korvo, cut);
    EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
    EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();

    // The Fep holds the part that is there: the notes of its first 60%, none past it.
    const SavedProject fep = ReadSavedProject(fepFile);
    ASSERT_TRUE(fep.isRead) << "the cut file's Fep cannot be read back";
    const double present = mix.seconds * 0.6;
    ASSERT_FALSE(fep.notes.empty()) << "the cut file's Fep holds no notes";
    float last = 0.0f;
    for (const SavedNote& note : fep.notes) last = std::max(last, note.startSeconds);
    EXPECT_GT(last, present - 1.5) << "the notes stop well before the cut";
    EXPECT_LT(last, present + 0.1) << "a note starts after the end of what the file holds";
}

}  // namespace
