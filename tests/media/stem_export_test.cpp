// Stem export: the five passes over a track's layers (which layers sound in each pass, the order of
// the passes and of the hand-over's arguments, the names and colour texts, the layers' mute and solo
// put back), a failing pass, conversions refused or without a file, the separated stems with their
// summed mix, and the AAC files themselves as ffprobe and volumedetect see them. The renderer and the
// scripting side's container are replaced by fixtures: the renderer writes a tone whose level counts
// the layers that sound, the container keeps copies of the AAC files it is handed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "document/tracks/layer_record.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_table.h"
#include "media/media_export_hooks.h"
#include "media/media_probe.h"
#include "media/media_test_files.h"
#include "script_api/stem_export.h"
#include "media/wave_samples.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/system_string.h"
#include "support/shown_messages.h"

namespace {

constexpr uint32_t kRate = 44100;
// Half a second at kRate, which is the duration the probe of the full mix expects.
constexpr uint32_t kFrames = 22050;

// A layer as a test row describes it. AddTrack turns muted and solo into flag bits, and stem is
// the class number, which is also the index into the track's stems table.
struct StemLayer {
    uint16_t id;
    uint16_t stem;
    bool muted;
    bool solo;
};

// What the fixture renderer and container saw.
struct StemRecord {
    // The number of entries also serves as the count of renders so far.
    std::vector<std::set<uint16_t>> sounding;  // per render, the ids of the layers that sounded
    std::vector<std::string> renderedPaths;
    // A render that fails still adds an empty set to sounding, so the count of passes includes it.
    int32_t failOnRender = -1;                 // the render (0-based) that fails; -1 none
    int32_t saveCalls = 0;
    std::vector<std::string> media;            // the hand-over's arguments
    std::vector<std::string> names;
    std::vector<std::string> colours;
    std::string output;
    bool makeOutput = true;                    // the container writes the stem file
    // The export removes its AAC files after the hand-over, so the container copies them while
    // they exist and the probes read the copies.
    std::vector<std::string> keptCopies;       // copies of the five AAC files
};
// The fixtures are plain functions that get no context argument, so they share this record. SetUp
// clears it, and a test that runs several exports clears it again.
StemRecord record;

// 16-bit stereo samples of a 440 Hz tone at level (0 = silence).
std::vector<uint8_t> ToneBytes(double level, uint32_t frames) {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < frames; ++i) {
        const double phase = 2.0 * M_PI * 440.0 * i / kRate;
        // The level must not exceed 1: there the peak is 32767, the largest value that fits. A
        // level of 0.1 peaks at about 3277.
        const int16_t value = static_cast<int16_t>(std::lround(level * 32767.0 * std::sin(phase)));
        // Both channels get the same value, so a frame is two equal samples, 4 bytes in all.
        for (int channel = 0; channel < 2; ++channel) AppendU16(&bytes, static_cast<uint16_t>(value));
    }
    return bytes;
}

// Matches ToneBytes: two channels of 2 bytes give a block of 4, and 44100 * 4 gives 176400 bytes
// per second.
WaveFormat StereoFormat() {
    WaveFormat format{};
    format.formatTag = kWaveFormatPcm;
    format.channels = 2;
    format.sampleRate = kRate;
    format.blockAlign = 4;
    format.avgBytesPerSecond = kRate * 4;
    format.bitsPerSample = 16;
    return format;
}

// The renderer's audibility: with a layer solo only the solo ones sound, else every one not muted.
int32_t FixtureRender(const char16_t* dest, uint32_t, uint16_t, uint16_t, int32_t track, const NoteSet*) {
    // Each call adds exactly one set, so the number of sets before it is its 0-based number.
    const int32_t call = static_cast<int32_t>(record.sounding.size());
    record.renderedPaths.push_back(WideToUtf8(dest));
    if (call == record.failOnRender) {
        // The empty set keeps the numbering right, and the 0 returned is what tells the export
        // that the pass failed.
        record.sounding.emplace_back();
        return 0;
    }
    const DLTrack& t = DLTracks[track];
    // All layers are looked at for a solo before any is judged, since a single solo changes the
    // rule for the others.
    bool anySolo = false;
    for (uint16_t i = 0; i < t.layerCount; ++i) anySolo = anySolo || (t.tables->layers[i].flags & kLayerSolo) != 0;
    std::set<uint16_t> sounding;
    for (uint16_t i = 0; i < t.layerCount; ++i) {
        const uint32_t flags = t.tables->layers[i].flags;
        // When a solo exists the mute flag is not looked at, so a layer that is both muted and
        // solo sounds.
        if (anySolo ? (flags & kLayerSolo) != 0 : (flags & kLayerHidden) == 0) sounding.insert(t.tables->layers[i].id);
    }
    record.sounding.push_back(sounding);
    // Each sounding layer adds 0.1 to the level, so three give 0.3 and none gives silence. More
    // than ten would exceed full scale.
    const std::vector<uint8_t> bytes = ToneBytes(0.1 * static_cast<double>(sounding.size()), kFrames);
    const WaveFormat format = StereoFormat();
    // Samples are counted over both channels: 22050 frames give 44100 samples of 2 bytes.
    const uint32_t count = static_cast<uint32_t>(bytes.size() / 2);
    return WaveWriteSamples(bytes.data(), count, nullptr, dest, &format).empty() ? 0 : 1;
}

// Stands in for the container writer. The media list has one entry more than the names and
// colours, because the full mix comes first and has neither.
void FixtureSaveStems(const char16_t* const media[5], const char16_t* const names[4], const char16_t* const colours[4],
                      const char16_t* output) {
    ++record.saveCalls;
    for (int i = 0; i < 5; ++i) {
        record.media.push_back(WideToUtf8(media[i]));
        const std::string copy = MediaTestPath("kept" + std::to_string(i) + ".m4a");
        WriteWholeFile(copy, ReadWholeFile(record.media.back()));
        record.keptCopies.push_back(copy);
    }
    for (int i = 0; i < 4; ++i) {
        record.names.push_back(WideToUtf8(names[i]));
        record.colours.push_back(WideToUtf8(colours[i]));
    }
    record.output = WideToUtf8(output);
    // Three fixed bytes stand for the stem file. With makeOutput off nothing is written, although
    // the call itself is still counted.
    if (record.makeOutput) WriteWholeFile(record.output, {1, 2, 3});
}

std::string StemFolderFile(const std::string& name) { return SharedFolderFile("FepWaves/__stemfiles__/" + name); }

// Each test starts with no tracks, no current track, an empty record and the two fixtures in place
// of the renderer and the container. TearDown undoes this, because the hooks and the track table
// are global.
class StemExport : public testing::Test {
protected:
    void SetUp() override {
        PrepareMediaFolders();
        ClearShownMessages();
        record = StemRecord{};
        // Setting the hooks returns those that were in force. Empty hooks go in briefly to fetch
        // the present ones, then two of them are replaced and the rest stay as they were.
        MediaExportHooks hooks = SetMediaExportHooks({});
        previous_ = hooks;
        hooks.renderToWave = FixtureRender;
        hooks.saveStems = FixtureSaveStems;
        SetMediaExportHooks(hooks);
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        SomeLayerSolo = false;
    }
    void TearDown() override {
        SetMediaExportHooks(previous_);
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        SomeLayerSolo = false;
    }

    // The current track in slot 0 with the layers and the four stems named "Kit", "Low", "Keys", "Voice".
    static void AddTrack(const std::vector<StemLayer>& layers) {
        // A fatal assertion here ends AddTrack and not the calling test, which goes on to its next
        // line.
        ASSERT_EQ(DLAddTrack(0, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                             kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), 0)
            << "the fixture track could not be added";
        DLTrack& track = DLTracks[0];
        DLTrackTables* tables = DLTrackTablesOf(&track);
        ASSERT_NE(tables, nullptr);
        track.barCount = 1;
        tables->barLineTimes[0] = 0.5f;
        track.layerCount = static_cast<uint16_t>(layers.size());
        for (size_t i = 0; i < layers.size(); ++i) {
            DLLayer& layer = tables->layers[i];
            layer = DLLayer{};
            layer.id = layers[i].id;
            layer.stem = layers[i].stem;
            layer.flags = 0x1000 | (layers[i].muted ? kLayerHidden : 0u) | (layers[i].solo ? kLayerSolo : 0u);
        }
        // Indexed by stem class: 0 vocals, 1 bass, 2 other, 3 drums. The passes run drums, bass,
        // other, vocals, so the handed-over names come out as Kit, Low, Keys, Voice.
        const char16_t* names[4] = {u"Voice", u"Low", u"Keys", u"Kit"};
        const RGBColor colours[4] = {MakeRGBColor(255, 0, 0), MakeRGBColor(0, 128, 255), MakeRGBColor(1, 2, 3),
                                     MakeRGBColor(16, 32, 254)};
        for (int i = 0; i < 4; ++i) {
            // The copy below writes no terminating zero, so the field is cleared first to end the
            // name.
            std::memset(tables->stems[i].name, 0, sizeof tables->stems[i].name);
            std::u16string name = names[i];
            name.copy(tables->stems[i].name, name.size());
            tables->stems[i].colour = colours[i];
        }
        DLCurrentTrack = 0;
    }

    // Takes the whole flag words in layer order, so comparing two snapshots also shows a change to
    // a bit other than mute or solo.
    static std::vector<uint32_t> LayerFlags() {
        std::vector<uint32_t> flags;
        for (uint16_t i = 0; i < DLTracks[0].layerCount; ++i) flags.push_back(DLTracks[0].tables->layers[i].flags);
        return flags;
    }

    MediaExportHooks previous_{};
};

// Fetches the text for a message key, so a test can compare what was shown without spelling out
// the wording.
std::u16string StemKeyText(const char* key) {
    char16_t text[512];
    LoadString(0, key, text, 512);
    return text;
}

}  // namespace

// The export changes the layers' flags to pick out one stem for each pass, and the fixture
// renderer notes what would sound. Each row lists the five expected sets in pass order, the last
// being the full mix.
TEST_F(StemExport, EachPassSoundsItsLayersAndTheFlagsComeBack) {
    // Classes: 0 vocals, 1 bass, 2 other, 3 drums. Passes: drums, bass, other, vocals, full mix.
    struct Row {
        const char* name;
        std::vector<StemLayer> layers;
        std::vector<std::set<uint16_t>> sounding;
    };
    // The user's own mute and solo apply inside every pass. In the second row layer 31 is a drums
    // layer, yet the drums set is empty because the solo vocals rule it out.
    const Row kRows[] = {
        {"no drums layer: the drums stem is silence, not the mix",
         {{1, 0, false, false}, {7, 1, false, false}, {40, 2, false, false}},
         {{}, {7}, {40}, {1}, {1, 7, 40}}},
        {"two soloed vocal layers: only they sound, in the vocals stem and the mix",
         {{1, 0, false, true}, {2, 0, false, true}, {7, 1, false, false}, {31, 3, false, false}},
         {{}, {}, {}, {1, 2}, {1, 2}}},
        {"a muted bass without solo: absent from the bass stem and the mix",
         {{1, 0, false, false}, {7, 1, true, false}, {40, 2, false, false}, {31, 3, false, false}},
         {{31}, {}, {40}, {1}, {1, 31, 40}}},
        {"a muted layer that is also solo sounds, solo wins",
         {{1, 0, true, true}, {7, 1, false, false}},
         {{}, {}, {}, {1}, {1}}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // SetUp runs once for the whole test, so each row clears the record and the tracks itself.
        record = StemRecord{};
        DLRemoveAllTracks(1, 0);
        AddTrack(row.layers);
        const std::vector<uint32_t> before = LayerFlags();
        const std::string output = MediaTestPath("song.stem.mp4");
        // The track argument -1 takes the current track, which AddTrack set to slot 0.
        EXPECT_EQ(StemExportRender(ToUtf16(output).c_str(), kRate, 2, 16, -1, nullptr), 0);
        EXPECT_EQ(record.sounding, row.sounding) << "a stem held the wrong layers";
        EXPECT_EQ(LayerFlags(), before) << "mute and solo were not put back as they were";
        // AddTrack sets solo bits without touching this global, so false is the value the export
        // found and the one it must leave.
        EXPECT_FALSE(SomeLayerSolo) << "the current track's solo state was left changed";
        EXPECT_EQ(record.saveCalls, 1);
    }
}

// Layers of two classes are enough here: the bass and other stems are still made and handed over,
// as silence.
TEST_F(StemExport, HandsOverTheMixFirstThenTheStemsWithNamesAndColours) {
    AddTrack({{1, 0, false, false}, {31, 3, false, false}});
    const std::string output = MediaTestPath("song.stem.mp4");
    WriteWholeFile(output, {9, 9, 9, 9, 9});  // an old stem file goes first
    ASSERT_EQ(StemExportRender(ToUtf16(output).c_str(), kRate, 2, 16, -1, nullptr), 0);

    // The files take their names from the stems. The order is the mix, then drums, bass, other and
    // vocals, which differs from the render order, where the mix is last.
    const std::vector<std::string> media = {StemFolderFile("__fullmix__.m4a"), StemFolderFile("Kit.m4a"),
                                            StemFolderFile("Low.m4a"), StemFolderFile("Keys.m4a"),
                                            StemFolderFile("Voice.m4a")};
    EXPECT_EQ(record.media, media);
    EXPECT_EQ(record.names, (std::vector<std::string>{"Kit", "Low", "Keys", "Voice"}));
    // Red, green and blue as two lower-case hex digits each: 16, 32, 254 becomes 10 20 fe.
    EXPECT_EQ(record.colours, (std::vector<std::string>{"#1020fe", "#0080ff", "#010203", "#ff0000"}));
    EXPECT_EQ(record.output, output);
    EXPECT_EQ(ReadWholeFile(output), (std::vector<uint8_t>{1, 2, 3})) << "the old stem file was not replaced";
    // Both the AAC files and the rendered waves must be gone after a successful export.
    for (const std::string& path : media) EXPECT_FALSE(FileIsThere(path)) << path << " was left behind";
    for (const std::string& path : record.renderedPaths) EXPECT_FALSE(FileIsThere(path)) << path << " was left behind";
    EXPECT_EQ(ShownMessageCount(), 0u);

    // The files handed over are AAC in an M4A container at the render's rate and channels; the silent
    // stem is silence and the voice stem carries the tone.
    const ProbedMedia mix = ProbeMedia(record.keptCopies[0]);
    EXPECT_NE(mix.formatName.find("m4a"), std::string::npos) << "the container is " << mix.formatName;
    const ProbedStream* sound = FirstProbedStream(mix, "audio");
    ASSERT_NE(sound, nullptr) << "the full mix holds no sound";
    EXPECT_EQ(sound->at("codec_name"), "aac");
    EXPECT_EQ(sound->at("sample_rate"), "44100");
    EXPECT_EQ(sound->at("channels"), "2");
    // AAC codes blocks of 1024 samples, about 23 ms at this rate, so the length can come out
    // slightly above half a second.
    EXPECT_NEAR(mix.duration, 0.5, 0.05);
    // The copies follow the media order: 0 mix, 1 drums, 2 bass, 3 other, 4 vocals.
    const DetectedVolume silent = DetectVolume(record.keptCopies[2]);  // the bass stem: no bass layer
    const DetectedVolume voice = DetectVolume(record.keptCopies[4]);
    EXPECT_LT(silent.max, -80.0) << "a stem without layers is not silence";
    // One layer gives level 0.1, and 20 * log10(0.1) is -20 dB. The margin of 1.5 dB allows for
    // the lossy coding.
    EXPECT_NEAR(voice.max, 20.0 * std::log10(0.1), 1.5) << "the voice stem lost its level";
}

// The track has one solo and one muted layer, so the flags that must come back differ from what a
// plain reset to zero would leave.
TEST_F(StemExport, AFailingThirdPassStopsWithTheSaveErrorAndRestoresTheLayers) {
    AddTrack({{1, 0, false, true}, {7, 1, true, false}, {31, 3, false, false}});
    const std::vector<uint32_t> before = LayerFlags();
    // Counted from 0, this is the third pass, the "other" stem. Drums and bass are already
    // converted by then.
    record.failOnRender = 2;
    const std::string output = MediaTestPath("song.stem.mp4");
    EXPECT_EQ(StemExportRender(ToUtf16(output).c_str(), kRate, 2, 16, -1, nullptr), -1);
    EXPECT_EQ(LastShownMessage(), StemKeyText("ER_DLODLSaveError"));
    EXPECT_EQ(record.saveCalls, 0) << "a failed export was handed over";
    // Two good renders and the failing one, which adds its empty set.
    EXPECT_EQ(record.sounding.size(), 3u) << "the passes went on after the failure";
    EXPECT_EQ(LayerFlags(), before);
    // A failed export keeps the AAC files of the passes already done, unlike a successful one,
    // which removes them.
    EXPECT_TRUE(FileIsThere(StemFolderFile("Kit.m4a"))) << "the drums file made before the failure is gone";
    EXPECT_TRUE(FileIsThere(StemFolderFile("Low.m4a"))) << "the bass file made before the failure is gone";
    EXPECT_FALSE(FileIsThere(output));
}

// The cases share one track, and their order matters: the checks for no renders and no messages
// hold because nothing has been exported before them.
TEST_F(StemExport, RefusesWhatCannotBeExported) {
    AddTrack({{1, 0, false, false}});
    const std::string output = MediaTestPath("song.stem.mp4");
    // A track not in use: nothing at all.
    EXPECT_EQ(StemExportRender(ToUtf16(output).c_str(), kRate, 2, 16, 5, nullptr), -1);
    EXPECT_TRUE(record.renderedPaths.empty());
    EXPECT_EQ(ShownMessageCount(), 0u);
    // A container that made no stem file: no success is reported.
    record.makeOutput = false;
    // The hand-over takes place, as the call count of 1 shows, so the result of -1 depends on the
    // missing stem file.
    EXPECT_EQ(StemExportRender(ToUtf16(output).c_str(), kRate, 2, 16, -1, nullptr), -1);
    EXPECT_EQ(record.saveCalls, 1);

    // Six channels, and a source without sound: no file, -1.
    const std::string wave = MediaTestPath("tone.wav");
    // A tenth of a second of stereo tone, used as the good source for the conversions below.
    const std::vector<uint8_t> bytes = ToneBytes(0.5, 4410);
    const WaveFormat format = StereoFormat();
    ASSERT_FALSE(WaveWriteSamples(bytes.data(), static_cast<uint32_t>(bytes.size() / 2), nullptr,
                                  ToUtf16(wave).c_str(), &format).empty());
    const std::string aac = MediaTestPath("tone.m4a");
    EXPECT_EQ(StemConvertToM4a(ToUtf16(wave).c_str(), ToUtf16(aac).c_str(), kRate, 6), -1);
    EXPECT_FALSE(FileIsThere(aac));
    const std::string notSound = MediaTestPath("not_sound.wav");
    // Four bytes that do not form a RIFF header, so there is no sound to convert.
    WriteWholeFile(notSound, {'j', 'u', 'n', 'k'});
    EXPECT_EQ(StemConvertToM4a(ToUtf16(notSound).c_str(), ToUtf16(aac).c_str(), kRate, 2), -1);
    EXPECT_FALSE(FileIsThere(aac));
    // The same wave and the same target path succeed with one channel, which shows that the six
    // channels caused the first refusal. A stereo source may thus be converted to mono.
    EXPECT_EQ(StemConvertToM4a(ToUtf16(wave).c_str(), ToUtf16(aac).c_str(), kRate, 1), 0);
    EXPECT_TRUE(FileIsThere(aac));
}

// This export starts from finished wave files and not from layers, so no track is added. The
// hand-over keeps the order of the given paths after the mix, and each stem's name is its file's
// title with a capital.
TEST_F(StemExport, SeparatedStemsAreClassedByTitleAndSummedIntoTheMix) {
    // The four stems as the separation writes them; "bass" is shorter and stays out of the mix.
    struct Stem {
        const char* title;
        double level;
        uint32_t frames;
    };
    // Bass has half the frames of the others. Were it summed in, the first half of the mix would
    // reach 1.4 of full scale and miss the expected 1.1.
    const Stem kStems[] = {{"vocals", 0.5, 4410}, {"drums", 0.4, 4410}, {"bass", 0.3, 2205}, {"other", 0.2, 4410}};
    // One block with four slots of kStemPathUnits each. It is filled with zeros because copy adds
    // no terminator, so a path has to be shorter than its slot.
    std::vector<char16_t> paths(4 * kStemPathUnits, u'\0');
    const WaveFormat format = StereoFormat();
    for (int i = 0; i < 4; ++i) {
        const std::string path = MediaTestPath(std::string(kStems[i].title) + ".wav");
        const std::vector<uint8_t> bytes = ToneBytes(kStems[i].level, kStems[i].frames);
        ASSERT_FALSE(WaveWriteSamples(bytes.data(), static_cast<uint32_t>(bytes.size() / 2), nullptr,
                                      ToUtf16(path).c_str(), &format).empty());
        const std::u16string wide = ToUtf16(path);
        wide.copy(paths.data() + i * kStemPathUnits, wide.size());
    }
    const std::string output = MediaTestPath("separated.stem.mp4");
    ASSERT_EQ(StemExportFromSeparation(ToUtf16(output).c_str(), paths.data()), 0);
    EXPECT_EQ(record.media,
              (std::vector<std::string>{StemFolderFile("__fullmix__.m4a"), StemFolderFile("Vocals.m4a"),
                                        StemFolderFile("Drums.m4a"), StemFolderFile("Bass.m4a"),
                                        StemFolderFile("Other.m4a")}));
    EXPECT_EQ(record.names, (std::vector<std::string>{"Vocals", "Drums", "Bass", "Other"}));
    ASSERT_EQ(record.colours.size(), 4u);
    // A "#" and six hex digits. The colours themselves are left open.
    for (const std::string& colour : record.colours) EXPECT_EQ(colour.size(), 7u);

    // The summed mix stays: vocals + drums + other (0.5 + 0.4 + 0.2 = 1.1 of full scale), clamped.
    std::vector<uint8_t> mixed;
    std::vector<uint8_t> mixFormat;
    uint32_t count = 0;
    ASSERT_TRUE(WaveReadSamples(nullptr, ToUtf16(StemFolderFile("__fullmix__.wav")).c_str(), &mixed, &count,
                                &mixFormat));
    // 4410 frames of two channels, the length shared by the three equal stems.
    EXPECT_EQ(count, 4410u * 2u);
    // The stems are the same tone in the same phase at different levels, so their sum is this
    // full-scale tone times 1.1.
    const std::vector<uint8_t> full = ToneBytes(1.0, 4410);
    bool clamped = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int16_t one = static_cast<int16_t>(full[2 * i] | (full[2 * i + 1] << 8));
        const int16_t sum = static_cast<int16_t>(mixed[2 * i] | (mixed[2 * i + 1] << 8));
        // At the peak 1.1 * 32767 is about 36044, which the clamp holds at 32767. Samples beyond
        // about 29788 either way reach it.
        const double expected = std::clamp(1.1 * one, -32768.0, 32767.0);
        // Each stem was rounded to whole values before the sum, so the mix may be a few units away
        // from the exact product.
        ASSERT_NEAR(sum, expected, 4.0) << "sample " << i << " of the mix is not the sum of the equal stems";
        clamped = clamped || sum == 32767 || sum == -32768;
    }
    // Makes sure the tone was loud enough to test the clamp at all.
    EXPECT_TRUE(clamped) << "the sum never reached the clamp";
}
