// Rendering a hosted instrument's notes with the test instrument: the note slot, the rendered file's
// name, frames and format, the MIDI notes sent, the faded tails, each failure's message, and the
// sanitised instrument name.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/wave/wave_reader.h"
#include "platform/folders.h"
#include "scripting/instruments/vst_instrument_render.h"
#include "storage/open_file_queue.h"
#include "test_instrument_fixture.h"

namespace {

// Renders notes through a loaded instrument into wave files, then reads the files back and
// measures their samples. DLRenderVstInstrumentSamples builds the notes and the file name itself,
// while QDVSTRenderNotes, reached through RenderThree, takes both from the test. Either one needs
// an instrument loaded first. The slot length, the fade and the name cleaning are checked on their
// own, without an instrument. Rendered files go to the shared folder, so the tests delete them
// again.
std::string Utf8Of(const std::u16string& text) { return WideToUtf8(text.c_str()); }

// The 16-bit stereo samples of a wave file, interleaved; empty when it cannot be read.
struct WaveSamples {
    uint32_t rate = 0;
    uint32_t channels = 0;
    uint32_t bits = 0;
    std::vector<int16_t> samples;
};

// The wave reader only supplies the format and the position of the data; the samples are then read
// straight from the file. The byte count is halved to get 16-bit values, so the samples mean
// something only if the returned bit depth is 16, which the caller has to check.
WaveSamples ReadWave(const std::u16string& path) {
    WaveSamples result;
    DLWaveReader reader{};
    if (DLWaveReaderOpen(&reader, path.c_str(), 0) != 0 || reader.format == nullptr) return result;
    result.rate = reader.format->sampleRate;
    result.channels = reader.format->channels;
    result.bits = reader.format->bitsPerSample;
    // Offset and size are copied out before the close so that nothing is taken from a closed
    // reader.
    const uint32_t offset = reader.dataOffset;
    const uint32_t size = reader.dataSize;
    DLWaveReaderClose(&reader);
    std::ifstream file(std::filesystem::path(Utf8Of(path)), std::ios::binary);
    file.seekg(offset);
    result.samples.resize(size / 2);
    file.read(reinterpret_cast<char*>(result.samples.data()), static_cast<std::streamsize>(size));
    return result;
}

std::u16string SharedFile(const char16_t* name) {
    char16_t path[1024];
    GetSharedFolderPath(path, name);
    return path;
}

class VstInstrumentRender : public TestInstrumentFixture {
protected:
    void TearDown() override {
        // The queue is emptied after each test so that a rendered file queued by one is not found
        // by the next.
        EmptyOpenFileQueue();
        TestInstrumentFixture::TearDown();
    }
    // Renders pitches 36..60 in steps of 12 into a scratch file.
    bool RenderThree(const std::u16string& target) {
        // Hold and gap together fill one slot: 163840 / 44100 is about 3.715 s, which leaves a
        // hold of about 1.715 s before the 2 s gap.
        const float hold = static_cast<float>(VstRenderedSlotSeconds(nullptr) - 2.0);
        const float holds[3] = {hold, hold, hold};
        const float gaps[3] = {2.0f, 2.0f, 2.0f};
        const uint8_t pitches[3] = {36, 48, 60};
        const float velocities[3] = {1.0f, 1.0f, 1.0f};
        return QDVSTRenderNotes(44100, 3, holds, gaps, pitches, velocities, target.c_str());
    }
};

TEST_F(VstInstrumentRender, TheSlotIsTheShortestWholeNumberOfAnalysisBlocksOfThreeSeconds) {
    uint32_t blocks = 0;
    // Three seconds at 44100 Hz are 132300 samples. Four blocks hold 131072, just too few, so the
    // slot takes five, or 163840 samples.
    const double slot = VstRenderedSlotSeconds(&blocks);
    // 512-sample hops, 64 frames a block: 32768 samples a block, five of them.
    EXPECT_EQ(blocks, 5u);
    EXPECT_NEAR(slot, 5 * 32768.0 / 44100.0, 1e-9) << "the note slot has the wrong length";
}

TEST_F(VstInstrumentRender, TheRenderedFileIsNamedForThePlugInTheInstrumentAndTheSettings) {
    // A plug-in file named Synth.
    const std::string folder = ::testing::TempDir() + "/Synth.vst3";
    std::filesystem::create_directories(folder + "/Contents/x86_64-linux");
    std::filesystem::copy_file(TestInstrumentPath("TestSynth") + "/Contents/x86_64-linux/TestSynth.so",
                               folder + "/Contents/x86_64-linux/Synth.so",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(DLInitVstInstrument(Utf8ToWide(folder).c_str()));
    char16_t name[kVstNameUnits] = u"Pad";
    ASSERT_TRUE(DLRenderVstInstrumentSamples(name, 36, 60, 12, 0xFF00)) << "the render failed";
    // The dots separate the fields: plug-in, instrument, lowest pitch, highest pitch, step, the
    // slot's block count and the settings in lower-case hexadecimal.
    const std::u16string target = SharedFile(u"#Synth#.Pad.36.60.12.5.ff00.wav");
    EXPECT_TRUE(std::filesystem::exists(Utf8Of(target))) << "no file of the expected name was written";
    EXPECT_FALSE(std::filesystem::exists(Utf8Of(SharedFile(u"TEMP.fw")))) << "the render file was left";
    bool queued = false;
    for (uint32_t i = 0; i < OpenFileQueue.count; ++i) queued = queued || target == OpenFileQueue.entries[i].path;
    EXPECT_TRUE(queued || ShownMessageCount() == 0) << "the rendered file was neither queued nor opened";
    // The plug-in is released before the folder it was loaded from is deleted.
    QDVSTReset();
    std::filesystem::remove(Utf8Of(target));
    std::filesystem::remove_all(folder);
}

TEST_F(VstInstrumentRender, PitchesAreSentAnOctaveUpAndAtMost127Notes) {
    ASSERT_TRUE(Init("TestSynthNoView"));
    char16_t name[kVstNameUnits] = u"Keys";
    ASSERT_TRUE(DLRenderVstInstrumentSamples(name, 24, 97, 12, 0));
    // Steps of 12 from 24 give seven pitches up to 96, since 108 would pass the limit of 97; each
    // is sent 12 higher, so 24 arrives as 36 and 96 as 108.
    EXPECT_EQ(NotesPlayed(), (std::vector<int>{36, 48, 60, 72, 84, 96, 108})) << "the wrong MIDI notes were sent";
    std::filesystem::remove(Utf8Of(SharedFile(u"#TestSynthNoView#.Keys.24.97.12.5.0.wav")));
}

TEST_F(VstInstrumentRender, TheFileHoldsEveryFrameOfEverySlotInStereoWithSilentTailEnds) {
    ASSERT_TRUE(Init("TestSynthNoView"));
    const std::u16string target = SharedFile(u"render_frames.wav");
    ASSERT_TRUE(RenderThree(target));
    const WaveSamples wave = ReadWave(target);
    EXPECT_EQ(wave.rate, 44100u);
    EXPECT_EQ(wave.channels, 2u);
    EXPECT_EQ(wave.bits, 16u);
    // The slot is rebuilt with the same narrowing to float as in RenderThree, so both round alike
    // and the frame counts can be compared exactly.
    const float slot = static_cast<float>(VstRenderedSlotSeconds(nullptr) - 2.0) + 2.0f;
    int64_t frames = 0;
    // The total is rounded after each slot instead of once at the end: 163840, 327680, 491520.
    // With two channels that makes 983040 samples.
    for (int i = 0; i < 3; ++i) frames = static_cast<int64_t>(slot * 44100.0 + 0.5 + static_cast<double>(frames));
    ASSERT_EQ(static_cast<int64_t>(wave.samples.size()), frames * 2) << "the file does not hold N stereo frames";
    // The instrument's release lasts 3 s, longer than the gap: the last 0.2 s of each slot are silent,
    // while the release still sounds half a second after its note-off.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int64_t start = static_cast<int64_t>(44100.0 * i * slot + 0.5);
        const int64_t end = static_cast<int64_t>(44100.0 * (i + 1) * slot + 0.5);
        int peakTail = 0;
        // The last 0.2 s are 8820 frames; the scan starts two frames late to allow for rounding at
        // the slot's edge. Index 2x is the left sample and 2x + 1 the right.
        for (int64_t x = end - static_cast<int64_t>(0.2 * 44100) + 2; x < end; ++x) {
            peakTail = std::max({peakTail, std::abs(static_cast<int>(wave.samples[static_cast<size_t>(2 * x)])),
                                 std::abs(static_cast<int>(wave.samples[static_cast<size_t>(2 * x + 1)]))});
        }
        EXPECT_EQ(peakTail, 0) << "the tail still sounds in the last 0.2 s of the slot";
        int peakRelease = 0;
        // Note-off comes 2 s before the slot ends and the fade starts 1 s before it, so a point
        // 1.5 s before the end lies in the release but ahead of the fade. The 200 frames read from
        // there last under 5 ms.
        const int64_t releaseAt = start + static_cast<int64_t>((slot - 1.5) * 44100);
        for (int64_t x = releaseAt; x < releaseAt + 200; ++x) {
            peakRelease = std::max(peakRelease, std::abs(static_cast<int>(wave.samples[static_cast<size_t>(2 * x)])));
        }
        EXPECT_GT(peakRelease, 1000) << "the release was cut before the fade";
    }
    std::filesystem::remove(Utf8Of(target));
}

TEST_F(VstInstrumentRender, TailsFadeLinearlyFromMidGapToSilenceBeforeTheSlotEnds) {
    // Two slots of 1 s hold and 1 s gap at 100 Hz: fade from 1.5 s to 1.8 s of each slot.
    const float holds[2] = {1.0f, 1.0f};
    const float gaps[2] = {1.0f, 1.0f};
    // The buffer holds one channel after the other, 400 frames each, unlike the interleaved wave
    // file. It is filled with ones so that each result is the fade's gain itself.
    std::vector<float> output(2 * 400, 1.0f);
    QDVSTFadeNoteTails(output.data(), holds, gaps, 100, 2, 400, 2);
    for (int channel = 0; channel < 2; ++channel) {
        const float* samples = output.data() + channel * 400;
        for (int slot = 0; slot < 2; ++slot) {
            const int s = slot * 200;
            EXPECT_EQ(samples[s + 149], 1.0f) << "the fade began before the middle of the gap";
            // The gain at frame n of a slot is (180 - n) / 31: 30/31 at 150, 15/31 at 165 and zero
            // at 180. The first faded frame is therefore already a step below full level.
            EXPECT_NEAR(samples[s + 150], 30.0f / 31.0f, 1e-6) << "the fade does not start at full level";
            EXPECT_NEAR(samples[s + 165], 15.0f / 31.0f, 1e-6) << "the fade is not linear";
            EXPECT_EQ(samples[s + 180], 0.0f) << "the slot's last 0.2 s are not silent";
            EXPECT_EQ(samples[s + 199], 0.0f);
        }
    }
}

TEST_F(VstInstrumentRender, EachPlugInFailureShowsItsCode) {
    struct Row {
        const char* failure;
        const char* key;
        int code;  // -1: no number
        bool renders;
    };
    // The parameter hand-over runs inside the render and makes the first setActive and
    // setProcessing calls, so "#2" aims at the render's own. A plain "process" already fails in
    // the hand-over and shows that step's message. Failing to stop processing (code 8) is reported
    // but still counts as a render, while failing to deactivate (code 9) does not.
    const Row rows[] = {
        {"setupProcessing", "ER_QDVSTProcessError", 1, false},
        {"process", "ER_QDVSTSetParameters", 4, false},
        {"activateBus.event", "ER_QDVSTActivateInputEventBusError", -1, false},
        {"activateBus.audio", "ER_QDVSTProcessError", 2, false},
        {"setActive#2", "ER_QDVSTProcessError", 5, false},
        {"setProcessing#2", "ER_QDVSTProcessError", 6, false},
        {"process.audio", "ER_QDVSTProcessError", 7, false},
        {"setProcessing.off#2", "ER_QDVSTProcessError", 8, true},
        {"setActive.off#2", "ER_QDVSTProcessError", 9, false},
    };
    const std::u16string target = SharedFile(u"render_failure.wav");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failure);
        QDVSTReset();
        FailCall(row.failure);
        ASSERT_TRUE(Init("TestSynthFailing"));
        // The failure is already set during the load, so messages are cleared after it and the one
        // counted below must come from the render.
        ClearShownMessages();
        EXPECT_EQ(RenderThree(target), row.renders) << "the render's answer is wrong";
        ASSERT_EQ(ShownMessageCount(), 1u) << "the failure showed no message, or more than one";
        EXPECT_EQ(LastShownMessage(), row.code < 0 ? KeyMessage(row.key) : KeyMessage(row.key, row.code));
        // The file must exist exactly when the render answers true, so a failure late in the work
        // may not leave a partial file. It is removed after each row, or the next row would find
        // it.
        EXPECT_EQ(std::filesystem::exists(Utf8Of(target)), row.renders) << "a failed render left a file";
        std::filesystem::remove(Utf8Of(target));
        unsetenv("KORVO_TEST_INSTRUMENT_FAILS");
    }
}

TEST(VstInstrumentName, KeepsLettersDigitsSpacesBracketsDashesAndUnderscores) {
    // Other characters are dropped, not replaced: only the '#' goes from "Strings (Legato) #2".
    // Accented letters count as letters, a name with nothing left becomes "VST Instrument", and
    // 200 letters are cut to 127.
    const struct {
        std::u16string given;
        std::u16string kept;
    } rows[] = {
        {u"Strings (Legato) #2", u"Strings (Legato) 2"},
        {u"!!!...", u"VST Instrument"},
        {u"", u"VST Instrument"},
        {u"Piano.Soft_1-b", u"PianoSoft_1-b"},
        {u"Chœur été", u"Chœur été"},
        {std::u16string(200, u'a'), std::u16string(127, u'a')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Utf8Of(row.given));
        char16_t name[kVstNameUnits] = {};
        // The copy writes no terminator, so the name relies on the zero-filled buffer, which must
        // be longer than the longest row of 200 units.
        row.given.copy(name, row.given.size());
        VstSanitiseInstrumentName(name);
        EXPECT_EQ(std::u16string(name), row.kept) << "the instrument name was sanitised wrongly";
    }
}

}  // namespace
