// Exporting a Fep from a script: where the file goes (name parts, foreign and case-different
// extensions, a dropped folder), the refused rates, channels and options, an existing target, a FepCut
// as a project file, and one file per layer with the layers' mute bits left as they were. The writers
// run for real and their files are read back.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/tracks/layer_record.h"
#include "document/tracks/track_table.h"
#include "fep_list_fixture.h"
#include "platform/system_string.h"
#include "storage/fep_list.h"

namespace {

namespace fs = std::filesystem;

// Adds helpers that run an export and look into the files written next to the fixture's document.
class FepExport : public FepListScriptFixture {
protected:
    void SetUp() override {
        FepListScriptFixture::SetUp();
        // The base SetUp must run first, since it stores the document's path in entry 0. Relative
        // export names are expected to land in this folder.
        folder_ = fs::path(WideToUtf8(FepListEntries[0].documentPath)).parent_path();
    }
    // The first four bytes of the file in the document's folder ("" when it does not exist).
    std::string MagicOf(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::string magic(4, '\0');
        // A file shorter than four bytes fails the read too and gives the same empty result as a
        // missing one.
        if (!in.read(magic.data(), 4)) return "";
        return magic;
    }
    // The sample rate of the first MPEG-1 frame of an MP3 file in the document's folder (0 when none).
    int Mp3SampleRate(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t at = 0;
        if (bytes.size() > 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
            // An ID3v2 tag has a ten-byte header whose last four bytes hold the size with seven
            // bits each. Sizes bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the search starts at
            // 267. Skipping the tag keeps its contents from being taken for a frame.
            at = 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f));
        }
        for (; at + 3 < bytes.size(); ++at) {
            // Eleven set bits mark a frame and the next two, also set, mean MPEG-1: a second byte
            // of 0xfb passes, while the 0xf3 of an MPEG-2 frame does not. The rates below hold for
            // MPEG-1 only.
            if (bytes[at] == 0xff && (bytes[at + 1] & 0xf8) == 0xf8) {
                static const int rates[] = {44100, 48000, 32000, 0};
                // Bits 2 and 3 of the third byte choose the rate: 0x90 gives index 0 and 44100,
                // 0x94 gives index 1 and 48000. Index 3 is reserved and yields 0.
                return rates[(bytes[at + 2] >> 2) & 3];
            }
        }
        return 0;
    }
    // The outcome of export(arguments) inside a script call: its result, or "<type>: <text>".
    std::string Export(const std::string& arguments) {
        const auto raised = RaisedInScriptCall("result = fep.export(" + arguments + ")");
        // The result global is read only after a call that raised nothing; after an error it could
        // still hold the value of an earlier export.
        return raised.first.empty() ? Repr("result") : raised.first + ": " + raised.second;
    }
    fs::path folder_;
};

TEST_F(FepExport, TargetsAndRefusals) {
    // An empty magic with a name in written means that no such file may be there, which is how
    // refused exports are checked. An empty written skips the file check.
    struct Case {
        std::string arguments;
        std::string outcome;
        std::string written;  // file expected in the document's folder, "" for none
        std::string magic;
    };
    // The order matters, as files stay between rows: 'take.abc' succeeds in the first row and
    // returns 1 when repeated, because take.abc.wav exists by then. The rates 5999 and 192001 lie
    // just outside the limits and 6000 just on one. Options 3 joins both separate flags, and 4 is
    // neither of them. The row with options=1 and no type is refused like type 600, so the default
    // type is one that cannot be split.
    const std::vector<Case> cases = {
        {"'take.abc', 100", "0", "take.abc.wav", "RIFF"},
        {"'mix.WAV', 100", "0", "mix.WAV", "RIFF"},
        {"'mix.WAV', 200", "0", "mix.WAV.flac", "fLaC"},
        {"'sub/mix', 100", "0", "mix.wav", "RIFF"},
        {"'song', 300, 22050, 1", "0", "song.ogg", "OggS"},
        {"'loud', 400, 44101", "0", "loud.mp3", "ID3\x03"},
        {"'soft', 400, 44100", "0", "soft.mp3", "ID3\x03"},
        {"'take.abc', 100", "1", "", ""},
        {"", "1", "", ""},
        {"'low', 100, 5999", "RuntimeError: 'sample_rate' must be a value between 6000 and 192000", "low.wav", ""},
        {"'high', 100, 192001", "RuntimeError: 'sample_rate' must be a value between 6000 and 192000", "high.wav",
         ""},
        {"'edge', 100, 6000", "0", "edge.wav", "RIFF"},
        {"'mono', 100, channels=3", "RuntimeError: 'channels' currently must be either 1 (for mono) or 2 (for stereo)",
         "mono.wav", ""},
        {"'parts', 100, options=3",
         "RuntimeError: 'options' must be unspecified, or ONE of EXPORT_OPTION_SEPARATE_LAYERS or "
         "EXPORT_OPTION_SEPARATE_STEMS",
         "parts", ""},
        {"'parts', 100, options=4",
         "RuntimeError: 'options' currently must be unspecified, EXPORT_OPTION_SEPARATE_LAYERS or "
         "EXPORT_OPTION_SEPARATE_STEMS",
         "parts", ""},
        {"'parts', 600, options=1",
         "RuntimeError: 'options' cannot be set to EXPORT_OPTION_SEPARATE_LAYERS or EXPORT_OPTION_SEPARATE_STEMS for "
         "STEM, FEP, MP4 or MOV file types",
         "parts", ""},
        {"'parts', options=1",
         "RuntimeError: 'options' cannot be set to EXPORT_OPTION_SEPARATE_LAYERS or EXPORT_OPTION_SEPARATE_STEMS for "
         "STEM, FEP, MP4 or MOV file types",
         "parts", ""},
        {"'odd', 999", "RuntimeError: 'type' must be one of FEP, WAV16, WAV24, WAV32, FLAC16, FLAC32, OGG32, MP3, "
                       "STEM, MIDI, MIDINOTES, MOV, MP4 or M4V",
         "odd", ""},
        {"'clip', 702", "RuntimeError: The supplied 'type' is a video format but no video is available for this fep",
         "clip", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Export(c.arguments), c.outcome) << "export(" << c.arguments << ")";
        if (c.written.empty()) continue;
        EXPECT_EQ(MagicOf(c.written), c.magic) << "export(" << c.arguments << ") wrote the wrong file";
    }
    EXPECT_FALSE(fs::exists(folder_ / "sub")) << "a folder part of a relative file must be dropped";
    EXPECT_EQ(Mp3SampleRate("loud.mp3"), 48000) << "an MP3 asked for above 44100 Hz is written at 48000 Hz";
    EXPECT_EQ(Mp3SampleRate("soft.mp3"), 44100);
}

TEST_F(FepExport, AFepCutIsNoProjectFile) {
    RunInScriptCall("cut = fep.new_fepcut('Cut')\n");
    // The Export helper always exports fep, so the cut's call is written out here. The refusal
    // comes as the return value 4 and not as an exception.
    const auto raised = RaisedInScriptCall("result = cut.export('Cut copy')");
    EXPECT_EQ(raised.first, "");
    EXPECT_EQ(Repr("result"), "4");
    EXPECT_FALSE(fs::exists(folder_ / "Cut copy.fep")) << "nothing may be written for a FepCut as a project";
}

TEST_F(FepExport, OneFilePerSoundingLayer) {
    DLTrack& track = DLTracks[track_];
    DLTrackTables* tables = DLTrackTablesOf(&track);
    ASSERT_NE(tables, nullptr);
    // The third name holds path separators and dots. Each character of "/../" becomes an
    // underscore, so the file is expected as Song_Bass____Drums.wav.
    const std::vector<std::u16string> names = {u"Lead", u"Pad", u"Bass/../Drums"};
    for (uint32_t i = 0; i < names.size(); ++i) {
        // Each record is reset first, so that flags or a stem left in the table cannot change
        // which layers sound.
        tables->layers[i] = DLLayer{};
        tables->layers[i].id = static_cast<uint16_t>(i + 1);
        WideCopy(tables->layers[i].name, kLayerNameUnits, names[i].c_str());
    }
    // This flag is what mutes Pad for the export, so two files are expected from three layers.
    tables->layers[1].flags = kLayerHidden;
    track.layerCount = 3;
    EXPECT_EQ(Export("'Song', 100, options=1"), "0");
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(folder_ / "Song")) files.push_back(item.path().filename());
    // A directory iterator gives its entries in no set order, so they are sorted before the
    // comparison.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Song_Bass____Drums.wav", "Song_Lead.wav"}))
        << "the muted layer must be left out and the names kept inside the folder";
    // Flags are compared whole, so a mute or solo bit left behind by the export on either layer
    // would show.
    EXPECT_EQ(tables->layers[1].flags, kLayerHidden) << "the second layer must stay muted and nothing else";
    EXPECT_EQ(tables->layers[0].flags, 0u) << "the first layer must be neither muted nor solo afterwards";
    EXPECT_EQ(Export("'Song', 100, options=1"), "1") << "an existing parts folder must not be written again";
}

TEST_F(FepExport, StemNamesFromTheDocumentStayInsideThePartsFolder) {
    DLTrack& track = DLTracks[track_];
    DLTrackTables* tables = DLTrackTablesOf(&track);
    ASSERT_NE(tables, nullptr);
    // In the file name "../x" becomes "___x", which after the prefix "Stems_" gives Stems____x.wav
    // with four underscores.
    WideCopy(tables->stems[0].name, kTrackNameUnits, u"../x");
    WideCopy(tables->stems[1].name, kTrackNameUnits, u"Bass");
    for (uint32_t i = 0; i < 2; ++i) {
        tables->layers[i] = DLLayer{};
        tables->layers[i].id = static_cast<uint16_t>(i + 1);
        // Each of the two stems gets one layer of its own, since a stem is expected to give a file
        // only when a layer of it sounds.
        tables->layers[i].stem = static_cast<uint16_t>(i);
    }
    track.layerCount = 2;
    EXPECT_EQ(Export("'Stems', 100, options=2"), "0");
    std::vector<std::string> files;
    for (const auto& item : fs::directory_iterator(folder_ / "Stems")) files.push_back(item.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Stems_Bass.wav", "Stems____x.wav"}))
        << "one file per stem with a sounding layer, each named inside the parts folder";
    // This is where "../x" would lead if it were followed from inside the Stems folder.
    EXPECT_FALSE(fs::exists(folder_ / "x.wav")) << "a stem name must not lead out of the parts folder";
}

}  // namespace
