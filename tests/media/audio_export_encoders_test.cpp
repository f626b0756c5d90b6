// The export encoders on render files with a known signal: FLAC back sample-exact, MP3 output rates and
// bit rate, the MP3's gapless length through ffmpeg, Ogg channels, rate and length, every render width,
// the empty FLAC, and failures that show the save error and keep an older output. Render files are
// made as the renderer makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <FLAC/metadata.h>

#include "support/shown_messages.h"
#include "document/progress_overlay.h"
#include "media/codec_fixtures.h"
#include "media/flac_decode.h"
#include "media/flac_export.h"
#include "media/media_test_files.h"
#include "app/mp3_decode.h"
#include "media/mp3_export.h"
#include "media/ogg_decode.h"
#include "media/ogg_export.h"
#include "document/wave/wave_writer.h"
#include "platform/message_text.h"

namespace {

// A test builds a sine, packs it at the wanted width, writes it behind a wave header and opens it
// as `input_`, which the MP3, FLAC or Ogg encoder then reads. The result is decoded again and
// measured against what the fixture remembers: exact bytes for integer FLAC, loudness and format
// for the lossy codecs. Failure tests feed an encoder a bad path, frame count or format and look
// at the recorded messages and the output's old contents. MakeRender has to run before an encoder
// call, because it fills `input_`, `signal_` and `renderData_` together. The message list is
// shared too, so table tests that count messages on failures clear it for each row.
std::u16string EncoderKeyText(const char* key) {
    char16_t text[512];
    LoadString(0, key, text, 512);
    return text;
}

// The render file's bytes for float samples at a width: 8-bit unsigned, 16/24-bit signed, 32-bit float.
std::vector<uint8_t> RenderBytes(const std::vector<float>& samples, uint16_t bits) {
    // Samples are expected within -1.0 to 1.0 for the integer widths, since nothing here clamps
    // them; a larger value would wrap when cut to its bytes. The test that goes past full scale
    // therefore uses the 32-bit float width.
    std::vector<uint8_t> bytes;
    for (float value : samples) {
        switch (bits) {
            // 8-bit wave samples are unsigned with silence at 128, so 0.5 gives lround(63.5) + 128
            // = 192 and -0.5 gives 64.
            case 8: bytes.push_back(static_cast<uint8_t>(std::lround(value * 127.0) + 128)); break;
            case 16: AppendU16(&bytes, static_cast<uint16_t>(std::lround(value * 32767.0))); break;
            case 24: {
                // The value is rounded as a signed number and then viewed as 32 unsigned bits, so
                // its low three bytes are the two's complement sample, lowest byte first. For
                // example 0.5 becomes 4194304, stored as 00 00 40, and -1 would be stored as FF FF
                // FF.
                const uint32_t v = static_cast<uint32_t>(std::lround(value * 8388607.0));
                bytes.push_back(static_cast<uint8_t>(v));
                bytes.push_back(static_cast<uint8_t>(v >> 8));
                bytes.push_back(static_cast<uint8_t>(v >> 16));
                break;
            }
            default: {
                uint8_t raw[4];
                // The float's own bytes are copied with no scaling, which is what lets a peak of
                // 1.2 reach the encoder unchanged.
                std::memcpy(raw, &value, 4);
                bytes.insert(bytes.end(), raw, raw + 4);
                break;
            }
        }
    }
    return bytes;
}

// Writes a render file the way the renderer does: the writer's header, the samples appended, the
// data, fact and RIFF sizes patched.
void WriteRenderFile(const std::string& path, const std::vector<uint8_t>& data, uint16_t channels, uint32_t rate,
                     uint16_t bits) {
    // The derived fields depend on one another: 24-bit stereo at 48000 Hz has a block of 2 * 24 /
    // 8 = 6 bytes and so 288000 bytes per second. The block size has to be set before the byte
    // rate and is used again below to count frames.
    WaveFormat format{};
    format.formatTag = bits == 32 ? kWaveFormatIeeeFloat : kWaveFormatPcm;
    format.channels = channels;
    format.sampleRate = rate;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSecond = rate * format.blockAlign;
    format.bitsPerSample = bits;
    DLWaveWriter writer;
    DLWaveWriterInit(&writer);
    ASSERT_EQ(DLWaveWriterOpen(&writer, ToUtf16(path).c_str(), &format, kWaveWriterModeHeader), 0);
    DLWaveWriterClose(&writer);
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    // The patch offsets below hold only for a header of exactly 60 bytes, so a writer that lays it
    // out differently stops the helper here and not with a corrupt render file.
    ASSERT_EQ(bytes.size(), 60u);
    bytes.insert(bytes.end(), data.begin(), data.end());
    const uint32_t frames = static_cast<uint32_t>(data.size() / format.blockAlign);
    // Offset 56 takes the data size, 48 the frame count and 4 the RIFF size, which leaves out the
    // first 8 bytes of the file: 60 + data - 8 = 52 + data. For 5000 frames of 16-bit stereo these
    // are 20000, 5000 and 20052.
    const uint32_t patches[][2] = {{56, static_cast<uint32_t>(data.size())}, {48, frames},
                                   {4, static_cast<uint32_t>(52 + data.size())}};
    for (const auto& patch : patches) std::memcpy(&bytes[patch[0]], &patch[1], 4);
    WriteWholeFile(path, bytes);
}

// Holds one open render file at a time, along with the signal it was made from, so that a test can
// compare an export with its source.
class ExportEncoders : public testing::Test {
protected:
    void SetUp() override {
        PrepareMediaFolders();
        // The messages are recorded outside the fixture object, so those of an earlier test would
        // otherwise spoil the counts.
        ClearShownMessages();
    }
    // Runs after a failed ASSERT in the test body as well, so the render file is closed however
    // the test ends.
    void TearDown() override { CloseRenderFileInput(&input_); }

    // A render file of a sine; opened as the encoders' input.
    void MakeRender(uint32_t frames, uint16_t channels, uint32_t rate, uint16_t bits, double amplitude = 0.5) {
        // Table tests call this once per row and the file name stays the same, so the previous
        // row's input is closed before its file is rewritten. On the first call, and in a test's
        // TearDown, the close must also cope with an input that was not opened.
        CloseRenderFileInput(&input_);
        signal_ = SineFrames(frames, channels, rate, 440.0, amplitude);
        renderData_ = RenderBytes(signal_, bits);
        const std::string path = MediaTestPath("TEMP.fw");
        WriteRenderFile(path, renderData_, channels, rate, bits);
        ASSERT_EQ(OpenRenderFileInput(ToUtf16(path).c_str(), &input_), 0) << "the render file fixture does not open";
        // The reader's frame count comes from the patched sizes, so this catches a header that
        // disagrees with the samples before an encoder is blamed for it.
        ASSERT_EQ(input_.dataFrames, frames);
    }

    // Looks in TMPDIR, or in /tmp when the variable is unset. getenv then returns null, from which
    // a std::string must not be built, hence the choice before the path is joined.
    static bool TempFolderHolds(const std::string& name) {
        const char* folder = std::getenv("TMPDIR");
        return FileIsThere(std::string(folder != nullptr ? folder : "/tmp") + "/" + name);
    }

    RenderFileInput input_;
    // Interleaved floats before conversion to the render width, kept as the reference where the
    // export's width differs from the render's.
    std::vector<float> signal_;
    // The sample bytes exactly as they follow the header, so a lossless export can be compared
    // byte for byte.
    std::vector<uint8_t> renderData_;
};

}  // namespace

// Compares raw wave data and not rounded values. FLAC holds signed samples while 8-bit wave data
// is unsigned, so the 8-bit row would reveal an offset of 128 applied in one direction and not in
// the other.
TEST_F(ExportEncoders, FlacComesBackSampleExact) {
    struct Row { const char* name; uint16_t channels; uint16_t bits; };
    const Row kRows[] = {{"8-bit mono", 1, 8}, {"16-bit stereo", 2, 16}, {"24-bit stereo", 2, 24}, {"16-bit mono", 1, 16}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRender(5000, row.channels, 44100, row.bits);
        const std::u16string output = MediaTestPath16("export.flac");
        ASSERT_EQ(FlacEncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting"), 0) << "the FLAC export failed";
        EXPECT_TRUE(ShownMessages().empty()) << "a good export showed a message";
        // -1 is the value the overlay's percentage must hold once no export is running.
        EXPECT_EQ(ProgressPercent, -1) << "the progress overlay was left up";
        const std::u16string decoded = MediaTestPath16("export_back.wav");
        ASSERT_EQ(FlacDecodeToWave(output.c_str(), kFlacNative, decoded.c_str(), 0), 0);
        const WaveContents wave = ReadWave(decoded);
        EXPECT_EQ(wave.bitsPerSample, row.bits);
        EXPECT_EQ(wave.channels, row.channels);
        EXPECT_EQ(wave.sampleRate, 44100u);
        EXPECT_EQ(wave.data, renderData_) << "the FLAC export did not keep every sample";
        EXPECT_FALSE(FileIsThere(MediaTestPath("export.flac.tmp"))) << "the temporary file was left behind";
    }
}

TEST_F(ExportEncoders, FloatRenderBecomesTwentyFourBitFlac) {
    // 3000 stereo frames make 6000 samples, or 18000 bytes once they come back as 24-bit data.
    MakeRender(3000, 2, 48000, 32, 1.2);  // peaks beyond full scale are held at the limits
    const std::u16string output = MediaTestPath16("float.flac");
    ASSERT_EQ(FlacEncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting"), 0);
    const std::u16string decoded = MediaTestPath16("float_back.wav");
    ASSERT_EQ(FlacDecodeToWave(output.c_str(), kFlacNative, decoded.c_str(), 0), 0);
    const WaveContents wave = ReadWave(decoded);
    ASSERT_EQ(wave.bitsPerSample, 24);
    ASSERT_EQ(wave.frames, 3000u);
    // The step is odd, so the samples looked at alternate between the two channels: 0 is left, 97
    // right, 194 left.
    for (size_t i = 0; i < signal_.size(); i += 97) {
        // Three little-endian bytes are joined, moved to the top of 32 bits and shifted back down
        // to spread the sign: FF FF FF becomes FFFFFF00 and then -1.
        const int32_t value = static_cast<int32_t>((wave.data[3 * i] | (wave.data[3 * i + 1] << 8) | (wave.data[3 * i + 2] << 16)) << 8) >> 8;
        // A peak of 1.2 is expected as 1.0 * 8388608, one more than the largest 24-bit sample,
        // 8388607. The tolerance of 2 covers that step as well as rounding.
        const double expected = std::clamp(static_cast<double>(signal_[i]), -1.0, 1.0) * 8388608.0;
        EXPECT_NEAR(value, expected, 2.0) << "float sample " << i << " was converted wrongly";
    }
}

TEST_F(ExportEncoders, EmptyRenderIsAValidEmptyFlac) {
    MakeRender(0, 2, 44100, 16);
    const std::u16string output = MediaTestPath16("empty.flac");
    ASSERT_EQ(FlacEncodeRenderFile(input_, 0, output.c_str(), u"Exporting"), 0) << "an empty render must export";
    FLAC__StreamMetadata info;
    std::string path;
    // libFLAC takes a narrow path, and cutting each UTF-16 unit to one char keeps the name intact
    // only while it is plain ASCII, as this file name is.
    for (char16_t unit : output) path.push_back(static_cast<char>(unit));
    ASSERT_TRUE(FLAC__metadata_get_streaminfo(path.c_str(), &info)) << "the empty export is not a FLAC stream";
    EXPECT_EQ(info.data.stream_info.total_samples, 0u);
    EXPECT_EQ(info.data.stream_info.channels, 2u);
    EXPECT_EQ(info.data.stream_info.sample_rate, 44100u);
}

TEST_F(ExportEncoders, Mp3OutputRateAndBitRate) {
    struct Row { const char* name; uint32_t rate; uint16_t channels; uint16_t bits; uint32_t outputRate; };
    // Rates of 22050 and 32000 Hz are expected to come out at 44100, while 44100 and 48000 Hz stay
    // as they are. The widths vary too, so the integer and float inputs are covered by the same
    // table.
    const Row kRows[] = {
        {"22050 Hz mono goes up to 44100", 22050, 1, 16, 44100},
        {"48000 Hz stereo stays", 48000, 2, 16, 48000},
        {"8-bit render", 44100, 2, 8, 44100},
        {"24-bit render", 32000, 1, 24, 44100},
        {"float render", 48000, 2, 32, 48000},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRender(row.rate, row.channels, row.rate, row.bits);  // one second
        const std::u16string output = MediaTestPath16("export.mp3");
        ASSERT_EQ(Mp3EncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting"), 0) << "the MP3 export failed";
        EXPECT_TRUE(ShownMessages().empty()) << "a good export showed a message";
        std::string path;
        for (char16_t unit : output) path.push_back(static_cast<char>(unit));
        const size_t size = ReadWholeFile(path).size();
        // 320 kbit/s for one second is 40000 bytes, plus the codec's padding frames.
        EXPECT_GT(size, 38000u) << "the MP3 is too small for 320 kbit/s";
        // At 44100 Hz and 320 kbit/s a frame of 1152 samples takes about 1045 bytes, so the limit
        // leaves room for some seven frames beyond the 40000 bytes of signal.
        EXPECT_LT(size, 48000u) << "the MP3 is too large for 320 kbit/s";
        const std::u16string decoded = MediaTestPath16("export_mp3_back.wav");
        ASSERT_EQ(Mp3DecodeToWave(output.c_str(), decoded.c_str(), 0, -1.0f, -1.0f), 0);
        const WaveContents wave = ReadWave(decoded);
        EXPECT_EQ(wave.sampleRate, row.outputRate) << "the MP3 output rate is wrong";
        EXPECT_EQ(wave.channels, row.channels);
        // Loudness is compared because a lossy codec changes single samples and may shift them in
        // time. A sine of amplitude 0.5 has an RMS of about 0.354, in the second channel as well,
        // whose phase shift does not alter it.
        EXPECT_NEAR(Rms16(Samples16(wave)), 0.5 / std::sqrt(2.0), 0.06) << "the encoded signal is not the render's";
    }
}

// The encoder adds silence before the signal and pads the last frame; the LAME tag frame tells a decoder
// how much, so an outside decoder gives back the render's length.
TEST_F(ExportEncoders, Mp3CarriesTheEncoderDelayAndPaddingForGaplessDecoding) {
    // The decoder has to be an outside one, so where the command cannot be run the test is skipped
    // and not failed.
    if (std::system("/usr/bin/ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is missing";
    struct Row { const char* name; uint32_t frames; uint16_t channels; };
    // Neither length fills whole MP3 frames of 1152 samples: 44100 leaves 324 over and 30001
    // leaves 49. The exact length can then come back only if the padding at the end is trimmed as
    // well as the delay at the start.
    const Row kRows[] = {{"one second of stereo", 44100, 2}, {"an odd length of mono", 30001, 1}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        MakeRender(row.frames, row.channels, 44100, 16);
        const std::u16string output = MediaTestPath16("gapless.mp3");
        ASSERT_EQ(Mp3EncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting"), 0) << "the MP3 export failed";
        std::string path;
        for (char16_t unit : output) path.push_back(static_cast<char>(unit));
        const std::string raw = path + ".raw";
        // The raw s16le output has no header, so its size gives the frame count directly: 44100
        // stereo frames are 176400 bytes, divided by 4. The -y option lets the second row
        // overwrite the first row's file.
        ASSERT_EQ(std::system(("/usr/bin/ffmpeg -nostdin -v error -y -i '" + path + "' -f s16le -acodec pcm_s16le '" +
                               raw + "'").c_str()),
                  0)
            << "ffmpeg could not decode the export";
        const size_t frames = ReadWholeFile(raw).size() / (2u * row.channels);
        EXPECT_EQ(frames, row.frames) << "the decoded length is not the render's: the encoder's delay or padding "
                                         "was not trimmed";
    }
}

TEST_F(ExportEncoders, OggKeepsChannelsRateAndLength) {
    struct Row { const char* name; uint16_t channels; uint32_t rate; uint16_t bits; };
    const Row kRows[] = {
        {"16-bit mono", 1, 44100, 16}, {"24-bit stereo", 2, 48000, 24}, {"8-bit stereo", 2, 22050, 8}, {"float mono", 1, 32000, 32},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        // Half a second plus 123 frames gives lengths such as 22173, none of them a multiple of a
        // Vorbis block size, which is a power of two of at least 64. The exact length check below
        // thus depends on the stream's end position cutting the last block short.
        MakeRender(row.rate / 2 + 123, row.channels, row.rate, row.bits);
        const std::u16string output = MediaTestPath16("export.ogg");
        ASSERT_EQ(OggEncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting"), 0) << "the Ogg export failed";
        const std::u16string decoded = MediaTestPath16("export_ogg_back.wav");
        ASSERT_EQ(OggDecodeToWave(output.c_str(), decoded.c_str(), 0), 0);
        const WaveContents wave = ReadWave(decoded);
        EXPECT_EQ(wave.channels, row.channels);
        EXPECT_EQ(wave.sampleRate, row.rate);
        EXPECT_EQ(wave.frames, input_.dataFrames) << "the Ogg stream's length differs from the render";
        EXPECT_NEAR(Rms16(Samples16(wave)), 0.5 / std::sqrt(2.0), 0.05) << "the encoded signal is not the render's";
    }
}

TEST_F(ExportEncoders, UncreatablePathShowsTheSaveError) {
    MakeRender(2000, 1, 44100, 16);
    // The folder is not created, so opening an output below it fails for a reason that all three
    // encoders share.
    const std::u16string output = MediaTestPath16("no-such-folder/export");
    struct Row { const char* name; int32_t (*encode)(const RenderFileInput&, uint64_t, const char16_t*, const char16_t*); };
    // The three encoders have the same signature, so one row type can hold them as function
    // pointers; a change to one signature stops this table from compiling.
    const Row kRows[] = {{"MP3", Mp3EncodeRenderFile}, {"FLAC", FlacEncodeRenderFile}, {"Ogg", OggEncodeRenderFile}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        EXPECT_EQ(row.encode(input_, input_.dataFrames, output.c_str(), u"Exporting"), -1);
        // An ASSERT, because reading the last message below makes sense only if one was recorded.
        ASSERT_EQ(ShownMessageCount(), 1u) << "an uncreatable output must show one message";
        EXPECT_EQ(LastShownMessage(), EncoderKeyText("ER_DLODLSaveError"));
    }
}

TEST_F(ExportEncoders, FailedExportKeepsTheOldFile) {
    MakeRender(2000, 2, 44100, 16);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    struct Row { const char* name; const char* file; };
    const Row kRows[] = {{"MP3 with no frames to encode", "keep.mp3"}, {"FLAC with channels it refuses", "keep.flac"},
                         {"Ogg with a rate it refuses", "keep.ogg"}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        const std::string path = MediaTestPath(row.file);
        WriteWholeFile(path, old);
        const std::u16string output = ToUtf16(path);
        int32_t result;
        // The bad values go into a copy, so `input_` still describes the open render file for the
        // following rows and for the close in TearDown.
        RenderFileInput broken = input_;
        if (std::string(row.file) == "keep.mp3") {
            result = Mp3EncodeRenderFile(input_, 0, output.c_str(), u"Exporting");
            EXPECT_EQ(LastShownMessage(), EncoderKeyText("ER_DLODLSaveError"));
        } else if (std::string(row.file) == "keep.flac") {
            // FLAC allows at most 8 channels, so 9 is turned down when the encoder starts. The
            // message then carries libFLAC's status name in place of the general save error.
            broken.channels = 9;
            result = FlacEncodeRenderFile(broken, broken.dataFrames, output.c_str(), u"Exporting");
            EXPECT_EQ(LastShownMessage(), u"ERROR: initializing encoder: FLAC__STREAM_ENCODER_INIT_STATUS_INVALID_NUMBER_OF_CHANNELS\n")
                << "a refused FLAC start must show the encoder's status";
        } else {
            broken.sampleRate = 0;
            result = OggEncodeRenderFile(broken, broken.dataFrames, output.c_str(), u"Exporting");
            EXPECT_EQ(LastShownMessage(), EncoderKeyText("ER_DLODLSaveError"));
        }
        EXPECT_LT(result, 0) << "the failed export reported success";
        EXPECT_EQ(ShownMessageCount(), 1u);
        // The three old bytes must survive, which means the existing file may be replaced only
        // after an encode has succeeded.
        EXPECT_EQ(ReadWholeFile(path), old) << "a failed export damaged the existing output";
        EXPECT_FALSE(FileIsThere(path + ".tmp")) << "a failed export left its temporary file";
    }
}

TEST_F(ExportEncoders, OutputsOutsideLatin1GoThroughTheTemporaryFolder) {
    MakeRender(4000, 2, 44100, 16);
    struct Row { const char* name; const char* file; const char* temporary; bool flac; };
    // The names start with a three-byte UTF-8 sequence, which stands for a character far above
    // U+00FF. The third field is the fixed file name that must be gone from the temporary folder
    // afterwards.
    const Row kRows[] = {{"FLAC", "\xE6\x9B\xB2.flac", "__tflac_out__.flac", true}, {"Ogg", "\xE6\x9B\xB2.ogg", "__togg_out__.ogg", false}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        const std::string path = MediaTestPath(row.file);
        WriteWholeFile(path, {'o', 'l', 'd'});
        const std::u16string output = ToUtf16(path);
        const int32_t result = row.flac ? FlacEncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting")
                                        : OggEncodeRenderFile(input_, input_.dataFrames, output.c_str(), u"Exporting");
        EXPECT_EQ(result, 0);
        // The old file had 3 bytes, so a size above 100 shows that it was really replaced and not
        // merely left in place with a success code.
        EXPECT_GT(ReadWholeFile(path).size(), 100u) << "the export did not reach a path outside Latin-1";
        EXPECT_FALSE(TempFolderHolds(row.temporary)) << "the temporary file was left in the temporary folder";
    }
}
