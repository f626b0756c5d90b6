// The track-facing exports: the section export of the current track's temporary wave (data sizes of
// one second of a 48 kHz mono and stereo track, a scrambled wave made plain, tracks without audio),
// and the MP3, FLAC and Ogg exports of a track through the render file (output rates, channels, rate
// and length, ranges, the empty FLAC, the silent bad track, the save error, the old file kept, the
// render-file lock let go, the progress text). The tracks hold no notes, so every render is silence.
#include <gtest/gtest.h>

#include <FLAC/metadata.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/shown_messages.h"
#include "document/notes/note_set.h"
#include "document/tracks/stereo_tracks_setting.h"
#include "document/tracks/track_table.h"
#include "media/codec_fixtures.h"
#include "media/export_render.h"
#include "media/flac_export.h"
#include "media/media_test_files.h"
#include "app/mp3_decode.h"
#include "media/mp3_export.h"
#include "media/ogg_decode.h"
#include "media/ogg_export.h"
#include "document/wave/wave_header_guard.h"
#include "media/wave_section_export.h"
#include "platform/message_text.h"
#include "platform/mutex.h"
#include "platform/wide_string.h"
#include "render/render_file.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"

namespace {

// Loads the message text stored under key, so a test compares a shown message with the string
// table's own wording and not with a copy typed in here.
std::u16string FrontEndKeyText(const char* key) {
    char16_t text[512];
    LoadString(0, key, text, 512);
    return text;
}

// Each byte comes from its index, so samples copied from the wrong offset do not match. The
// product alone repeats after 256 bytes; the XOR with i >> 9 changes every 512, so byte 0 is 0
// while byte 512 is 1. The whole pattern repeats after 131072 bytes, and the section starts
// checked below, 96000 and 192000, are not multiples of that.
std::vector<uint8_t> Pattern(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    return bytes;
}

// Casts each UTF-16 unit to one char, which is right for ASCII paths; a unit above 127 would not
// become UTF-8.
std::string Narrow(const std::u16string& path) {
    std::string text;
    for (char16_t unit : path) text.push_back(static_cast<char>(unit));
    return text;
}

// True when a thread other than this one can take the render-file lock at once.
bool RenderFileLockIsFree() {
    // Should the mutex let its owner take it again, a try from this thread would succeed even
    // while an export had kept the lock. A fresh thread owns nothing, so its try fails in that
    // case.
    bool free = false;
    std::thread other([&free] {
        // The zero timeout makes this a try that does not wait. A result of 0 means this thread
        // now owns the mutex, so it must release it itself before it ends.
        if (WaitForMutex(&RenderFileMutex, 0) == 0) {
            free = true;
            ReleaseMutex(&RenderFileMutex);
        }
    });
    // The thread writes to a local through a reference, so it must have finished before free is
    // read or goes out of scope.
    other.join();
    return free;
}

using ExportFunction = int32_t (*)(const char16_t*, uint32_t, uint16_t, uint16_t, int32_t, const NoteSet*);

// The three exporters share one signature, so a test can put them all through the same checks and
// name the failing one in its trace.
struct ExporterRow {
    const char* name;
    ExportFunction exportTrack;
    const char* file;
};
const ExporterRow kExporters[] = {{"MP3", Mp3Export, "track.mp3"}, {"FLAC", FlacExport, "track.flac"},
                                  {"Ogg", OggExport, "track.ogg"}};

// One track in slot 0 of the table, current, with its audio in temporary wave 0 ("0000.fw").
class TrackExports : public testing::Test {
protected:
    // The track table, the Fep list, the shown messages and the settings are globals that outlive
    // a test. They are cleared here as well as in TearDown, so a test does not depend on what ran
    // before it.
    void SetUp() override {
        PrepareMediaFolders();
        FepListReset();
        ClearShownMessages();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        StereoTracksSetting = false;
        ExportSelectionSetting = false;
    }
    void TearDown() override {
        FepListReset();
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        StereoTracksSetting = false;
    }

    // Adds the track: its source format and a duration of durationSeconds (its last bar line).
    static void AddTrack(double durationSeconds, uint16_t channels = 1, uint32_t rate = 48000, uint16_t bits = 16) {
        // ASSERT macros need a function that returns void. A failure here leaves AddTrack alone:
        // the calling test still carries on, with the failure recorded.
        ASSERT_EQ(DLAddTrack(0, kAddTrackOneList, kAddTrackKeepFormat, kAddTrackKeepTempFiles, kAddTrackInPlace,
                             kAddTrackNoFlags, kAddTrackUnused, kAddTrackFreshArrays), 0)
            << "the fixture track could not be added";
        DLTrack& track = DLTracks[0];
        track.sourceFormat = WaveFormat{};
        track.sourceFormat.formatTag = kWaveFormatPcm;
        track.sourceFormat.channels = channels;
        track.sourceFormat.sampleRate = rate;
        // Bytes per frame: 2 channels of 16 bits give 2 * 16 / 8 = 4, and at 48000 Hz that makes
        // 192000 bytes per second in the next field.
        track.sourceFormat.blockAlign = static_cast<uint16_t>(channels * bits / 8);
        track.sourceFormat.avgBytesPerSecond = rate * track.sourceFormat.blockAlign;
        track.sourceFormat.bitsPerSample = bits;
        track.timeStep = 0.01;
        // The bar line time is written through track.tables just below, so the tables have to be
        // there first.
        ASSERT_NE(DLTrackTablesOf(&track), nullptr);
        track.barCount = 1;
        // The one bar line sets where the track ends, and so its length in the exports: 0.75 gives
        // 33075 frames at 44100 Hz, and 0.0 gives an empty track.
        track.tables->barLineTimes[0] = static_cast<float>(durationSeconds);
        // Making the track current is what lets a track argument of -1, and the section export
        // that takes no track at all, find it.
        DLCurrentTrack = 0;
    }

    // Writes the track's temporary wave: samples of the track's format with a 44-byte header.
    static std::vector<uint8_t> WriteTemporaryWave(uint16_t channels, uint32_t frames) {
        // Two bytes per sample, so the bits argument of AddTrack does not reach this wave: 3 s of
        // mono at 48000 Hz is 144000 frames, or 288000 bytes.
        const std::vector<uint8_t> samples = Pattern(static_cast<size_t>(frames) * 2u * channels);
        // The 44 bytes are 12 of RIFF header, 24 of "fmt " chunk and 8 of "data" chunk header.
        // That puts the channel count at offset 22, the rate at 24 and the data size at 40, where
        // the section tests read them.
        WriteWholeFile(SharedFolderFile("0000.fw"),
                       BuildRiff("WAVE", {{"fmt ", FormatBytes(1, channels, 48000, 16)}, {"data", samples}}));
        return samples;
    }
};

}  // namespace

TEST_F(TrackExports, SectionOfOneSecondHasTheTrackChannelsBytes) {
    // With the stereo setting off a track's temporary wave has one channel, whatever its source had.
    struct Row {
        const char* name;
        uint16_t sourceChannels;
        bool stereoSetting;
        uint16_t channels;  // of the temporary wave and the section
        uint32_t dataBytes;
    };
    // One second is 48000 frames of 2 bytes per channel: 96000 bytes for mono and 192000 for
    // stereo. The third row pairs a stereo source format with a mono wave, so a size worked out
    // from the source's channels would come out twice too large.
    const Row kRows[] = {{"mono track", 1, false, 1, 96000},
                         {"stereo track, stereo setting on", 2, true, 2, 192000},
                         {"stereo source, stereo setting off", 2, false, 1, 96000}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // AddTrack fills slot 0, so the previous row's track is taken out first.
        DLRemoveAllTracks(1, 0);
        AddTrack(3.0, row.sourceChannels);
        StereoTracksSetting = row.stereoSetting;
        const std::vector<uint8_t> samples = WriteTemporaryWave(row.channels, 3u * 48000u);
        const std::u16string output = MediaTestPath16("section.wav");
        ASSERT_EQ(WavExportSection(output.c_str(), 1.0, 2.0), 1) << "the section export failed";
        const std::vector<uint8_t> bytes = ReadWholeFile(Narrow(output));
        // An exact size is asserted before the contents are read: the header reads need 44 bytes,
        // and the comparison below walks as many samples as the file holds.
        ASSERT_EQ(bytes.size(), 44u + row.dataBytes) << "the section from 1 s to 2 s has the wrong size";
        EXPECT_EQ(GetU32(bytes, 40), row.dataBytes) << "the header's data size is wrong";
        EXPECT_EQ(GetU16(bytes, 22), row.channels) << "the header's channel count is wrong";
        EXPECT_EQ(GetU32(bytes, 24), 48000u);
        // Byte offset of 1 s in the samples, 96000 for mono. No 44 is added because the vector
        // holds the samples without their header.
        const size_t start = 48000u * 2u * row.channels;
        EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), samples.begin() + start))
            << "the section's samples are not the track's from 1 s on";
        EXPECT_TRUE(RenderFileLockIsFree()) << "the section export kept the render-file lock";
    }
}

TEST_F(TrackExports, SectionEdgesDefaultToTheTrackAndScrambledWavesAreMadePlain) {
    AddTrack(2.0);
    WriteTemporaryWave(1, 3u * 48000u);  // the wave runs past the track's end
    const std::string source = SharedFolderFile("0000.fw");
    // Scrambled once, before the loop. The check after the loop looks at this same file, so the
    // exports must make the wave plain on disk, not just in what they read from it.
    ASSERT_EQ(DLSetWaveHeaderScrambled(ToUtf16(source).c_str(), true), 1);
    struct Row { const char* name; double start; double end; uint32_t dataBytes; };
    // A negative edge stands for the track's own start or end. At 96000 bytes per second, 0.5 s to
    // the 2 s end is 144000, and an end of 9 s is pulled back to 2 s, leaving 0.5 s or 48000. The
    // wave lasts 3 s, so 192000 for the whole track shows that the bar line sets the end. A
    // reversed section still succeeds, with no samples.
    const Row kRows[] = {{"whole track", -1.0, -1.0, 192000},
                         {"from 0.5 s to the end", 0.5, -1.0, 144000},
                         {"end past the track", 1.5, 9.0, 48000},
                         {"end before the start", 1.5, 1.0, 0}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::u16string output = MediaTestPath16("edges.wav");
        ASSERT_EQ(WavExportSection(output.c_str(), row.start, row.end), 1)
            << "the section export failed on a scrambled temporary wave";
        EXPECT_EQ(GetU32(ReadWholeFile(Narrow(output)), 40), row.dataBytes) << "the section's length is wrong";
    }
    EXPECT_FALSE(DLWaveHeaderIsScrambled(ToUtf16(source).c_str())) << "the temporary wave was not left plain";
}

TEST_F(TrackExports, SectionNeedsACurrentTrackWithATemporaryWave) {
    const std::u16string output = MediaTestPath16("nothing.wav");
    // SetUp left no current track, so this call has to come before AddTrack.
    EXPECT_EQ(WavExportSection(output.c_str(), -1.0, -1.0), 0) << "a section was written without a track";
    EXPECT_EQ(DLRenderFileMakePlain(0), 0) << "without a current track there is no temporary wave to make plain";
    AddTrack(1.0);
    WriteTemporaryWave(1, 48000);
    // The wave file is on disk and the track is current, so the refusals below can come from this
    // field and not from a missing file.
    DLTracks[0].audioTrack = kNoAudioTrack;
    EXPECT_EQ(WavExportSection(output.c_str(), -1.0, -1.0), 0) << "a section was written for a track without audio";
    EXPECT_EQ(DLRenderFileMakePlain(0), 0) << "a track without audio has no temporary wave to make plain";
    EXPECT_FALSE(FileIsThere(Narrow(output))) << "a failed section export left a file";
    EXPECT_TRUE(RenderFileLockIsFree());
}

TEST_F(TrackExports, EmptyTrackIsAValidEmptyFlac) {
    AddTrack(0.0);
    const std::u16string output = MediaTestPath16("empty_track.flac");
    // Track -1 means the current one, and the null range means the whole track. Zero frames are a
    // success here, while the MP3 export of such a track fails with the save error, as
    // FailedExportKeepsTheOldFile expects.
    ASSERT_EQ(FlacExport(output.c_str(), 44100, 2, 16, -1, nullptr), 0) << "an empty track must export";
    EXPECT_TRUE(ShownMessages().empty()) << "a good export showed a message";
    FLAC__StreamMetadata info;
    ASSERT_TRUE(FLAC__metadata_get_streaminfo(Narrow(output).c_str(), &info)) << "the empty export is not FLAC";
    EXPECT_EQ(info.data.stream_info.total_samples, 0u);
    EXPECT_EQ(info.data.stream_info.channels, 2u);
    EXPECT_EQ(info.data.stream_info.sample_rate, 44100u);
    EXPECT_TRUE(RenderFileLockIsFree()) << "the export kept the render-file lock";
}

TEST_F(TrackExports, Mp3OutputRateFollowsTheRenderRate) {
    AddTrack(1.0);
    struct Row { const char* name; uint32_t rate; uint16_t channels; uint32_t outputRate; };
    const Row kRows[] = {{"22050 Hz goes up to 44100", 22050, 1, 44100}, {"48000 Hz stays", 48000, 2, 48000}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        const std::u16string output = MediaTestPath16("track.mp3");
        ASSERT_EQ(Mp3Export(output.c_str(), row.rate, row.channels, 16, 0, nullptr), 0) << "the MP3 export failed";
        EXPECT_TRUE(ShownMessages().empty()) << "a good export showed a message";
        // 320 kbit/s is 40000 bytes per second. The bounds leave room for the encoder's extra
        // frames but rule out a lower bit rate or a second copy of the sound.
        const size_t size = ReadWholeFile(Narrow(output)).size();
        EXPECT_GT(size, 38000u) << "one second of MP3 is too small for 320 kbit/s";
        EXPECT_LT(size, 48000u) << "one second of MP3 is too large for 320 kbit/s";
        const std::u16string decoded = MediaTestPath16("track_mp3_back.wav");
        ASSERT_EQ(Mp3DecodeToWave(output.c_str(), decoded.c_str(), 0, -1.0f, -1.0f), 0);
        const WaveContents wave = ReadWave(decoded);
        EXPECT_EQ(wave.sampleRate, row.outputRate) << "the MP3 output rate is wrong";
        EXPECT_EQ(wave.channels, row.channels);
        EXPECT_TRUE(RenderFileLockIsFree()) << "the export kept the render-file lock";
    }
}

TEST_F(TrackExports, OggKeepsTheRenderChannelsRateAndLength) {
    AddTrack(0.75);
    struct Row {
        const char* name;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
        float rangeStart;  // seconds; -1 for no range record
        float rangeEnd;
        uint32_t frames;
    };
    // Frames are seconds times rate: 0.75 * 44100 = 33075, 0.75 * 48000 = 36000, and the range of
    // 0.25 s at 32000 Hz gives 8000.
    const Row kRows[] = {{"16-bit mono, whole track", 1, 44100, 16, -1.0f, -1.0f, 33075},
                         {"24-bit stereo, whole track", 2, 48000, 24, -1.0f, -1.0f, 36000},
                         {"float stereo, range 0.25 s to 0.5 s", 2, 32000, 32, 0.25f, 0.5f, 8000},
                         {"six channels asked, rendered as stereo", 6, 44100, 16, -1.0f, -1.0f, 33075}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        NoteSet* range = nullptr;
        // Rows marked -1 leave range null, which exports the whole track.
        if (row.rangeStart >= 0.0f) {
            range = NoteSetCreate(0, 1, false);
            ASSERT_NE(range, nullptr);
            range->start = row.rangeStart;
            range->end = row.rangeEnd;
        }
        const std::u16string output = MediaTestPath16("track.ogg");
        const int32_t result = OggExport(output.c_str(), row.rate, row.channels, row.bits, 0, range);
        // The result is kept and the range freed before the assertion, since a failed ASSERT
        // returns at once and would leak it. Rows without a range pass null here.
        NoteSetFree(range);
        ASSERT_EQ(result, 0) << "the Ogg export failed";
        // The render leaves its format in this global. Checking it shows that the renderer itself
        // worked at the asked rate and width, which the decoded file alone could not tell.
        EXPECT_EQ(RenderOutputFormat.sampleRate, row.rate) << "the render was not made in the asked format";
        EXPECT_EQ(RenderOutputFormat.bitsPerSample, row.bits);
        const std::u16string decoded = MediaTestPath16("track_ogg_back.wav");
        ASSERT_EQ(OggDecodeToWave(output.c_str(), decoded.c_str(), 0), 0);
        const WaveContents wave = ReadWave(decoded);
        // The renderer makes at most two channels: more are never written as silent ones.
        EXPECT_EQ(wave.channels, std::min<uint16_t>(row.channels, 2)) << "the Ogg stream has the wrong channel count";
        EXPECT_EQ(wave.sampleRate, row.rate) << "the Ogg stream has the wrong rate";
        // The length must match to the frame, so no codec padding may remain at either end.
        EXPECT_EQ(wave.frames, row.frames) << "the Ogg stream's length is not the track's";
    }
}

TEST_F(TrackExports, BadTrackFailsSilently) {
    AddTrack(1.0);
    const std::u16string output = MediaTestPath16("bad_track.out");
    for (const ExporterRow& exporter : kExporters) {
        // The table holds a single track, in slot 0. Index 1 is just past it, and -7 shows that a
        // negative number other than -1 does not fall back to the current track, which is set
        // during this loop.
        for (int32_t track : {1, 767, 5000, -7}) {
            SCOPED_TRACE(std::string(exporter.name) + " track " + std::to_string(track));
            ClearShownMessages();
            EXPECT_EQ(exporter.exportTrack(output.c_str(), 44100, 1, 16, track, nullptr), -1)
                << "an export of a track that does not exist succeeded";
            EXPECT_TRUE(ShownMessages().empty()) << "a bad track index showed a message";
        }
    }
    // With no current track, -1 has nothing to stand for and must fail as quietly as a bad index.
    DLCurrentTrack = -1;
    for (const ExporterRow& exporter : kExporters) {
        SCOPED_TRACE(std::string(exporter.name) + " without a current track");
        ClearShownMessages();
        EXPECT_EQ(exporter.exportTrack(output.c_str(), 44100, 1, 16, -1, nullptr), -1);
        EXPECT_TRUE(ShownMessages().empty()) << "a missing current track showed a message";
    }
    // All the failed calls above were given this one path, so a single check covers them.
    EXPECT_FALSE(FileIsThere(Narrow(output))) << "a failed export wrote a file";
    EXPECT_TRUE(RenderFileLockIsFree());
}

TEST_F(TrackExports, UncreatablePathShowsTheSaveError) {
    AddTrack(0.5);
    // The folder in the path does not exist, so the output cannot be created although the track
    // itself is good. Unlike a bad track index, this failure must be shown to the user.
    const std::u16string output = MediaTestPath16("no-such-folder/track.out");
    for (const ExporterRow& exporter : kExporters) {
        SCOPED_TRACE(exporter.name);
        ClearShownMessages();
        EXPECT_EQ(exporter.exportTrack(output.c_str(), 44100, 2, 16, -1, nullptr), -1)
            << "an export to an uncreatable path succeeded";
        ASSERT_EQ(ShownMessageCount(), 1u) << "an uncreatable output must show one message";
        EXPECT_EQ(LastShownMessage(), FrontEndKeyText("ER_DLODLSaveError"));
        EXPECT_TRUE(RenderFileLockIsFree()) << "a failed export kept the render-file lock";
    }
}

TEST_F(TrackExports, FailedExportKeepsTheOldFile) {
    AddTrack(0.0);  // nothing to render
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    struct Row { const char* name; ExportFunction exportTrack; const char* file; uint16_t channels; uint16_t bits; };
    // An empty track is a valid FLAC, as EmptyTrackIsAValidEmptyFlac shows, so the FLAC row can
    // fail only through its 12-bit width. The MP3 row asks for a usable width and fails for want
    // of frames.
    const Row kRows[] = {{"MP3 of a track with no frames", Mp3Export, "keep.mp3", 2, 16},
                         {"FLAC in a width the renderer refuses", FlacExport, "keep.flac", 2, 12},
                         {"Ogg in a width the renderer refuses", OggExport, "keep.ogg", 2, 20}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        const std::string path = MediaTestPath(row.file);
        WriteWholeFile(path, old);
        EXPECT_EQ(row.exportTrack(ToUtf16(path).c_str(), 44100, row.channels, row.bits, 0, nullptr), -1)
            << "the failed export reported success";
        ASSERT_EQ(ShownMessageCount(), 1u);
        EXPECT_EQ(LastShownMessage(), FrontEndKeyText("ER_DLODLSaveError"));
        EXPECT_EQ(ReadWholeFile(path), old) << "a failed export damaged the existing output";
        // The temporary file would sit beside the output, under the same name with ".tmp" added.
        EXPECT_FALSE(FileIsThere(path + ".tmp")) << "a failed export left its temporary file";
        EXPECT_TRUE(RenderFileLockIsFree()) << "a failed export kept the render-file lock";
    }
}

TEST_F(TrackExports, ProgressTextNamesTheOwningFep) {
    AddTrack(1.0);
    char16_t text[kExportProgressTextUnits];
    ExportProgressText(text, 0);
    EXPECT_EQ(std::u16string(text), u"Exporting \"Fep\"") << "a track without an owner must be called Fep";
    // FepListResize takes no size, so the count is raised before it is called, and the entry is
    // initialised before its name and track are filled in.
    FepListCount = 1;
    ASSERT_TRUE(FepListResize());
    ASSERT_TRUE(FepListEntryInit(0));
    WideCopy(FepListEntries[0].name, kFepNameCapacity, u"Song");
    // This index ties the Fep to the track. The call below passes -1, so the text must first turn
    // that into current track 0 and then find the entry that holds it.
    FepListEntries[0].track = 0;
    ExportProgressText(text, -1);
    EXPECT_EQ(std::u16string(text), u"Exporting \"Song\"") << "the progress text does not name the track's Fep";
}

TEST_F(TrackExports, FrameCountFollowsTheTrackOrTheRange) {
    AddTrack(1.5);
    // 1.5 * 44100 = 66150, and below (1.25 - 0.5) * 48000 = 36000. These times are exact in binary
    // floating point, so the counts can be compared without a tolerance.
    EXPECT_EQ(ExportFrameCount(0, nullptr, 44100), 66150u) << "the whole track's frames are wrong";
    NoteSet* range = NoteSetCreate(0, 1, false);
    ASSERT_NE(range, nullptr);
    range->start = 0.5f;
    range->end = 1.25f;
    EXPECT_EQ(ExportFrameCount(0, range, 48000), 36000u) << "the range's frames are wrong";
    // The count is unsigned, so a negative length must become 0 and not wrap round to a huge
    // number.
    range->end = 0.25f;
    EXPECT_EQ(ExportFrameCount(0, range, 48000), 0u) << "a range ending before its start has frames";
    NoteSetFree(range);
    EXPECT_EQ(ExportFrameCount(3, nullptr, 48000), 0u) << "a bad track has frames";
}

TEST_F(TrackExports, TheRenderersOwnFormatExportsTheWholeTrack) {
    // The export panel asks for rate, channels and bits 0: the render's own format. The frames must be
    // counted at the rate the render was made at, not at 0 Hz.
    for (const ExporterRow& row : kExporters) {
        SCOPED_TRACE(row.name);
        // A render may lay bars over the track, so each export starts from a fresh one.
        DLRemoveAllTracks(1, 0);
        AddTrack(0.75);
        ClearShownMessages();
        const std::u16string output = MediaTestPath16(row.file);
        ASSERT_EQ(row.exportTrack(output.c_str(), 0, 0, 0, -1, nullptr), 0)
            << "the export in the render's format failed";
        EXPECT_TRUE(ShownMessages().empty()) << "a good export showed a message";
        // Read after the export, because with a rate of 0 asked for, the render's choice is known
        // only once it has run.
        const uint32_t rate = RenderOutputFormat.sampleRate;
        ASSERT_GT(rate, 0u) << "the render has no rate";
        const std::u16string decoded = MediaTestPath16("track_back.wav");
        uint64_t frames = 0;
        // FLAC states its frame count in its header, so it is read from there; the other two are
        // decoded to a wave and counted.
        if (row.exportTrack == FlacExport) {
            FLAC__StreamMetadata info;
            ASSERT_TRUE(FLAC__metadata_get_streaminfo(Narrow(output).c_str(), &info)) << "the export is not FLAC";
            EXPECT_EQ(info.data.stream_info.sample_rate, rate);
            frames = info.data.stream_info.total_samples;
        } else {
            const int32_t result = row.exportTrack == Mp3Export
                                       ? Mp3DecodeToWave(output.c_str(), decoded.c_str(), 0, -1.0f, -1.0f)
                                       : OggDecodeToWave(output.c_str(), decoded.c_str(), 0);
            ASSERT_EQ(result, 0) << "the export does not decode";
            const WaveContents wave = ReadWave(decoded);
            ASSERT_GT(wave.sampleRate, 0u) << "the decoded export has no rate";
            // Converts the decoded count to the render's rate: 33075 frames at 44100 Hz become
            // 33075 * 48000 / 44100 = 36000. The product is taken in 64 bits because at 48000 it
            // would pass 32 bits after about 89000 frames, under two seconds of sound.
            frames = uint64_t{wave.frames} * rate / wave.sampleRate;  // an MP3 may come back at 44.1 kHz
        }
        // The tolerance is 10 ms, or 480 frames either side of 36000 at 48000 Hz, which leaves
        // room for codec padding and the rounding above.
        EXPECT_NEAR(static_cast<double>(frames), 0.75 * rate, 0.01 * rate) << "the export is not the track's length";
    }
}
