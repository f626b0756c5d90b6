// The mixer: a playback block while another thread holds the render-cache lock comes back silent (and
// mixes once the lock is free), a tail longer than the block is cut to it and cross-faded into the next
// block, and exports: an empty range is silent, a layer at -30 dB is never rendered, and a harmonic of
// three layers is mixed in three passes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "document/render_cache_lock.h"
#include "mixer_fixture.h"
#include "platform/clocks.h"
#include "platform/mutex.h"
#include "render/harmonic_synthesis.h"
#include "render/mixer.h"
#include "render/note_rendering.h"

namespace {

// Holds the render-cache lock on another thread, as an edit on the main thread would.
class LockHolder {
public:
    LockHolder() : thread_([this] {
        WaitForMutex(&RenderCacheMutex, kWaitForever);
        held_ = true;
        while (!release_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseMutex(&RenderCacheMutex);
    }) {
        while (!held_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LockHolder() {
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

}  // namespace

class MixerBlocks : public MixerFixture {
protected:
    // One playback block of n samples from `start` with `tail` more, into fresh buffers. wait: the
    // playback's wait flag (1 waits for the lock and allows 500 ms, so short blocks are not skipped).
    static int32_t PlayBlock(StereoBuffers& buffers, int32_t start, int32_t n, int32_t tail, uint8_t wait = 1) {
        return DLRenderMix(buffers.channels, start, start + n, 2, nullptr, true, false, -1, nullptr, wait, tail,
                           GetTickCount());
    }
};

TEST_F(MixerBlocks, BlockWhileAnEditHoldsTheLockIsSilentThenMixes) {
    SetLength(1.0f);
    AddSteadyNote(0.0f, 50, 440.0f, 8000.0f);
    PlaybackChunkAtStart = true;
    {
        LockHolder edit;
        StereoBuffers buffers(4800);
        EXPECT_EQ(PlayBlock(buffers, 4800, 4800, 0, 0), 1) << "a block skipped for the lock must still report success";
        EXPECT_EQ(PeakOf(buffers.left, 0, 4800), 0.0f) << "a block mixed without the render-cache lock";
    }
    StereoBuffers buffers(4800);
    EXPECT_EQ(PlayBlock(buffers, 4800, 4800, 0, 0), 1);
    EXPECT_GT(PeakOf(buffers.left, 0, 4800), 4000.0f) << "with the lock free the block stayed silent";
}

TEST_F(MixerBlocks, TailLongerThanTheBlockIsCutAndCrossFaded) {
    SetLength(1.0f);
    AddSteadyNote(0.0f, 80, 440.0f, 8000.0f);
    const int32_t n = 480;
    PlaybackChunkAtStart = true;
    StereoBuffers first(2 * n);
    ASSERT_EQ(PlayBlock(first, 4800, n, 10 * n), 1);
    EXPECT_TRUE(first.GuardsIntact()) << "a tail longer than the block was mixed past block + block length";
    ASSERT_EQ(PlaybackTailLength, n) << "the kept tail was not cut to the block length";
    EXPECT_GT(PeakOf(first.left, n, 2 * n), 1000.0f) << "the tail beyond the block was not mixed";
    EXPECT_EQ(std::vector<float>(PlaybackTailBuffers[0], PlaybackTailBuffers[0] + n),
              std::vector<float>(first.left.begin() + n, first.left.begin() + 2 * n))
        << "the kept tail is not the block's last samples";

    // The next block starts where the tail began: its first sample is all tail, its middle the mean.
    PlaybackChunkAtStart = false;
    StereoBuffers second(2 * n);
    ASSERT_EQ(PlayBlock(second, 4800 + n, n, n), 1);
    StereoBuffers plain(2 * n);
    ASSERT_EQ(PlayBlock(plain, 4800 + n, n, 0), 1);  // without a tail nothing is faded
    EXPECT_NEAR(second.left[0], first.left[n], 1e-3f) << "the block does not start on the previous tail";
    EXPECT_NEAR(second.left[n / 2], 0.5f * (plain.left[n / 2] + first.left[n + n / 2]), 1e-2f)
        << "the cross-fade is not linear over the tail";
}

TEST_F(MixerBlocks, RangeSplitInsideAFrameMixesAsTheWholeRange) {
    // Chunks and playback blocks meet inside frames: each side must mix its share of the same frames.
    SetLength(4.0f);
    AddSteadyNote(1.5f, 100, 440.0f, 10000.0f);
    StereoBuffers whole(192000);
    StereoBuffers first(96000);
    StereoBuffers second(96000);
    ASSERT_EQ(DLRenderMix(whole.channels, 0, 192000, 2, nullptr, false, true, 0, nullptr, 0, 0, 0), 1);
    ASSERT_EQ(DLRenderMix(first.channels, 0, 96000, 2, nullptr, false, true, 0, nullptr, 0, 0, 0), 1);
    ASSERT_EQ(DLRenderMix(second.channels, 96000, 192000, 2, nullptr, false, true, 0, nullptr, 0, 0, 0), 1);
    float worst = 0.0f;
    for (int32_t i = 0; i < 96000; ++i) {
        worst = std::max(worst, std::fabs(first.left[i] - whole.left[i]));
        worst = std::max(worst, std::fabs(second.left[i] - whole.left[96000 + i]));
    }
    EXPECT_LT(worst, 0.01f) << "the two halves differ from the whole range by " << worst;
}

TEST_F(MixerBlocks, ExportOfAnEmptyRangeIsSilent) {
    SetLength(3.0f);
    AddSteadyNote(0.0f, 20, 440.0f, 8000.0f);
    StereoBuffers buffers(48000);
    EXPECT_EQ(DLRenderMix(buffers.channels, 96000, 144000, 2, nullptr, false, true, 0, nullptr, 0, 0, 0), 1)
        << "an export over a range without notes failed";
    EXPECT_EQ(PeakOf(buffers.left, 0, 48000), 0.0f) << "a range without notes was not silent";
    EXPECT_TRUE(buffers.GuardsIntact());
}

TEST_F(MixerBlocks, LayerAtMinusThirtyDecibelsIsNeverRendered) {
    SetLayers({RenderLayerRow{0, -30 * 128, {0, 0, 0}, 0}});
    SetLength(1.0f);
    DLNote& note = AddSteadyNote(0.1f, 50, 440.0f, 8000.0f);
    StereoBuffers buffers(48000);
    EXPECT_EQ(DLRenderMix(buffers.channels, 0, 48000, 2, nullptr, false, true, 0, nullptr, 0, 0, 0), 1);
    EXPECT_EQ(PeakOf(buffers.left, 0, 48000), 0.0f) << "a note of a silent layer was heard";
    EXPECT_EQ(note.part.body->flags & kNoteDataRefreshRender, 0) << "a note of a silent layer was rendered";
}

TEST_F(MixerBlocks, ThreeLayerHarmonicIsMixedInThreePasses) {
    SetLength(1.0f);
    BodyPtr body = MakeBody(40, {3}, false, 0.01f, 300.0f);
    DLHarmonicData* h = body->harmonics[0];
    const float freqs[3] = {300.0f, 510.0f, 730.0f};
    for (uint32_t l = 0; l < 3; ++l) {
        for (int32_t t = 0; t < 40; ++t) {
            h->amplitude[l * 40 + t] = 4000;
            h->frequency[l * 40 + t] = freqs[l];
        }
    }
    DLNote& note = AddNote(std::move(body), 0.2f);
    const int32_t n = 48000;
    StereoBuffers mixed(n);
    ASSERT_EQ(DLRenderMix(mixed.channels, 0, n, 2, nullptr, false, true, 0, nullptr, 0, 0, 0), 1);

    // The reference: the note rendered whole, each of its layers mixed once.
    DLNoteData* renderBody = nullptr;
    ASSERT_EQ(FepRenderNote(note.part.body, &renderBody, &note, 0, kRenderModeFull, 0.0f, nullptr, 0, 0.0f, -1.0f), 1);
    const int32_t noteStart = static_cast<int32_t>(0.2 * 48000 + 0.5);
    std::vector<StereoBuffers> passes;
    for (uint32_t pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("layer " + std::to_string(pass));
        StereoBuffers only(n);
        DLMixBodyLayer(only.channels, renderBody, 0, 0, n, noteStart, pass, 2, 240, 480);
        EXPECT_GT(PeakOf(only.left, 0, n), 1000.0f) << "the reference layer is silent";
        passes.push_back(std::move(only));
    }
    DLNoteDataDestroy(renderBody);
    delete renderBody;
    float worst = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float expected = passes[0].left[i] + passes[1].left[i] + passes[2].left[i];
        worst = std::max(worst, std::fabs(mixed.left[i] - expected));
    }
    EXPECT_LT(worst, 0.5f) << "the export is not the sum of the three layers; worst difference " << worst;
}
