// A track with one steady sine note played by the transport through the mixer and the SDL output queue
// under the disk driver: the driver's file holds the tone, and the end-of-playback clean-up deletes the
// player when the range has played.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/wave_playback.h"
#include "audio_io/playback/transport_state.h"
#include "platform/mutex.h"
#include "render/mixer_fixture.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

namespace {

class SineNotePlayback : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        savedDriver = driver != nullptr ? driver : "";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        rawFile = TestHomeFolder() + "/sine.raw";
        setenv("SDL_DISKAUDIOFILE", rawFile.c_str(), 1);
    }
    void TearDown() override {
        DLDisposePlayback();
        if (savedDriver.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
        }
        unsetenv("SDL_DISKAUDIOFILE");
        MixerFixture::TearDown();
    }
    static bool PlayerGone() {
        MutexGuard restart(&PlaybackRestartMutex);
        return CurrentPlayback == nullptr;
    }
    std::string savedDriver;
    std::string rawFile;
};

TEST_F(SineNotePlayback, TheToneReachesTheDeviceAndTheCleanUpRuns) {
    SetLength(0.5f);
    AddSteadyNote(0.0f, 30, 1000.0f, 8000.0f);
    DLStartPlayback(false, nullptr, false, false, true, false, false, false, 0, 0.0f, 0.3f, 0.0f);
    ASSERT_TRUE(WaitUntil(10.0, PlayerGone)) << "the playback did not end and clean up";

    std::ifstream in(rawFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data());
    const size_t frames = bytes.size() / 4;
    ASSERT_GE(frames, 12000u) << "less than a quarter second reached the device";
    // 50 ms to 250 ms of the left channel: a 1000 Hz tone crosses zero about twice a millisecond. A buffer
    // the queue's task delivers late under load reaches the device as silence, so the tone's frequency is
    // measured over the samples that sound.
    int16_t peak = 0;
    int crossings = 0;
    int sounding = 0;
    for (size_t i = 2400; i < 12000; ++i) {
        const int16_t x = samples[i * 2];
        const int16_t previous = samples[(i - 1) * 2];
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(x)));
        if (x == 0 && previous == 0) continue;
        ++sounding;
        if ((x >= 0) != (previous >= 0)) ++crossings;
    }
    EXPECT_GT(peak, 100) << "the device played silence";
    ASSERT_GT(sounding, 2400) << "less than 50 ms of the tone reached the device";
    const double hertz = crossings * 48000.0 / (2.0 * sounding);
    EXPECT_NEAR(hertz, 1000.0, 50.0) << "the device did not play a 1000 Hz tone";
}

}  // namespace
