// A project read over the whole document stops the running playback before any track is freed, and
// does so before the edit lock is taken: the transport's locks rank before the edit lock, so a reset
// that stops playback under the edit lock stops the test build.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/shell/document_reset.h"
#include "audio_io/fake_output_queue.h"
#include "audio_io/quiet_mix.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/wave_playback.h"
#include "document/selection/edit_lock.h"
#include "render/output_format.h"
#include "render/playback_state.h"
#include "storage/project_open_fixture.h"
#include "support/scoped_hook.h"

namespace {

class DocumentReplace : public ProjectOpenFixture {
protected:
    void SetUp() override {
        ProjectOpenFixture::SetUp();
        savedFormat = OutputFormat;
    }
    void TearDown() override {
        DLDisposePlayback();
        PlaybackTrack = -1;
        OutputFormat = savedFormat;
        ProjectOpenFixture::TearDown();
    }

    // A current track of two notes, saved; then playing from its start.
    std::string SaveAndPlay() {
        const int32_t track = AddTrackWithNotes(2, 1);
        EXPECT_EQ(track, 0);
        DLTracks[0].sourceFormat.sampleRate = 48000;
        DLTracks[0].sourceFormat.bitsPerSample = 16;
        DLCurrentTrack = 0;
        const std::string path = Save(0, "replacing.fep");
        DLStartPlayback(false, nullptr, false, false, true, false, false, false, 0, 0.0f, 1.0f, 0.0f);
        EXPECT_NE(CurrentPlayback, nullptr) << "the fixture track did not play";
        return path;
    }

    FakeOutputQueueScope queueScope;
    ScopedHook<PlaybackMixer> mixer{SetPlaybackMixer, QuietMix};
    WaveFormat savedFormat{};
};

}  // namespace

TEST_F(DocumentReplace, AProjectReadOverTheDocumentStopsPlaybackFirst) {
    const std::string path = SaveAndPlay();
    ASSERT_TRUE(PlaybackActive);
    // Read over the whole document, keeping the temporary files: the road that resets every track.
    ASSERT_GE(DLOpenProject(Wide(path).c_str(), -1, false, true, false, 0, 0, false, -1, -1, 0, 0, 0, 0), 0)
        << "the project could not be read over the document";
    EXPECT_FALSE(PlaybackActive) << "the playback went on over a replaced document";
    EXPECT_EQ(CurrentPlayback, nullptr) << "the player outlived the document it played";
    EXPECT_TRUE(FakeQueue() == nullptr || FakeQueue()->immediateStopAsked || FakeQueue()->disposed)
        << "the output queue was neither stopped nor disposed";
    EXPECT_EQ(DLNumTracks, 1u) << "the project's track was not read";
}

TEST_F(DocumentReplace, TheResetStopsTheTestBuildWhenCalledUnderTheEditLock) {
#ifdef NDEBUG
    GTEST_SKIP() << "the order is asserted in debug builds only";
#else
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            EditLock();
            StopAndResetDocument(0, true);
        },
        "later lock")
        << "stopping playback under the edit lock went unnoticed";
#endif
}
