// The removal of a track that waited for playback: it waits while something plays unless forced, is
// carried out once playback has ended, and an index past the track count is dropped.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio_io/fake_output_queue.h"
#include "audio_io/quiet_mix.h"
#include "audio_io/playback/deferred_track_removal.h"
#include "audio_io/playback/playback_transport.h"
#include "audio_io/playback/transport.h"
#include "audio_io/playback/wave_playback.h"
#include "render/output_format.h"
#include "storage/project_file_fixture.h"
#include "support/scoped_hook.h"

namespace {

// Runs a deferred removal once per table row on a fresh document of two tracks, with a fake output
// queue and a quiet mixer behind playback. Each row sets the two removal globals by hand, calls
// DLRunDeferredTrackRemoval, then compares the track count and the waiting index. The player, the
// removal globals and the output format outlive a single test, so TearDown puts them back before
// the base fixture is torn down.
class DeferredRemoval : public ProjectFileFixture {
protected:
    void SetUp() override {
        ProjectFileFixture::SetUp();
        savedFormat = OutputFormat;
    }
    void TearDown() override {
        DLDisposePlayback();
        DeferredRemovalTrack = -1;
        DeferredRemovalIsCut = false;
        PlaybackTrack = -1;
        OutputFormat = savedFormat;
        ProjectFileFixture::TearDown();
    }

    // Members are destroyed after TearDown, so playback is disposed while the fake queue and the
    // mixer hook are still installed.
    FakeOutputQueueScope queueScope;
    ScopedHook<PlaybackMixer> mixer{SetPlaybackMixer, QuietMix};
    WaveFormat savedFormat{};
};

}  // namespace

TEST_F(DeferredRemoval, WaitsForPlaybackUnlessForcedAndDropsAMissingTrack) {
    const struct {
        const char* what;
        int32_t deferred;
        bool playing;
        bool force;
        uint32_t tracksAfter;
        int32_t deferredAfter;
    } rows[] = {
        {"nothing deferred", -1, true, true, 2, -1},
        {"while playing", 1, true, false, 2, 1},
        {"forced while playing", 1, true, true, 1, -1},
        {"after playback", 1, false, false, 1, -1},
        {"a track past the count", 5, false, false, 2, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A row may have removed a track, so the document is emptied first and the two adds get
        // indices 0 and 1 again.
        Reset();
        ASSERT_EQ(AddTrackWithNotes(1, 1), 0);
        ASSERT_EQ(AddTrackWithNotes(1, 1), 1);
        DLCurrentTrack = 1;
        for (DLTrack* track : {&DLTracks[0], &DLTracks[1]}) {
            track->sourceFormat.sampleRate = 48000;
            track->sourceFormat.bitsPerSample = 16;
        }
        if (row.playing) {
            DLStartPlayback(false, nullptr, false, false, true, false, false, false, 1, 0.0f, 1.0f, 0.0f);
            ASSERT_NE(CurrentPlayback, nullptr) << "the fixture track did not play";
        }
        DeferredRemovalTrack = row.deferred;
        // Only a row that defers a track raises the cut flag, so a flag cleared afterwards shows
        // that the removal reset it.
        DeferredRemovalIsCut = row.deferred >= 0;
        DLRunDeferredTrackRemoval(row.force);
        EXPECT_EQ(DLNumTracks, row.tracksAfter) << "the removal was carried out at the wrong time";
        EXPECT_EQ(DeferredRemovalTrack, row.deferredAfter) << "the waiting removal was kept or dropped wrongly";
        if (row.deferredAfter < 0) {
            EXPECT_FALSE(DeferredRemovalIsCut) << "the cut flag outlived its removal";
        }
        // Without this, a row that is not playing could inherit the player of the row before it.
        DLDisposePlayback();
    }
}
