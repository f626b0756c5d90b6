// Compressed audio import: MP3, FLAC and Ogg Vorbis sources decoded into "TDir" of the shared folder and
// handed to fepping; the MP3 time range; refused streams and their messages; narrow FLAC widths; paths
// outside Latin-1 that must leave no temporary copy; and unknown command ids. An admitted import makes
// its Fep and feps it; each test lets that fep end and clears the documents.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shown_messages.h"
#include "document/feps/fep_loading.h"
#include "document/notes/note_visibility.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/analysis_workers.h"
#include "document/harmonics/loudness_tables.h"
#include "engine/fepping/fepping_state.h"
#include "audio_io/fepping_task.h"
#include "document/progress_overlay.h"
#include "media/codec_fixtures.h"
#include "app/decoded_file_import.h"
#include "media/flac_decode.h"
#include "media/media_test_files.h"
#include "app/mp3_decode.h"
#include "media/ogg_decode.h"
#include "platform/clocks.h"
#include "platform/message_text.h"
#include "platform/task.h"
#include "storage/fep_list.h"
#include "support/scoped_hook.h"

namespace {

// One request handed to fepping, as the open-wave-file hook saw it.
struct OpenWaveFileCall {
    // Held as its own string, so a test can read it after the import has returned, whatever became
    // of the pointer the hook was given.
    std::u16string path;
    bool storeUndo;
    float startTime;
};
// A global because the hook is a plain function with no access to the fixture. It outlives each
// fixture object, so SetUp and the loops that count calls empty it first.
std::vector<OpenWaveFileCall> openWaveFileCalls;

// Each request is appended, so a test can check both how many there were and what they held. A
// null path is stored as empty text, because building a string from a null pointer is undefined.
void RecordCompressedOpen(const char16_t* path, bool storeUndo, float startTime) {
    openWaveFileCalls.push_back({path != nullptr ? std::u16string(path) : std::u16string(), storeUndo, startTime});
}

// The result refers to the live list, not a copy: a later import adds to it and
// ClearRecordedOpenWaveFileCalls empties it under the caller.
const std::vector<OpenWaveFileCall>& RecordedOpenWaveFileCalls() { return openWaveFileCalls; }
void ClearRecordedOpenWaveFileCalls() { openWaveFileCalls.clear(); }

// Looks the text up by key at run time, so the tests compare against whatever wording is loaded
// and need no change when that wording does. The buffer holds 512 UTF-16 units.
std::u16string CompressedKeyText(const char* key) {
    char16_t text[512];
    LoadString(0, key, text, 512);
    return text;
}

// Brings the globals an import depends on into a known state before a test and lets the fep it
// started end afterwards. These globals are shared by the whole process, so a test that skipped
// this could see messages, calls or tracks of the one before.
class CompressedImport : public testing::Test {
protected:
    // As a member it lives as long as the fixture object. GoogleTest makes a new object for each
    // test, so this is constructed before SetUp runs and destroyed after TearDown, and imports
    // made in a test body fall between the two.
    ScopedHook<OpenWaveFileHook> openWaveFileHook{SetOpenWaveFileHook, RecordCompressedOpen};

    void SetUp() override {
        PrepareMediaFolders();
        // Made at start-up: the fep of an admitted import reads them.
        SineTableInit();
        DLBuildLoudnessTables();
        DLBlockWork = kStandardBlockWork;
        ClearShownMessages();
        ClearRecordedOpenWaveFileCalls();
    }
    // GoogleTest runs this even when an ASSERT has left the test body early, so a failed test also
    // waits for its fep and clears its tracks.
    void TearDown() override { LetTheFepEnd(); }

    // Waits (bounded) for the fep an import started and clears the Feps and tracks it made.
    static void LetTheFepEnd() {
        // The loop below polls every 20 ms and gives up after 30000 ms without reporting a
        // failure, so a fep that hangs delays the run but does not block it. The cleanup that
        // follows runs in either case.
        const uint32_t start = GetTickCount();
        while (FeppingTaskExists.load() != 0 && GetTickCount() - start < 30000u) SleepMs(20);
        FeppingInProgress = false;
        // Comes after the wait, so that tracks are not removed while the fep's task is still
        // working. The two current indexes become -1 once their lists are cleared, so neither
        // refers to an entry that is gone.
        DLRemoveAllTracks(1, 0);
        DLCurrentTrack = -1;
        FepListReset();
        CurrentFep = -1;
    }

    // The decoded file the import of a source named title.* writes.
    static std::string DecodedPath(const std::string& title) { return SharedFolderFile("TDir/" + title + ".wav"); }

    // Used with EXPECT_FALSE, so the folder and the name must match those the import uses for its
    // copies. If either changed in the program alone, the check would pass without testing
    // anything.
    static bool TempFolderHolds(const std::string& name) {
        return FileIsThere(TestTempFolder() + "/" + name);
    }

    static std::string TestTempFolder() {
        // The result of getenv must be tested before it becomes a string: it is null when TMPDIR
        // is unset, and /tmp is then used.
        const char* folder = std::getenv("TMPDIR");
        return folder != nullptr ? folder : "/tmp";
    }
};

}  // namespace

// Runs the whole import for one and two channels and checks the result code, the messages, the
// decoded file and the request handed to fepping. MP3 is lossy and padded, so length and level are
// compared within limits, not sample by sample.
TEST_F(CompressedImport, Mp3MonoAndStereoBecomeSixteenBitWaves) {
    struct Row { const char* name; uint16_t channels; };
    const Row kRows[] = {{"mono", 1}, {"stereo", 2}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The previous row's import started a fep of its own. It has to end, and its tracks be
        // cleared, before the next row imports.
        LetTheFepEnd();
        ClearRecordedOpenWaveFileCalls();
        const uint32_t frames = 44100 / 2;
        const std::string title = std::string("tone_") + row.name;
        const std::string source = MediaTestPath(title + ".mp3");
        ASSERT_TRUE(WriteMp3Fixture(source, SineFrames(frames, row.channels, 44100, 440.0, 0.5), row.channels, 44100))
            << "the MP3 fixture could not be encoded";
        EXPECT_EQ(DLImportDecodedFile(ToUtf16(source).c_str(), kImportCommandMp3, -1.0f, -1.0f), 0)
            << "a good MP3 was not imported";
        EXPECT_TRUE(ShownMessages().empty()) << "a good MP3 import showed a message";
        EXPECT_EQ(ProgressPercent, -1) << "the progress overlay was left up";

        const std::string decoded = DecodedPath(title);
        const WaveContents wave = ReadWave(ToUtf16(decoded));
        ASSERT_EQ(wave.openResult, 0) << "the decoded file is not a readable wave file";
        EXPECT_EQ(wave.channels, row.channels) << "the decoded file has the wrong channel count";
        EXPECT_EQ(wave.sampleRate, 44100u);
        EXPECT_EQ(wave.bitsPerSample, 16) << "MP3 imports must be 16-bit";
        EXPECT_GE(wave.frames, frames) << "the decode lost frames";
        // An MPEG-1 Layer III frame holds 1152 samples per channel, and encoding adds delay at the
        // front and fills up the last frame. For 22050 source frames the decode may have 22050 to
        // 26657.
        EXPECT_LT(wave.frames, frames + 4 * 1152) << "the decode added more than the codec's padding";
        const double rms = Rms16(Samples16(wave));
        // A sine of peak 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354, so 0.304 to
        // 0.404 passes. The silent padding lowers the value a little: with the most frames allowed
        // above it would still be about 0.32.
        EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.05) << "the decoded signal is not the encoded sine";
        // The 46 bytes are 12 for RIFF, size and WAVE, 26 for a "fmt " chunk with an 18-byte
        // payload, and 8 for the data chunk's id and size. Equality also shows that nothing
        // follows the samples.
        EXPECT_EQ(ReadWholeFile(decoded).size(), 46u + wave.data.size()) << "the header is not the 46-byte form";

        const std::vector<OpenWaveFileCall>& calls = RecordedOpenWaveFileCalls();
        // Must be an ASSERT, because the lines below index calls[0], which does not exist when the
        // list is empty.
        ASSERT_EQ(calls.size(), 1u) << "the decoded file was not handed to fepping exactly once";
        EXPECT_EQ(calls[0].path, ToUtf16(decoded)) << "fepping was given the wrong file";
        EXPECT_TRUE(calls[0].storeUndo);
        EXPECT_EQ(calls[0].startTime, 0.0f);
    }
}

// Calls the decoder directly, without DLImportDecodedFile, so the range from 1.0 to 2.0 seconds is
// tested without starting a fep.
TEST_F(CompressedImport, Mp3TimeRangeTrimsTheSourceByBytes) {
    const uint32_t rate = 44100;
    const std::string source = MediaTestPath("four_seconds.mp3");
    ASSERT_TRUE(WriteMp3Fixture(source, SineFrames(4 * rate, 1, rate, 440.0, 0.5), 1, rate));
    const std::u16string output = MediaTestPath16("trimmed.wav");
    // 128 kbit/s: one second is 16000 bytes, about one 16384-byte input block.
    ASSERT_EQ(Mp3DecodeToWave(ToUtf16(source).c_str(), output.c_str(), 0, 1.0f, 2.0f), 0);
    const WaveContents wave = ReadWave(output);
    ASSERT_EQ(wave.openResult, 0);
    // The range is cut at byte positions in whole input blocks, so the length is not exact. One
    // second is 44100 frames, and the limits accept 39691 to 57329; a decode of all four seconds,
    // about 176400 frames, would fail the upper one.
    EXPECT_GT(wave.frames, rate * 9 / 10) << "the trimmed decode is shorter than its range";
    EXPECT_LT(wave.frames, rate * 13 / 10) << "the trimmed decode ran past its range";
    EXPECT_NEAR(Rms16(Samples16(wave)), 0.5 / std::sqrt(2.0), 0.06) << "the trimmed decode is not the sine";
    // The third argument is 1 here instead of 0, which selects the converter. The source is the
    // same file that decoded well above, so the failure cannot come from the MP3 itself.
    const std::u16string converted = MediaTestPath16("converted.wav");
    EXPECT_EQ(Mp3DecodeToWave(ToUtf16(source).c_str(), converted.c_str(), 1, -1.0f, -1.0f), kMp3ConverterFailed)
        << "the converter road must report its failure";
}

// The source is never written. The result is -1, while a file that opens but cannot be decoded
// gives -2, as the next test shows.
TEST_F(CompressedImport, MissingMp3FailsWithTheOpeningMessage) {
    const std::u16string source = MediaTestPath16("absent.mp3");
    EXPECT_EQ(DLImportDecodedFile(source.c_str(), kImportCommandMp3, -1.0f, -1.0f), -1);
    ASSERT_EQ(ShownMessageCount(), 1u) << "a missing MP3 must show one message";
    EXPECT_EQ(LastShownMessage(), CompressedKeyText("ER_DLOpeningErrOnMac"));
    EXPECT_TRUE(RecordedOpenWaveFileCalls().empty()) << "a failed decode was handed to fepping";
}

TEST_F(CompressedImport, NotAnMp3FailsWithTheDecoderText) {
    const std::string source = MediaTestPath("noise.mp3");
    // An MP3 frame starts with eleven set bits, so 3000 zero bytes cannot contain one. The file
    // exists and can be opened, which moves the failure from opening to decoding.
    WriteWholeFile(source, std::vector<uint8_t>(3000, 0));
    EXPECT_EQ(DLImportDecodedFile(ToUtf16(source).c_str(), kImportCommandMp3, -1.0f, -1.0f), -2)
        << "a file without MP3 frames must fail the decode";
    ASSERT_EQ(ShownMessageCount(), 1u);
    const std::u16string prefix = CompressedKeyText("ER_DLOpeningMP3");
    // Compares just the first prefix.size() units, because the text after them comes from the
    // decoder and is not fixed here. A message shorter than the prefix compares unequal and fails
    // without reading past its end.
    EXPECT_EQ(LastShownMessage().compare(0, prefix.size(), prefix), 0) << "the message must start with the MP3 text";
    EXPECT_GT(LastShownMessage().size(), prefix.size()) << "the decoder's own error text is missing";
    EXPECT_TRUE(RecordedOpenWaveFileCalls().empty()) << "a failed decode was handed to fepping";
}

// FLAC is lossless, so each decoded sample must equal the integer that was encoded, with no
// tolerance. The rows cover two widths, one and two channels, and both containers, each container
// with its own command id.
TEST_F(CompressedImport, FlacDecodesSampleExactAtItsOwnWidth) {
    struct Row { const char* name; uint32_t bits; uint16_t channels; bool inOgg; int32_t command; };
    const Row kRows[] = {
        {"16-bit stereo", 16, 2, false, kImportCommandFlac},
        {"24-bit mono", 24, 1, false, kImportCommandFlac},
        {"16-bit stereo Ogg FLAC", 16, 2, true, kImportCommandOggFlac},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearRecordedOpenWaveFileCalls();
        const uint32_t frames = 10000;
        const std::vector<int32_t> samples = SineInts(frames, row.channels, 48000, 997.0, 0.8, row.bits);
        const std::string source = MediaTestPath(std::string("flac_") + (row.inOgg ? "ogg.oga" : "native.flac"));
        ASSERT_TRUE(WriteFlacFixture(source, samples, row.channels, row.bits, 48000, row.inOgg, true));
        EXPECT_EQ(DLImportDecodedFile(ToUtf16(source).c_str(), row.command, -1.0f, -1.0f), 0);
        EXPECT_TRUE(ShownMessages().empty()) << "a good FLAC import showed a message";
        // Must be the source's file name without its extension, since DecodedPath builds the
        // output name from that title.
        const std::string title = std::string("flac_") + (row.inOgg ? "ogg" : "native");
        const WaveContents wave = ReadWave(ToUtf16(DecodedPath(title)));
        ASSERT_EQ(wave.openResult, 0);
        EXPECT_EQ(wave.bitsPerSample, row.bits) << "FLAC keeps its sample width";
        EXPECT_EQ(wave.channels, row.channels);
        EXPECT_EQ(wave.sampleRate, 48000u);
        // Has to stop the test on a mismatch: the loop below indexes wave.data by the number of
        // source samples and would read past the end of a shorter decode.
        ASSERT_EQ(wave.frames, frames) << "the decoded frame count differs";
        const uint32_t bytes = row.bits / 8;
        for (size_t i = 0; i < samples.size(); ++i) {
            int32_t value = 0;
            // Wave samples are little-endian, so byte k goes to bits 8k and up. Samples are
            // interleaved, so i counts across channels: in 16-bit stereo, i = 3 is the right
            // sample of the second frame, at byte 6.
            for (uint32_t k = 0; k < bytes; ++k) value |= wave.data[i * bytes + k] << (8 * k);
            // Carries the sign bit up to bit 31. For 24 bits, the bytes FE FF FF give 0x00FFFFFE;
            // shifted left by 8 that is 0xFFFFFE00, and shifted back it is 0xFFFFFFFE, which is
            // -2. Without this, negative samples would compare as large positive ones.
            value = (value << (32 - row.bits)) >> (32 - row.bits);
            ASSERT_EQ(value, samples[i]) << "sample " << i << " was not decoded exactly";
        }
        EXPECT_EQ(RecordedOpenWaveFileCalls().size(), 1u);
    }
}

// An 8-bit wave is unsigned with its middle at 128, so 128 is added: -128 becomes 0 and -1 becomes
// 127. A 12-bit sample is multiplied by 16 to fill 16 bits: -2048 becomes -32768, stored as 00 80,
// and 2047 becomes 32752, stored as F0 7F.
TEST_F(CompressedImport, NarrowFlacWidthsBecomeWholeBytes) {
    struct Row { const char* name; uint32_t bits; uint16_t waveBits; std::vector<int32_t> samples; std::vector<uint8_t> bytes; };
    const Row kRows[] = {
        {"8-bit samples are written unsigned", 8, 8, {-128, -1, 0, 127}, {0, 127, 128, 255}},
        {"12-bit samples move up to 16 bits", 12, 16, {-2048, -1, 1, 2047}, {0x00, 0x80, 0xF0, 0xFF, 0x10, 0x00, 0xF0, 0x7F}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string source = MediaTestPath("narrow.flac");
        std::vector<int32_t> samples;
        // Repeats the four values to a stream of 256 samples. The comparison below reads the first
        // group alone.
        for (int repeat = 0; repeat < 64; ++repeat) samples.insert(samples.end(), row.samples.begin(), row.samples.end());
        ASSERT_TRUE(WriteFlacFixture(source, samples, 1, row.bits, 8000, false, true));
        const std::u16string output = MediaTestPath16("narrow.wav");
        ASSERT_EQ(FlacDecodeToWave(ToUtf16(source).c_str(), kFlacNative, output.c_str(), 0), 0);
        const WaveContents wave = ReadWave(output);
        ASSERT_EQ(wave.openResult, 0);
        EXPECT_EQ(wave.bitsPerSample, row.waveBits) << "the width was not rounded up to whole bytes";
        // Guards the iterator arithmetic in the next check, which would run past the end of a
        // shorter data block.
        ASSERT_GE(wave.data.size(), row.bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(wave.data.begin(), wave.data.begin() + row.bytes.size()), row.bytes)
            << "the samples were not converted to the wave convention";
    }
}

// Both streams are valid FLAC that the encoder accepts, so the refusal comes from the import's own
// limits. A total of 0 in STREAMINFO means that the length is unknown. Both cases give the same
// code and message as a file that cannot be opened.
TEST_F(CompressedImport, FlacStreamsTheFeppingCannotTakeAreRefused) {
    struct Row { const char* name; uint16_t channels; bool withTotal; };
    const Row kRows[] = {{"three channels", 3, true}, {"no total-sample count", 2, false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // The message count below must be exactly 1 for this row, so the previous row's message
        // has to go first.
        ClearShownMessages();
        ClearRecordedOpenWaveFileCalls();
        const std::string source = MediaTestPath("refused.flac");
        ASSERT_TRUE(WriteFlacFixture(source, SineInts(4000, row.channels, 44100, 300.0, 0.5, 16), row.channels, 16,
                                     44100, false, row.withTotal));
        EXPECT_EQ(DLImportDecodedFile(ToUtf16(source).c_str(), kImportCommandFlac, -1.0f, -1.0f), -1);
        ASSERT_EQ(ShownMessageCount(), 1u) << "a refused FLAC must show one message";
        EXPECT_EQ(LastShownMessage(), CompressedKeyText("ER_DLOpeningErrOnMac"));
        EXPECT_TRUE(RecordedOpenWaveFileCalls().empty()) << "a refused FLAC was handed to fepping";
        EXPECT_EQ(ProgressPercent, -1) << "the progress overlay was left up";
    }
}

TEST_F(CompressedImport, OggVorbisKeepsChannelsRateAndLength) {
    struct Row { const char* name; uint16_t channels; uint32_t rate; };
    const Row kRows[] = {{"mono 22050", 1, 22050}, {"stereo 48000", 2, 48000}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const uint32_t frames = row.rate / 2;
        const std::string source = MediaTestPath("vorbis.ogg");
        ASSERT_TRUE(WriteVorbisFixture(source, SineFrames(frames, row.channels, row.rate, 440.0, 0.5), row.channels, row.rate));
        EXPECT_EQ(DLImportDecodedFile(ToUtf16(source).c_str(), kImportCommandOgg, -1.0f, -1.0f), 0);
        const WaveContents wave = ReadWave(ToUtf16(DecodedPath("vorbis")));
        ASSERT_EQ(wave.openResult, 0);
        EXPECT_EQ(wave.channels, row.channels);
        EXPECT_EQ(wave.sampleRate, row.rate);
        EXPECT_EQ(wave.bitsPerSample, 16);
        // Exact, unlike the MP3 test: the last Ogg page carries the stream's end position, which
        // lets a decoder drop the padding of the final block. The rows expect 11025 and 24000
        // frames.
        EXPECT_EQ(wave.frames, frames) << "an Ogg Vorbis stream decodes to its exact length";
        EXPECT_NEAR(Rms16(Samples16(wave)), 0.5 / std::sqrt(2.0), 0.05) << "the decoded signal is not the sine";
    }
}

// Latin-1 ends at U+00FF and the characters in both names lie above it. The names are written as
// UTF-8 bytes, so the test does not depend on the encoding of the source file.
TEST_F(CompressedImport, PathsOutsideLatin1LeaveNoTemporaryCopy) {
    const std::string flacSource = MediaTestPath("\xE9\x9F\xB3\xE6\xA5\xBD.flac");  // two CJK characters
    ASSERT_TRUE(WriteFlacFixture(flacSource, SineInts(2000, 1, 44100, 220.0, 0.5, 16), 1, 16, 44100, false, true));
    EXPECT_EQ(DLImportDecodedFile(ToUtf16(flacSource).c_str(), kImportCommandFlac, -1.0f, -1.0f), 0)
        << "a FLAC source with a CJK name was not imported";
    EXPECT_FALSE(TempFolderHolds("__tflac_in__.flac")) << "the temporary FLAC copy was left behind";
    // The decoded file must keep the CJK title, not the name of the temporary copy. If it could
    // not be read under that title, the frame count would not be 2000.
    EXPECT_EQ(ReadWave(ToUtf16(DecodedPath("\xE9\x9F\xB3\xE6\xA5\xBD"))).frames, 2000u);

    const std::string oggSource = MediaTestPath("\xCE\xA9\xE2\x82\xAC.ogg");  // Greek omega and the euro sign
    ASSERT_TRUE(WriteVorbisFixture(oggSource, SineFrames(8000, 1, 16000, 330.0, 0.5), 1, 16000));
    EXPECT_EQ(DLImportDecodedFile(ToUtf16(oggSource).c_str(), kImportCommandOgg, -1.0f, -1.0f), 0);
    EXPECT_FALSE(TempFolderHolds("__togg_in__.ogg")) << "the temporary Ogg copy was left behind";
}

TEST_F(CompressedImport, UnknownCommandMakesOnlyTheFolder) {
    const std::string tdir = SharedFolderFile("TDir");
    // Removes what earlier imports left, so that the folder's presence afterwards proves that this
    // call made it, and its emptiness proves that the call wrote no file.
    std::filesystem::remove_all(tdir);
    const std::string source = MediaTestPath("whatever.aiff");
    WriteWholeFile(source, {1, 2, 3});
    // The source exists, so -1 here is due to the command id 1701 and not to a missing file.
    // Unlike the failed decodes above, this one shows no message.
    EXPECT_EQ(DLImportDecodedFile(ToUtf16(source).c_str(), 1701, -1.0f, -1.0f), -1);
    EXPECT_TRUE(std::filesystem::is_directory(tdir)) << "the TDir folder was not made";
    EXPECT_TRUE(std::filesystem::is_empty(tdir)) << "an unknown command id wrote a file";
    EXPECT_TRUE(RecordedOpenWaveFileCalls().empty());
    EXPECT_TRUE(ShownMessages().empty()) << "an unknown command id showed a message";
}
