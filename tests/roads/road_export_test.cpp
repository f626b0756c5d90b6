// Road 5: exporting the Fep from the export panel. The mix's Fep opened from the command line is exported as
// WAVE, MP3, FLAC, Ogg and MIDI through File > Export..., each type chosen in the panel's "Files of
// type" menu and the file name typed without an extension. Each audio file, read back with the
// program's own readers and decoded by ffmpeg where it is installed, must last as long as the Fep and
// carry its sound at the WAVE export's level; the MP3 must start where the WAVE starts (its encoder
// delay and padding trimmed by the decoder). The MIDI file's notes must be the Fep's. With the mouse,
// the "Files of type" list clicked open and left with Escape or a click beside it leaves the panel
// working and no picture of the list on the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/flac_decode.h"
#include "app/mp3_decode.h"
#include "media/ogg_decode.h"
#include "media/wave_samples.h"
#include "notation/midi_file_reading.h"
#include "platform/system_string.h"
#include "roads/road_export_panel.h"
#include "roads/road_fep_steps.h"
#include "roads/road_fepped_mix.h"
#include "roads/road_fixture_mix.h"
#include "roads/road_korvo.h"
#include "roads/road_saved_project.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// A sample quieter than this (about -60 dB of full scale) counts as silence.
constexpr int kSilence = 32;

// What a decoded file holds: its length, where its sound starts and how loud it is.
struct Sound {
    bool isRead = false;
    double seconds = 0.0;
    double firstSoundSeconds = -1.0;  // the first sample louder than silence; -1 when all is silent
    double rmsDb = -200.0;            // over the whole file, dB of full scale
};

// The measures of interleaved 16-bit samples.
Sound Measure(const int16_t* samples, size_t count, uint32_t rate, uint16_t channels) {
    Sound sound;
    if (rate == 0 || channels == 0) return sound;
    sound.isRead = true;
    const size_t frames = count / channels;
    sound.seconds = static_cast<double>(frames) / rate;
    double sum = 0.0;
    for (size_t i = 0; i < frames * channels; ++i) {
        if (sound.firstSoundSeconds < 0.0 && std::abs(static_cast<int>(samples[i])) > kSilence) {
            sound.firstSoundSeconds = static_cast<double>(i / channels) / rate;
        }
        const double s = samples[i] / 32768.0;
        sum += s * s;
    }
    if (frames > 0 && sum > 0.0) sound.rmsDb = 10.0 * std::log10(sum / static_cast<double>(frames * channels));
    return sound;
}

// A 16-bit wave file read with the program's wave reader.
Sound ReadWithOurReader(const fs::path& wave) {
    std::vector<uint8_t> samples;
    std::vector<uint8_t> formatBytes;
    uint32_t count = 0;
    const std::u16string path = Utf8ToWide(wave.string());
    if (!WaveReadSamples(nullptr, path.c_str(), &samples, &count, &formatBytes)) return {};
    WaveFormat format{};
    std::memcpy(&format, formatBytes.data(), std::min(formatBytes.size(), sizeof(format)));
    if (format.bitsPerSample != 16) return {};
    return Measure(reinterpret_cast<const int16_t*>(samples.data()), count, format.sampleRate, format.channels);
}

// An exported audio file decoded with the program's own decoder of its type.
Sound DecodeWithOurDecoders(const fs::path& file) {
    const std::string extension = file.extension().string();
    if (extension == ".wav") return ReadWithOurReader(file);
    const fs::path decoded = fs::path(file).replace_extension(extension + ".decoded.wav");
    const std::u16string source = Utf8ToWide(file.string());
    const std::u16string output = Utf8ToWide(decoded.string());
    int32_t result = -1;
    if (extension == ".mp3") result = Mp3DecodeToWave(source.c_str(), output.c_str(), 0, -1.0f, -1.0f);
    if (extension == ".flac") result = FlacDecodeToWave(source.c_str(), 0, output.c_str(), 0);
    if (extension == ".ogg") result = OggDecodeToWave(source.c_str(), output.c_str(), 0);
    return result == 0 ? ReadWithOurReader(decoded) : Sound{};
}

// What an outside program prints.
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, read);
    pclose(pipe);
    return text;
}

bool HasFfmpeg() { return Output("command -v ffmpeg && command -v ffprobe").find("ffprobe") != std::string::npos; }

// ffprobe's name for the first audio stream's codec ("pcm_s16le", "mp3", "flac", "vorbis").
std::string FfprobeCodec(const fs::path& file) {
    std::string codec = Output("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 '" +
                               file.string() + "'");
    while (!codec.empty() && std::isspace(static_cast<unsigned char>(codec.back()))) codec.pop_back();
    return codec;
}

// The file decoded by ffmpeg to 16-bit mono at 44.1 kHz (ffmpeg trims an MP3's encoder delay and
// padding by its LAME tag, as players do).
Sound DecodeWithFfmpeg(const fs::path& file) {
    const std::string raw = Output("ffmpeg -v error -i '" + file.string() + "' -f s16le -ac 1 -ar 44100 -");
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return Measure(samples.data(), samples.size(), 44100, 1);
}

// A note of a MIDI file, read with the program's MIDI reader.
struct HeardNote {
    uint8_t channel;
    uint8_t key;
    float seconds;
};

std::vector<HeardNote> ReadMidiNotes(const fs::path& file, bool* isRead) {
    std::vector<HeardNote> notes;
    *isRead = false;
    FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) return notes;
    MidiFileSummary summary;
    if (ReadMidiFileSummary(stream, &summary) == nullptr) {
        const auto collect = [](const MidiImportEvent& event, void* context) {
            if (event.kind == MidiImportEventKind::NoteOn && event.value > 0) {
                static_cast<std::vector<HeardNote>*>(context)->push_back({event.channel, event.key, event.seconds});
            }
        };
        *isRead = PlayMidiFileEvents(stream, summary, 1.0e6f, collect, &notes) == nullptr;
    }
    std::fclose(stream);
    return notes;
}

struct ExportRow {
    ExportType type;
    const char* name;
    const char* extension;
    const char* ffprobeCodec;
};
const ExportRow kExports[] = {{ExportType::Wave, "WAVE", ".wav", "pcm_s16le"},
                              {ExportType::Mp3, "MP3", ".mp3", "mp3"},
                              {ExportType::Flac, "FLAC", ".flac", "flac"},
                              {ExportType::Ogg, "Ogg", ".ogg", "vorbis"},
                              {ExportType::Midi, "MIDI", ".mid", nullptr}};

TEST(ExportRoad, EveryTypeOfTheExportPanelHoldsTheFep) {
    std::string why;
    if (!RoadDisplayReady(&why)) GTEST_SKIP() << why;
    const FixtureMix& mix = RoadFixtureMix(&why);
    ASSERT_FALSE(mix.wave.empty()) << why;
    const fs::path folder = FreshTestFolder("road_export_files");

    fs::path fepFile;
    {
        const std::unique_ptr<KorvoSession> session = StartOnTheMixFepped("road_export", mix, &why);
        ASSERT_NE(session, nullptr) << why;
        KorvoSession& korvo = *session;
        for (const ExportRow& row : kExports) {
            ASSERT_TRUE(ExportThroughPanel(korvo, row.type, folder / "mix"))
                << "the export panel did not take the " << row.name << " export: " << korvo.Errors();
            // An export that fails says so in a box titled "Korvo" over the main window.
            const RoadWindow box = FindRoadWindow("Korvo", korvo.Pid());
            EXPECT_TRUE(box == 0 || box == korvo.MainWindow()) << "the " << row.name << " export showed a message";
        }
        // The "Files of type" list clicked open and left with Escape or with a click beside it: the
        // panel still takes a name typed into its clicked field and a click on Save, and the main window
        // under the list is drawn again once the list has gone.
        const struct {
            TypeListLeaving leaving;
            const char* file;
        } leavings[] = {{TypeListLeaving::Escape, "escape.wav"}, {TypeListLeaving::ClickOutside, "outside.wav"}};
        for (const auto& leaving : leavings) {
            bool repainted = false;
            ASSERT_TRUE(ExportLeavingTheTypeList(korvo, leaving.leaving, folder / leaving.file, &repainted))
                << "the export panel did not take a name and Save after its list was left: " << leaving.file;
            EXPECT_TRUE(repainted) << "the list's picture stayed on the main window after it closed: " << leaving.file;
            EXPECT_TRUE(WaitUntil(30.0, [&] { return DecodeWithOurDecoders(folder / leaving.file).rmsDb > -50.0; }))
                << "no WAVE with the Fep's sound was written: " << leaving.file;
        }
        fepFile = FepFileFor(korvo, mix.wave);
        EXPECT_TRUE(korvo.Close()) << "closing the main window did not end the program";
        EXPECT_EQ(korvo.ExitCode(), 0) << "the program did not end cleanly: " << korvo.Errors();
    }

    const SavedProject fep = ReadSavedProject(fepFile);
    ASSERT_TRUE(fep.isRead) << "the Fep's project file could not be read";
    ASSERT_FALSE(fep.barLineSeconds.empty()) << "the Fep has no bar lines, so no length";
    const double length = fep.barLineSeconds.back();

    const Sound wave = DecodeWithOurDecoders(folder / "mix.wav");
    ASSERT_TRUE(wave.isRead) << "the WAVE export cannot be read";
    ASSERT_GT(wave.rmsDb, -50.0) << "the WAVE export is silent";
    const bool ffmpeg = HasFfmpeg();
    const Sound waveByFfmpeg = ffmpeg ? DecodeWithFfmpeg(folder / "mix.wav") : Sound{};
    for (const ExportRow& row : kExports) {
        if (row.type == ExportType::Midi) continue;
        SCOPED_TRACE(row.name);
        const fs::path file = folder / (std::string("mix") + row.extension);
        ASSERT_TRUE(fs::exists(file)) << "the export wrote no file " << file.filename();
        const Sound ours = DecodeWithOurDecoders(file);
        ASSERT_TRUE(ours.isRead) << "the program's own decoder cannot read the export";
        EXPECT_NEAR(ours.seconds, length, 0.03) << "the export does not last as long as the Fep";
        EXPECT_NEAR(ours.rmsDb, wave.rmsDb, 3.0) << "the export is not at the level of the WAVE export";
        if (!ffmpeg) continue;
        EXPECT_EQ(FfprobeCodec(file), row.ffprobeCodec) << "ffprobe does not see the type chosen";
        const Sound outside = DecodeWithFfmpeg(file);
        EXPECT_NEAR(outside.seconds, length, 0.03) << "decoded by ffmpeg, the export does not last as long as the Fep";
        EXPECT_NEAR(outside.firstSoundSeconds, waveByFfmpeg.firstSoundSeconds, 0.005)
            << "decoded by ffmpeg, the export's sound does not start where the Fep's does";
    }
    if (!ffmpeg) std::printf("ffmpeg is not installed: the exports were read with the program's readers only\n");

    // The MIDI file holds the Fep's pitched notes, each at its time on its rounded pitch, and as drums on
    // channel 10 only percussion notes of the Fep (those on a drum layer; others have no drum key).
    bool midiIsRead = false;
    const std::vector<HeardNote> midi = ReadMidiNotes(folder / "mix.mid", &midiIsRead);
    ASSERT_TRUE(midiIsRead) << "the MIDI export cannot be read";
    const auto near = [](const HeardNote& heard, const SavedNote& note) {
        return std::fabs(heard.seconds - note.startSeconds) < 0.02f;
    };
    size_t pitched = 0;
    int unmatched = 0;
    for (const SavedNote& note : fep.notes) {
        if (note.isPercussion) continue;
        ++pitched;
        const auto key = static_cast<int>(std::lround(note.pitch));
        unmatched += std::none_of(midi.begin(), midi.end(), [&](const HeardNote& heard) {
            return heard.channel != 9 && heard.key == key && near(heard, note);
        });
    }
    ASSERT_GT(pitched, 0u) << "the Fep holds no pitched notes to export";
    EXPECT_EQ(unmatched, 0) << "pitched notes of the Fep are missing from the MIDI export at their time and pitch";
    for (const HeardNote& heard : midi) {
        const bool fromFep = std::any_of(fep.notes.begin(), fep.notes.end(), [&](const SavedNote& note) {
            return near(heard, note) && (heard.channel == 9 ? note.isPercussion : !note.isPercussion);
        });
        EXPECT_TRUE(fromFep) << "the MIDI export holds a note at " << heard.seconds << " s (key " << int{heard.key}
                             << ", channel " << heard.channel + 1 << ") that the Fep does not";
    }
    EXPECT_EQ(std::count_if(midi.begin(), midi.end(), [](const HeardNote& heard) { return heard.channel != 9; }),
              static_cast<long>(pitched))
        << "the MIDI export does not hold as many pitched notes as the Fep";
}

}  // namespace
