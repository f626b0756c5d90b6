// The playback renderer: each region's file placed in the host's blocks (silence while stopped, a region
// starting inside a block, mono files on stereo outputs, beyond the file's end, overlapping regions), the
// resampled road when the rates differ, headers re-read at activation, the render gate, the "ARAlog"
// limits, and the whole road from export to Korvo's write-back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ara_plugin_extension.h"
#include "feplink_test_home.h"
#include "mock_host.h"
#include "platform_text.h"
#include "playback_renderer.h"

namespace {

// Drives the playback renderer one block at a time and compares its output with the ramp or sine
// that filled the region's file. AddRegion gives its sources silent audio, so a ramp value in the
// output must have come from the file and not from the source. The usual order is AddRegion,
// WriteWave to the region's getWavePath(), setRenderingActive(true), then Render. The missing-file
// and export tests write a file after activation instead, to check that the renderer picks it up
// later.
constexpr double kPi = 3.14159265358979323846;

// Writes a 16-bit PCM WAVE file; extraChunk bytes of a "LIST" chunk go before "data" when not 0.
void WriteWave(const std::wstring& widePath, uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples,
               uint32_t extraChunk = 0) {
    const std::string path = WideToUtf8(widePath);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    // Both writers put the low byte first by shifting, so the file is little-endian, as RIFF
    // requires, whatever the machine's byte order.
    const auto u32 = [&file](uint32_t v) {
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        file.write(b, 4);
    };
    const auto u16 = [&file](uint16_t v) {
        const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        file.write(b, 2);
    };
    // The samples are interleaved, so their count already covers all channels.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    // 36 is "WAVE" (4), the whole "fmt " chunk (24) and the "data" header (8). One second of mono
    // at 44100 Hz with a 26-byte extra chunk gives 36 + 88200 + 34 = 88270.
    u32(36 + dataBytes + (extraChunk != 0 ? 8 + extraChunk : 0));
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    // No pad byte follows the chunk, and RIFF chunks start on even offsets, so extraChunk must be
    // even.
    if (extraChunk != 0) {
        file.write("LIST", 4);
        u32(extraChunk);
        // The filler reads as the 16-bit value 32639, far above any ramp value, so playing the
        // chunk as audio shows up at once.
        file.write(std::string(extraChunk, '\x7f').data(), extraChunk);
    }
    file.write("data", 4);
    u32(dataBytes);
    for (int16_t s : samples) {
        u16(static_cast<uint16_t>(s));
    }
}

// Sample f of the ramp files: distinct, never 0.
int16_t Ramp(size_t f) { return static_cast<int16_t>(f % 1000 + 1); }

// Interleaves the channels and multiplies channel c by c + 1, so frame 4 holds 5 on the left and
// 10 on the right and swapped channels are noticed. The ramp repeats every 1000 frames, so frames
// 0 and 1000 look alike. A sign of -1 makes a second file that can be told from the first at every
// sample.
std::vector<int16_t> RampSamples(size_t frames, uint16_t channels, int16_t sign = 1) {
    std::vector<int16_t> samples;
    for (size_t f = 0; f < frames; ++f) {
        for (uint16_t c = 0; c < channels; ++c) {
            samples.push_back(static_cast<int16_t>(sign * Ramp(f) * (c + 1)));
        }
    }
    return samples;
}

// Converts a 16-bit file value to the float expected at the output; the divisor is 32767, so 32767
// maps to exactly 1.0.
float Level(int value) { return static_cast<float>(value) / 32767.0f; }

// A document with one bound playback renderer and its output buffers.
class PlaybackRendererTest : public testing::Test {
protected:
    // Clears what earlier tests of the process left behind: region files and log, the fake Korvo's
    // desktop entry, and recorded assertions, which would otherwise be counted as this test's. The
    // document comes first because the extension binds to its controller.
    void SetUp() override {
        ClearSharedFolder();
        RemoveFakeKorvo();
        MockHost::Assertions();
        document = std::make_unique<MockDocument>();
        extension = std::make_unique<ARA::PlugIn::PlugInExtension>();
        ASSERT_TRUE(extension->bindToDocumentControllerWithRoles(&document->controller(), ARA::kPlaybackRendererRole,
                                                                 ARA::kPlaybackRendererRole));
        renderer = static_cast<AmbrelLinkARAPlaybackRenderer*>(extension->getPlaybackRenderer());
        ASSERT_NE(renderer, nullptr) << "binding in the playback-renderer role made no renderer";
    }
    // The extension goes first, since it is bound to the controller that the document owns.
    void TearDown() override {
        extension.reset();
        document.reset();
    }

    AmbrelLinkARAPlaybackRegion* AddRegion(double sourceRate, int channels, const std::string& name, double start,
                                           double seconds, double playbackStart) {
        // Four seconds of source audio, 176400 frames at 44100 Hz, so start plus seconds should
        // stay within 4.
        const size_t frames = static_cast<size_t>(sourceRate * 4);
        std::vector<std::vector<float>> audio(static_cast<size_t>(channels), Constant(frames, 0.0f));
        // The name becomes part of both persistent IDs, so use a different one for each region of
        // a test.
        auto* source = document->addSource("src-" + name, sourceRate, channels, audio);
        auto* region = document->addRegion(document->addModification(source, "mod-" + name), name, start, seconds,
                                           playbackStart);
        // Adding a region while rendering is active is reported as an assertion, so call AddRegion
        // before setRenderingActive(true).
        renderer->addPlaybackRegion(region);
        return region;
    }

    // Renders one block of frames at position into channels fresh buffers filled with 9.0 first.
    std::vector<std::vector<float>> Render(int channels, int64_t position, int64_t frames, bool playing = true,
                                           double hostRate = 44100.0) {
        // 9.0 lies outside the range of normal samples, so an output the renderer left unwritten
        // cannot pass for silence or for file audio.
        std::vector<std::vector<float>> out(static_cast<size_t>(channels), std::vector<float>(frames, 9.0f));
        std::vector<float*> pointers;
        for (auto& channel : out) {
            pointers.push_back(channel.data());
        }
        renderer->renderPlaybackRegions(pointers.data(), channels, position, frames, playing, hostRate);
        return out;
    }

    // Reads the log afresh on each call; it is empty until something is logged, as SetUp clears
    // the folder.
    std::string Log() { return ReadFileBytes(SharedFolderPath() + "/ARAlog"); }

    // Runs body in a fresh process of this program (GoogleTest runs the test again up to this point):
    // "ARAlog" takes each kind of render message at most 10 times a process, and earlier tests of this
    // process may have used them up. The child's failures are printed there and fail the test here.
    template <typename Body>
    void InFreshProcess(Body body) {
        // The "threadsafe" style starts the program again, so the message counts begin at zero; a
        // plain fork would inherit the used-up ones. The new process has its own temporary home,
        // so files and log lines written by body are not seen by the parent.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A failed ASSERT in body only leaves the lambda, so HasFailure() is still reached and
        // turns it into exit code 1. Leaving through std::exit also runs the static destructors,
        // which remove the child's temporary home.
        EXPECT_EXIT(
            {
                body();
                std::exit(testing::Test::HasFailure() ? 1 : 0);
            },
            testing::ExitedWithCode(0), "")
            << "the render messages were not as expected in a fresh process (its output above)";
    }

    std::unique_ptr<MockDocument> document;
    std::unique_ptr<ARA::PlugIn::PlugInExtension> extension;
    // Obtained from the extension and not deleted here; it must not be used once the extension is
    // reset.
    AmbrelLinkARAPlaybackRenderer* renderer = nullptr;
};

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST_F(PlaybackRendererTest, PlacesTheRegionFileInTheHostsBlocks) {
    // Region "late" starts 300 frames into the first block of 512; region "mono" plays on a stereo output.
    auto* late = AddRegion(44100, 2, "late", 0.0, 1.0, 300.0 / 44100.0);
    WriteWave(late->getWavePath(), 44100, 2, RampSamples(44100, 2));
    renderer->setRenderingActive(true);

    struct Row {
        const char* name;
        int64_t position;
        size_t frame;      // output frame checked
        float left, right;  // expected values there
    };
    // The file frame is position + output frame - 300. Output frames 299 and 300 check the
    // region's edge; frame 511 (file frame 211) and the next block's frame 0 (file frame 212)
    // check that no frame is lost or repeated between blocks, with 213 expected on the left and
    // 426 on the right.
    const Row rows[] = {
        {"before the region", 0, 0, 0.0f, 0.0f},
        {"last frame before the region", 0, 299, 0.0f, 0.0f},
        {"region's first frame", 0, 300, Level(Ramp(0)), Level(2 * Ramp(0))},
        {"end of the first block", 0, 511, Level(Ramp(211)), Level(2 * Ramp(211))},
        {"next block continues at file frame 212", 512, 0, Level(Ramp(212)), Level(2 * Ramp(212))},
        {"further on", 1024, 100, Level(Ramp(1024 + 100 - 300)), Level(2 * Ramp(1024 + 100 - 300))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto out = Render(2, row.position, 512);
        EXPECT_FLOAT_EQ(out[0][row.frame], row.left) << "the left output is wrong";
        EXPECT_FLOAT_EQ(out[1][row.frame], row.right) << "the right output is wrong";
    }
    // The same block held file audio from frame 300 on while playing, so zeros throughout show
    // that the stopped state alone silences it.
    const auto stopped = Render(2, 0, 512, false);
    for (const auto& channel : stopped) {
        for (float v : channel) {
            ASSERT_EQ(v, 0.0f) << "a stopped host did not get silence";
        }
    }
}

TEST_F(PlaybackRendererTest, MonoFilesPlayOnEveryOutputChannel) {
    auto* mono = AddRegion(44100, 1, "mono", 0.0, 1.0, 0.0);
    WriteWave(mono->getWavePath(), 44100, 1, RampSamples(44100, 1));
    renderer->setRenderingActive(true);
    // The block starts well inside the file, so a renderer that ignored the position would still
    // pass at frame 1000 of the ramp's repeat but not without a region of its own length; every
    // frame of both outputs is compared.
    const auto out = Render(2, 1000, 256);
    for (size_t k = 0; k < 256; ++k) {
        ASSERT_FLOAT_EQ(out[0][k], Level(Ramp(1000 + k))) << "the mono file's sample is wrong at " << k;
        ASSERT_FLOAT_EQ(out[1][k], out[0][k]) << "the second channel differs from the first at " << k;
    }
}

TEST_F(PlaybackRendererTest, TheLaterRegionWinsWhereRegionsOverlap) {
    auto* first = AddRegion(44100, 1, "first", 0.0, 1.0, 0.0);
    auto* second = AddRegion(44100, 1, "second", 0.0, 1.0, 0.0);
    WriteWave(first->getWavePath(), 44100, 1, RampSamples(44100, 1));
    // The negated file shows which region was heard, and also that they are not mixed: at frame 10
    // the files hold 11 and -11, which would add up to 0, while -11 is expected.
    WriteWave(second->getWavePath(), 44100, 1, RampSamples(44100, 1, -1));
    renderer->setRenderingActive(true);
    const auto out = Render(1, 0, 64);
    EXPECT_FLOAT_EQ(out[0][10], -Level(Ramp(10))) << "the region earlier in the list won";
}

TEST_F(PlaybackRendererTest, BeyondTheFilesEndIsSilentAndLogged) {
    InFreshProcess([this] {
        // A one-second region whose file holds only half a second.
        auto* region = AddRegion(44100, 1, "short", 0.0, 1.0, 0.0);
        WriteWave(region->getWavePath(), 44100, 1, RampSamples(22050, 1));
        renderer->setRenderingActive(true);
        // The block starts at file frame 21950, so output 99 is frame 22049, the file's last with
        // ramp value 50, and output 100 is the first one past it.
        const auto inside = Render(1, 22050 - 100, 512);
        EXPECT_FLOAT_EQ(inside[0][99], Level(Ramp(22049))) << "the file's last frame did not play";
        EXPECT_EQ(inside[0][100], 0.0f) << "frames past the file's audio are not silent";
        // Frame 30000 is still inside the one-second region of 44100 frames but past the file's
        // 22050, so the silence comes from the file's length and not from the region's end.
        const auto beyond = Render(1, 30000, 512);
        for (float v : beyond[0]) {
            ASSERT_EQ(v, 0.0f) << "a block beyond the file's audio is not silent";
        }
        // The search starts at the colon, leaving out whatever the log line has before it.
        EXPECT_NE(Log().find(": Samples requested outside file samplePosition: 30000, samplesToRender: 512, "
                             "requestedWaveDataSizeSamples: 22050\n"),
                  std::string::npos)
            << "the outside-file message is missing: " << Log();
    });
}

TEST_F(PlaybackRendererTest, ResamplesASourceOfAnotherRate) {
    auto* region = AddRegion(48000, 1, "hires", 0.0, 2.0, 0.0);
    std::vector<int16_t> sine(96000);
    for (size_t f = 0; f < sine.size(); ++f) {
        // A sine can be computed for any output time, so the resampled result needs no reference
        // file. Played without resampling at 44100 Hz, it would sound at 440 * 44100 / 48000 =
        // 404.25 Hz and miss the expected values.
        sine[f] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * kPi * 440.0 * f / 48000.0)));
    }
    WriteWave(region->getWavePath(), 48000, 1, sine);
    renderer->setRenderingActive(true);
    // The blocks are not contiguous, so the renderer must find its place anew: host frame 4410 is
    // file frame 4800, and 44100 is 48000. Checking a full second in also reveals an error that
    // grows with time.
    for (int64_t position : {int64_t{0}, int64_t{4410}, int64_t{44100}}) {
        SCOPED_TRACE(position);
        const auto out = Render(1, position, 512);
        double worst = 0.0;
        // At position 0 the file has nothing before the block, so a filter that looks back meets
        // an edge there; the first 64 outputs are left out.
        for (size_t k = (position == 0 ? 64 : 0); k < 512; ++k) {
            const double expected = 16000.0 / 32767.0 * std::sin(2.0 * kPi * 440.0 * (position + k) / 44100.0);
            worst = std::max(worst, std::fabs(out[0][k] - expected));
        }
        // The sine peaks at about 0.488, so the tolerance is roughly 4 percent of it.
        EXPECT_LT(worst, 0.02) << "the resampled block differs from the sine at 44100 Hz by " << worst;
    }
}

TEST_F(PlaybackRendererTest, AFileRewrittenWithALongerHeaderPlaysAfterTheNextActivation) {
    auto* region = AddRegion(44100, 1, "rewritten", 0.0, 1.0, 0.0);
    WriteWave(region->getWavePath(), 44100, 1, RampSamples(44100, 1));
    renderer->setRenderingActive(true);
    // Plays the short-header file first, so the renderer has already worked with the old data
    // offset when the file changes.
    EXPECT_FLOAT_EQ(Render(1, 0, 64)[0][5], Level(Ramp(5)));
    renderer->setRenderingActive(false);
    // The extra chunk moves the samples from byte 44 to byte 78. With the old offset, frames 0 and
    // 5 would come from bytes 44 and 54, both inside the filler, so the checks below would fail.
    WriteWave(region->getWavePath(), 44100, 1, RampSamples(44100, 1, -1), 26);
    renderer->setRenderingActive(true);
    const auto out = Render(1, 0, 64);
    EXPECT_FLOAT_EQ(out[0][5], -Level(Ramp(5))) << "the longer header was not read at activation";
    EXPECT_FLOAT_EQ(out[0][0], -Level(Ramp(0))) << "the first sample came from inside the extra chunk";
}

TEST_F(PlaybackRendererTest, MissingFilesAndAClosedGatePlaySilence) {
    auto* region = AddRegion(44100, 1, "missing", 0.0, 1.0, 0.0);
    renderer->setRenderingActive(true);
    InFreshProcess([&] {
        // Fifteen blocks are more than the limit of 10 messages, so the upper bound below is
        // really put to the test.
        for (int block = 0; block < 15; ++block) {
            const auto out = Render(1, block * 64, 64);
            ASSERT_EQ(out[0][0], 0.0f) << "a region without a file did not play silence";
        }
        const size_t logged = Count(Log(), ": Error opening audio:\n");
        EXPECT_GE(logged, 1u) << "a missing region file was never logged";
        EXPECT_LE(logged, 10u) << "a missing region file was logged more than 10 times a process";
        EXPECT_NE(Log().find(WideToUtf8(region->getWavePath())), std::string::npos) << "the path was not logged";
    });

    // Back in the parent process, where the file has been missing since activation. It is written
    // before editing begins, so the silence that follows can only be due to the closed gate.
    WriteWave(region->getWavePath(), 44100, 1, RampSamples(44100, 1));
    document->controller().beginEditing();
    EXPECT_EQ(Render(1, 0, 64)[0][5], 0.0f) << "a renderer read the document while the host edited it";
    document->controller().endEditing();
    // No new activation happens in between, so a file that appears while rendering is active must
    // be found without one.
    EXPECT_FLOAT_EQ(Render(1, 0, 64)[0][5], Level(Ramp(5))) << "the region did not play once the gate opened";
}

TEST_F(PlaybackRendererTest, ChangingRegionsWhileRenderingIsReportedAndDone) {
    AddRegion(44100, 1, "a", 0.0, 1.0, 0.0);
    renderer->setRenderingActive(true);
    // Set up by hand because the region has to exist before it is added to the active renderer as
    // a step of its own.
    auto* source = document->addSource("later", 44100, 1, {Constant(100, 0.f)});
    auto* region = document->addRegion(document->addModification(source, "later"), std::string("b"), 0.0, 0.001);
    renderer->addPlaybackRegion(region);
    // Compares the whole list, so exactly one report is required. Reading it also clears it, and
    // the check after the removal sees only the removal's report.
    EXPECT_EQ(MockHost::Assertions(), std::vector<std::string>{"!_isRendering"})
        << "adding a region while rendering was not reported";
    EXPECT_EQ(renderer->getPlaybackRegions().back(), region) << "the region was not added after the report";
    renderer->removePlaybackRegion(region);
    EXPECT_EQ(MockHost::Assertions(), std::vector<std::string>{"!_isRendering"});
    EXPECT_EQ(renderer->getPlaybackRegions().size(), 1u) << "the region was not removed after the report";
}

// The whole road: export on an analysis request, play the exported file, then play what Korvo wrote back.
TEST_F(PlaybackRendererTest, PlaysTheExportAndThenKorvosWriteBack) {
    // SetUp removed the fake Korvo, so it must be installed before the export that is to start it.
    InstallFakeKorvo();
    std::vector<float> audio(44100 * 2);
    for (size_t f = 0; f < audio.size(); ++f) {
        // Scaled by the same 32767 as Level, so the exported 16-bit values can be compared with
        // the ramp directly.
        audio[f] = static_cast<float>(Ramp(f)) / 32767.0f;
    }
    auto* source = document->addSource("song", 44100, 1, {audio});
    // The region takes its audio from 0.5 s into the source but plays at time 0, so the source
    // offset and the playback position cannot be confused.
    auto* region = document->addRegion(document->addModification(source, "take"), std::string("Vocals"), 0.5, 1.0, 0.0);
    renderer->addPlaybackRegion(region);
    renderer->setRenderingActive(true);
    EXPECT_EQ(Render(1, 0, 64)[0][3], 0.0f) << "a region played before its file existed";
    // The export runs as a task, so finishExports must come before anything that relies on the
    // file.
    document->controller().requestAudioSourceContentAnalysis(source, {kFepLinkContentType});
    document->finishExports();
    // Korvo runs as a separate process, so the record is polled, for up to 5 seconds by default.
    ASSERT_EQ(PathsOpenedInKorvo(1).size(), 1u) << "Korvo was not started on the export";
    const auto exported = Render(1, 0, 64);
    // 0.5 s is 22050 source frames, so output 3 is source frame 22053, with ramp value 54.
    EXPECT_FLOAT_EQ(exported[0][3], Level(Ramp(22050 + 3))) << "the exported file did not play";

    // Korvo's update-source writes the edited audio back over the same file.
    WriteWave(region->getWavePath(), 44100, 1, RampSamples(44100, 1, -1));
    // Drops the changes recorded so far, so those found below come from the write-back and not
    // from the export.
    document->host.changes.clear();
    // The host's update call comes before the next Render; it is where the change to the file is
    // expected to be reported.
    document->controller().hostNotifyModelUpdates();
    EXPECT_FALSE(document->host.changes.empty()) << "the host was not told the region's content changed";
    // Output 3 of the block at 64 is frame 67 of the file, which starts at the region's start, so
    // -68 is expected, against a positive value before the write-back.
    const auto edited = Render(1, 64, 64);
    EXPECT_FLOAT_EQ(edited[0][3], -Level(Ramp(67))) << "the written-back file did not play";
    RemoveFakeKorvo();
}
