// Every fep of real music must end: sixteen seconds of a band (piano chords, fingered bass, strings, a
// trumpet melody and General MIDI drums) from the small MIDI file in data/, rendered loud with
// fluidsynth and the General MIDI soundfont, feps to the end in the unpitched band mode and in an
// instrument mode within a generous time. On this mix the band mode's region search once met a
// candidate found by a renewed onset whose floor it had not kept; growth then took nothing out of the
// levels and the search found the same candidate for ever.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "platform/system_string.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

constexpr const char* kSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Renders the band MIDI file into a 44.1 kHz stereo 16-bit WAVE file in the test's home; empty on failure.
std::string RenderBandMix() {
    const std::string midi = std::string(KORVO_TEST_DATA_DIR) + "/band_mix_16s.mid";
    const std::string wave = TestHomePath("band_mix.wav");
    const std::string command = "fluidsynth -ni -q -g 2.5 -r 44100 -T wav -O s16 -F '" + wave + "' '" + kSoundfont +
                                "' '" + midi + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(wave)) return {};
    return wave;
}

using BandMixFepEnds = FepRunFixture;

}  // namespace

TEST_F(BandMixFepEnds, TheBandMixFepsToTheEndInTheBandAndInstrumentModes) {
    ASSERT_TRUE(std::filesystem::exists(kSoundfont)) << "the General MIDI soundfont (fluid-soundfont-gm) is missing";
    const std::string wave = RenderBandMix();
    ASSERT_FALSE(wave.empty()) << "fluidsynth did not render the band mix";
    const std::u16string path = Utf8ToWide(wave);
    const struct {
        const char* name;
        uint16_t mode;
    } modes[] = {{"band notes only", 0}, {"first instrument kind", 65286}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(fresh, 0) << "no track to fep into";
        FepAnalysisMode = mode.mode;
        ASSERT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the recording was not fepped";
        ASSERT_TRUE(WaitUntil(240.0, [] { return FeppingTaskExists.load() == 0; }))
            << "the fep of the band mix did not end (an analysis worker is stuck)";
        DrainMainQueue();
        EXPECT_GT(DLTracks[fresh].noteLists[0].count, 0u) << "the fep of the band mix found no notes";
    }
}
