// Where a note sounds on the output timeline: a steady note's frames must land on the samples that its
// placement start gives, wherever it starts: frame 0 begins on the placement start, as the analysis
// frame it came from begins on its first input sample. A note whose first frame window rises from before
// sample 0 (it starts within the track's first half frame, as the first notes of every fep do) must not
// be moved a sample later than the same note placed later; exports and playback blocks alike, at 48000
// and 44100 Hz, in stereo and mono.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mixer_fixture.h"
#include "platform/clocks.h"
#include "render/mixer.h"

namespace {

struct StartRow {
    uint32_t rate;
    uint32_t channels;
    int32_t frameSamples;  // the frame step in samples, so frame edges fall on whole samples
    int32_t startSample;   // the note's placement start in samples
    bool playback;
};

}  // namespace

class NoteStartAlignment : public MixerFixture {};

TEST_F(NoteStartAlignment, SteadyNoteLandsOnTheSamplesItsStartGives) {
    const StartRow rows[] = {
        {48000, 2, 480, 0, false},   {48000, 2, 480, 96, false},  {48000, 2, 480, 9600, false},
        {44100, 1, 512, 0, false},   {44100, 1, 512, 100, false}, {44100, 1, 512, 11025, false},
        {48000, 2, 480, 0, true},    {44100, 1, 512, 0, true},    {48000, 2, 480, 9600, true},
    };
    const float freq = 440.0f;
    const float amp = 10000.0f;
    const int32_t frames = 40;
    for (const StartRow& row : rows) {
        SCOPED_TRACE(testing::Message() << row.rate << " Hz, " << row.channels << " channel(s), note at sample "
                                        << row.startSample << ", " << (row.playback ? "playback" : "export"));
        const float stepSeconds = static_cast<float>(row.frameSamples) / static_cast<float>(row.rate);
        const float startSeconds = static_cast<float>(row.startSample) / static_cast<float>(row.rate);
        DLFlushDeferredNoteFrees();
        DLTrackFree(&DLTracks[0]);
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLTracks[0].timeStep = stepSeconds;
        DLTracks[0].listCount = 1;
        SetLayers({RenderLayerRow{}});
        SetLength(1.0f);
        OutputFormat.sampleRate = row.rate;
        OutputFormat.channels = static_cast<uint16_t>(row.channels);
        AddNote(SteadyPartial(frames, freq, amp, 0.0, 0.0, stepSeconds), startSeconds);

        const int32_t n = static_cast<int32_t>(row.rate);  // one second
        StereoBuffers buffers(n);
        const int32_t mixed =
            row.playback
                ? DLRenderMix(buffers.channels, 0, n, row.channels, nullptr, true, false, -1, nullptr, 1, 0,
                              GetTickCount())
                : DLRenderMix(buffers.channels, 0, n, row.channels, nullptr, false, true, 0, nullptr, 0, 0, 0);
        ASSERT_EQ(mixed, 1) << "the mix failed";

        // Frame 0 begins on the placement start, its sine there at its stored phase 0. Where the
        // windows add to full level the output is that sine.
        const double step = row.frameSamples;
        const double exactStart = row.startSample;
        const int32_t first = std::max(0, static_cast<int32_t>(std::ceil(exactStart + step / 2)));
        const int32_t last = static_cast<int32_t>(exactStart + (frames - 1) * step);
        double worst = 0.0;
        for (int32_t i = first; i < last; ++i) {
            const double expected = amp * std::sin(kTwoPi * freq * (i - exactStart) / row.rate);
            worst = std::max(worst, std::fabs(buffers.left[i] - expected));
        }
        EXPECT_LT(worst, 5e-4 * amp) << "the note strays from its sine by " << worst
                                     << " (a sample of misplacement strays by about " << amp * kTwoPi * freq / row.rate
                                     << ")";
    }
}
