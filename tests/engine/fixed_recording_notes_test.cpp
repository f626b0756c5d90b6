// Fepping one fixed short recording must give the same notes every time, in every analysis mode: the
// note count, each note's start frame and layer, its percussion flag and its mean pitch (within 0.1 cent)
// are pinned below. The recording is generated here (stereo tones with harmonics, a low tone, a chord and
// a burst of seeded noise), so the table holds exactly what the engine finds in it; a change to the
// engine's arithmetic that moves a note, adds or loses one shows here. A failure prints the notes found
// as table rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/fepping_state.h"
#include "audio_io/fepping_task.h"
#include "fep_run_fixture.h"
#include "platform/main_queue.h"
#include "support/wait_until.h"
#include "test_wave_writer.h"

namespace {

// Used both for the header's rate and for turning a frame into seconds, so a tone's frequency in
// the file is the one in its row.
constexpr uint32_t kRecordingRate = 44100;
constexpr double kSeconds = 2.0;

// A tone sounds from start up to but not including end. Its harmonics are whole multiples of the
// frequency, each weaker in proportion to its number: at level 6000 the third harmonic has 2000.
struct FixedTone {
    double start;      // seconds
    double end;        // seconds
    double frequency;  // Hz of the first harmonic
    double level;      // 16-bit units of the first harmonic; harmonic h has level / h
    int harmonics;
    double pan;        // -1 left .. 1 right
};

// The tones overlap on purpose-built spans: at 1.1 s the 329.63, 523.25 and 82.41 Hz tones sound
// together. Some partials nearly coincide as well: the fourth harmonic of 82.41 Hz is 329.64 Hz
// and the eighth is 659.28 Hz, each within 0.02 Hz of another tone's first harmonic. Any change to
// a row changes the recording, and the pinned notes must then be found anew for every mode.
const FixedTone kTones[] = {
    {0.10, 0.70, 220.00, 6000.0, 6, -0.5}, {0.40, 1.20, 329.63, 5000.0, 5, 0.5}, {0.90, 1.60, 523.25, 4000.0, 4, 0.0},
    {1.00, 1.85, 82.41, 7000.0, 8, 0.0},   {1.50, 1.90, 659.26, 3000.0, 3, -0.2},
};
// The burst starts while the 523.25 and 82.41 Hz tones are sounding. At its end the decay has
// reached exp(-4), about 0.018, so the cut there leaves at most some 165 of the initial 9000
// units.
constexpr double kNoiseStart = 1.30;  // a burst of seeded noise with a 30 ms decay
constexpr double kNoiseLength = 0.12;

// The same noise on every run: a 32-bit linear congruential generator from a fixed seed.
std::vector<double> SeededNoise(uint32_t frames) {
    // One value is made for each frame of the recording, although only the burst uses them, so
    // that a sample can look its noise up by frame number.
    std::vector<double> noise(frames);
    uint32_t state = 12345u;
    for (double& value : noise) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        state = state * 1664525u + 1013904223u;
        // Takes the upper 24 bits, since the low bits of such a generator repeat after short
        // periods, and maps 0 .. 16777215 onto -1 up to just below 1. The first state is 87628868,
        // which shifts down to 342300 and gives about -0.959.
        value = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
    return noise;
}

// Computes one sample from the frame and channel alone and keeps no state between calls, so the
// order in which the writer asks for frames and channels cannot alter the recording. Channel 0 is
// the left one; any other is treated as right. noise must hold an entry for each frame inside the
// burst.
int32_t FixedSample(const std::vector<double>& noise, uint32_t frame, uint32_t channel) {
    const double t = static_cast<double>(frame) / kRecordingRate;
    double x = 0.0;
    for (const FixedTone& tone : kTones) {
        if (t < tone.start || t >= tone.end) continue;
        // Linear ramps of 5 ms at both ends: 2.5 ms after the start the factor is 0.5. A tone
        // switched on or off at full level would add a click across the whole spectrum, and the
        // engine could take that for further notes.
        const double fade = std::min({1.0, (t - tone.start) / 0.005, (tone.end - t) / 0.005});
        // The side a tone leans to keeps its full level and only the other side drops: pan -0.5
        // gives 1.0 on the left and 0.5 on the right, and pan 0 gives 1.0 on both.
        const double gain = channel == 0 ? std::min(1.0, 1.0 - tone.pan) : std::min(1.0, 1.0 + tone.pan);
        for (int h = 1; h <= tone.harmonics; ++h) {
            x += gain * fade * tone.level / h * std::sin(2.0 * M_PI * tone.frequency * h * t);
        }
    }
    if (t >= kNoiseStart && t < kNoiseStart + kNoiseLength) {
        // The amplitude falls by a factor e every 30 ms, from 9000 to about 3311 after the first.
        // Both channels read the same noise value, so the burst sits in the centre.
        x += 9000.0 * std::exp(-(t - kNoiseStart) / 0.03) * noise[frame];
    }
    // Overlapping tones and noise are summed without scaling, so the sum is limited to the 16-bit
    // range before it is rounded.
    return static_cast<int32_t>(std::lround(std::clamp(x, -32768.0, 32767.0)));
}

// One note as the table pins it.
struct PinnedNote {
    // Start frame, layer and percussion flag are compared exactly; only the pitch has a tolerance.
    // 220 Hz is -1200 cents and 880 Hz is 1200.
    int32_t startFrame;  // the note's start over the track's time step, rounded
    uint16_t layer;      // the body's layer id
    bool percussion;
    double cents;        // mean pitch: cents above A 440 Hz (1200 log2(f / 440))
};

struct ModeRow {
    const char* name;
    uint16_t mode;  // the analysis mode as the fep options give it
    std::vector<PinnedNote> notes;  // in any order
};

// Notes that start on one frame come out in the order the workers finished them: compare in the order of
// start frame, layer, percussion flag and pitch.
void SortNotes(std::vector<PinnedNote>* notes) {
    // Both the pinned and the found notes pass through this order, which lets the test compare
    // them index by index. Notes that tie on all four keys, such as the two {111, 33, true,
    // -5223.442} rows, are interchangeable, so an unstable sort does no harm.
    std::sort(notes->begin(), notes->end(), [](const PinnedNote& a, const PinnedNote& b) {
        if (a.startFrame != b.startFrame) return a.startFrame < b.startFrame;
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.percussion != b.percussion) return a.percussion < b.percussion;
        return a.cents < b.cents;
    });
}

// Reads the first note list of the track record asked for with -1 and turns its notes into sorted
// table entries. It returns an empty list when there is no track or no usable time step; the
// caller then sees a wrong note count rather than a crash.
std::vector<PinnedNote> FoundNotes() {
    std::vector<PinnedNote> found;
    const DLTrack* track = DLTrackRecord(-1);
    // Written as a negated comparison so that a NaN time step is refused along with zero and
    // negative ones; the step is a divisor below.
    if (track == nullptr || !(track->timeStep > 0.0)) return found;
    const DLNoteList& list = track->noteLists[0];
    for (uint32_t i = 0; i < list.count; ++i) {
        const DLNote& note = list.notes[i];
        const DLNoteData* body = note.part.body;
        // A note without a body has no layer or percussion flag to compare, so it is left out and
        // does not count towards the total.
        if (body == nullptr) continue;
        const double f = note.part.frequency;
        // With a step of 512 samples at 44100 Hz, about 11.6 ms, a note at 0.40 s would be 34.45
        // steps in and round to frame 34. A frequency of zero or below has no logarithm and is
        // entered as 0 cents, the same value as 440 Hz.
        found.push_back({static_cast<int32_t>(std::lround(note.start / track->timeStep)), body->layerBlock[0].layerId,
                         NoteDataIsPercussion(body), f > 0.0 ? 1200.0 * std::log2(f / 440.0) : 0.0});
    }
    SortNotes(&found);
    return found;
}

// Prints notes in the syntax of the table below, so a failure's output can be compared with the
// rows directly. Three decimals are far finer than the 0.1 cent tolerance, so the rounding in the
// text cannot by itself make a pitch fail.
std::string AsRows(const std::vector<PinnedNote>& notes) {
    std::string rows;
    char line[96];
    for (const PinnedNote& n : notes) {
        std::snprintf(line, sizeof line, "{%d, %u, %s, %.3f},\n", n.startFrame, static_cast<unsigned>(n.layer),
                      n.percussion ? "true" : "false", n.cents);
        rows += line;
    }
    return rows;
}

// Adds nothing to FepRunFixture and only gives the test a suite name of its own.
class FixedRecordingNotes : public FepRunFixture {};

}  // namespace

// Writes the recording once and feps it once for each mode, each time into a track of its own,
// then compares the sorted notes with the table. Since all modes read the same file, differences
// between their tables come from the mode and not from the input.
TEST_F(FixedRecordingNotes, EachModeFindsThePinnedNotes) {
    TestWaveFormat layout;
    layout.channels = 2;
    layout.rate = kRecordingRate;
    // 2.0 s at 44100 Hz are 88200 frames. The last tone ends at 1.90 s, so the file closes with
    // 0.1 s of silence.
    layout.frames = static_cast<uint32_t>(kSeconds * kRecordingRate);
    const std::vector<double> noise = SeededNoise(layout.frames);
    const std::u16string path = WriteTestWave("fixed_recording.wav", layout, [&](uint32_t frame, uint32_t channel) {
        return FixedSample(noise, frame, channel);
    });

    // Each entry is start frame, layer, percussion flag and cents. The pitched notes can be
    // checked against the tones: -1200 is the 220 Hz tone, about -500 is 329.63 Hz, 300 is 523.25
    // Hz, -2900 is 82.41 Hz and 700 is 659.26 Hz. Not every pitched row matches a tone, though;
    // the one near -1325 is pinned because the engine finds it. Percussion rows repeat a small set
    // of pitches from -5223.442, about 21.5 Hz, up to 6585.490. Within one mode all notes share a
    // layer, and mode 0 gives percussion notes only.
    const ModeRow rows[] = {
        {"first instrument kind", 65286,
            {
             {6, 30, true, -5223.442}, {7, 30, false, -1200.031}, {7, 30, true, 2106.787}, {7, 30, true, 3439.560},
             {7, 30, true, 4300.523}, {7, 30, true, 4872.911}, {7, 30, true, 5302.345}, {7, 30, true, 6394.043},
             {8, 30, true, 5646.148}, {8, 30, true, 5932.857}, {8, 30, true, 6178.763}, {8, 30, true, 6585.490},
             {9, 30, true, 3439.560}, {9, 30, true, 5646.148}, {9, 30, true, 5932.857}, {10, 30, true, 6178.763},
             {11, 30, false, -1325.262}, {11, 30, true, -5223.442}, {18, 30, true, -5223.442}, {32, 30, true, -5223.442},
             {33, 30, true, 2106.787}, {34, 30, false, -500.098}, {34, 30, true, 3439.560}, {35, 30, true, 4300.523},
             {37, 30, true, -5223.442}, {59, 30, true, 3439.560}, {61, 30, false, 699.560}, {61, 30, true, -5223.442},
             {64, 30, true, -5223.442}, {64, 30, true, 2106.787}, {64, 30, true, 3439.560}, {64, 30, true, 4300.523},
             {64, 30, true, 4872.911}, {64, 30, true, 5302.345}, {64, 30, true, 5646.148}, {64, 30, true, 5932.857},
             {64, 30, true, 6178.763}, {64, 30, true, 6394.043}, {64, 30, true, 6585.490}, {72, 30, true, -5223.442},
             {72, 30, true, 2106.787}, {77, 30, false, 298.019}, {77, 30, true, 3439.560}, {77, 30, true, 4300.523},
             {78, 30, true, -5223.442}, {78, 30, true, 4872.911}, {79, 30, true, 2106.787}, {83, 30, false, -2899.675},
             {86, 30, true, 3439.560}, {87, 30, true, 4300.523}, {102, 30, true, 3439.560}, {103, 30, true, 2106.787},
             {104, 30, true, -5223.442}, {107, 30, true, 3439.560}, {108, 30, true, 2106.787}, {109, 30, true, -5223.442},
             {110, 30, true, 4300.523}, {110, 30, true, 4872.911}, {110, 30, true, 5302.345}, {110, 30, true, 5646.148},
             {110, 30, true, 5932.857}, {111, 30, true, 6178.763}, {111, 30, true, 6394.043}, {111, 30, true, 6585.490},
             {114, 30, true, 2106.787}, {116, 30, true, 6394.043}, {116, 30, true, 6585.490}, {117, 30, true, 5932.857},
             {119, 30, true, 5646.148}, {121, 30, true, 2106.787}, {122, 30, true, 3439.560}, {122, 30, true, 4300.523},
             {122, 30, true, 4872.911}, {122, 30, true, 5302.345}, {122, 30, true, 5932.857}, {122, 30, true, 6178.763},
             {122, 30, true, 6394.043}, {122, 30, true, 6585.490}, {127, 30, true, 2106.787}, {128, 30, true, -5223.442},
             {128, 30, true, 2106.787}, {128, 30, true, 3439.560}, {128, 30, true, 4300.523}, {128, 30, true, 4872.911},
             {128, 30, true, 5302.345}, {128, 30, true, 5646.148}, {128, 30, true, 5932.857}, {128, 30, true, 6178.763},
             {128, 30, true, 6394.043}, {128, 30, true, 6585.490}, {130, 30, true, 4300.523}, {138, 30, true, 3439.560},
             {139, 30, true, 2106.787}, {158, 30, true, 3439.560}, {159, 30, true, 4300.523}, {161, 30, true, -5223.442},
             {164, 30, true, 2106.787}, {164, 30, true, 3439.560},
            }},
        {"instrument kind 0xFF01", 0xFF01,
            {
             {6, 4, true, -5223.442}, {7, 4, false, -1199.999}, {7, 4, true, 2106.787}, {7, 4, true, 3439.560},
             {7, 4, true, 4300.523}, {7, 4, true, 4872.911}, {7, 4, true, 5302.345}, {7, 4, true, 5646.148},
             {7, 4, true, 5932.857}, {7, 4, true, 6178.763}, {7, 4, true, 6394.043}, {8, 4, true, 4300.523},
             {8, 4, true, 5932.857}, {8, 4, true, 6585.490}, {9, 4, true, 4872.911}, {9, 4, true, 6585.490},
             {11, 4, false, -1324.948}, {11, 4, true, -5223.442}, {19, 4, true, -5223.442}, {30, 4, true, -5223.442},
             {33, 4, false, -498.303}, {33, 4, true, 2106.787}, {35, 4, true, 3439.560}, {35, 4, true, 4300.523},
             {36, 4, true, -5223.442}, {38, 4, true, 2106.787}, {46, 4, true, 2106.787}, {53, 4, true, 2106.787},
             {59, 4, true, 2106.787}, {59, 4, true, 3439.560}, {60, 4, true, 4300.523}, {61, 4, true, -5223.442},
             {64, 4, true, -5223.442}, {64, 4, true, 2106.787}, {64, 4, true, 3439.560}, {64, 4, true, 4300.523},
             {64, 4, true, 4872.911}, {64, 4, true, 5302.345}, {64, 4, true, 5646.148}, {64, 4, true, 5932.857},
             {64, 4, true, 6178.763}, {64, 4, true, 6394.043}, {64, 4, true, 6585.490}, {70, 4, true, 2106.787},
             {71, 4, true, -5223.442}, {75, 4, true, 2106.787}, {76, 4, true, -5223.442}, {77, 4, false, 298.090},
             {77, 4, true, 3439.560}, {77, 4, true, 4300.523}, {78, 4, true, 4872.911}, {80, 4, true, 2106.787},
             {83, 4, false, -2899.794}, {84, 4, true, -5223.442}, {85, 4, true, 3439.560}, {86, 4, true, 4300.523},
             {90, 4, true, 3439.560}, {97, 4, true, -5223.442}, {99, 4, true, 3439.560}, {104, 4, true, 3439.560},
             {105, 4, true, -5223.442}, {110, 4, true, 3439.560}, {110, 4, true, 4300.523}, {110, 4, true, 4872.911},
             {110, 4, true, 5302.345}, {110, 4, true, 5646.148}, {110, 4, true, 5932.857}, {111, 4, false, 206.802},
             {111, 4, true, 6178.763}, {111, 4, true, 6394.043}, {111, 4, true, 6585.490}, {116, 4, true, 3439.560},
             {116, 4, true, 4300.523}, {116, 4, true, 6394.043}, {116, 4, true, 6585.490}, {117, 4, true, 4872.911},
             {117, 4, true, 5932.857}, {122, 4, true, 3439.560}, {122, 4, true, 4300.523}, {122, 4, true, 4872.911},
             {122, 4, true, 5302.345}, {122, 4, true, 5646.148}, {122, 4, true, 5932.857}, {122, 4, true, 6178.763},
             {122, 4, true, 6394.043}, {122, 4, true, 6585.490}, {123, 4, true, 2106.787}, {125, 4, true, -5223.442},
             {128, 4, false, 699.368}, {128, 4, true, -5223.442}, {128, 4, true, 2106.787}, {128, 4, true, 3439.560},
             {128, 4, true, 4300.523}, {128, 4, true, 4872.911}, {128, 4, true, 5302.345}, {128, 4, true, 5646.148},
             {128, 4, true, 5932.857}, {128, 4, true, 6178.763}, {128, 4, true, 6394.043}, {128, 4, true, 6585.490},
             {129, 4, true, 3439.560}, {135, 4, true, 2106.787}, {136, 4, true, 3439.560}, {138, 4, true, 4300.523},
             {139, 4, true, -5223.442}, {146, 4, true, 2106.787}, {149, 4, true, -5223.442}, {156, 4, true, 3439.560},
             {157, 4, true, -5223.442}, {158, 4, true, 4300.523}, {164, 4, true, -5223.442}, {164, 4, true, 2106.787},
             {164, 4, true, 3439.560},
            }},
        {"instrument kind 0xFF03", 0xFF03,
            {
             {6, 3, true, -5223.442}, {7, 3, false, -1199.999}, {7, 3, true, 2106.787}, {7, 3, true, 3439.560},
             {7, 3, true, 4300.523}, {7, 3, true, 4872.911}, {7, 3, true, 5302.345}, {7, 3, true, 5646.148},
             {7, 3, true, 5932.857}, {7, 3, true, 6178.763}, {7, 3, true, 6394.043}, {8, 3, true, 4300.523},
             {8, 3, true, 5932.857}, {8, 3, true, 6585.490}, {9, 3, true, 4872.911}, {9, 3, true, 6585.490},
             {11, 3, false, -1324.948}, {11, 3, true, -5223.442}, {19, 3, true, -5223.442}, {30, 3, true, -5223.442},
             {33, 3, false, -498.302}, {33, 3, true, 2106.787}, {35, 3, true, 3439.560}, {35, 3, true, 4300.523},
             {36, 3, true, -5223.442}, {38, 3, true, 2106.787}, {46, 3, true, 2106.787}, {53, 3, true, 2106.787},
             {59, 3, true, 2106.787}, {59, 3, true, 3439.560}, {60, 3, true, 4300.523}, {61, 3, true, -5223.442},
             {64, 3, true, -5223.442}, {64, 3, true, 2106.787}, {64, 3, true, 3439.560}, {64, 3, true, 4300.523},
             {64, 3, true, 4872.911}, {64, 3, true, 5302.345}, {64, 3, true, 5646.148}, {64, 3, true, 5932.857},
             {64, 3, true, 6178.763}, {64, 3, true, 6394.043}, {64, 3, true, 6585.490}, {70, 3, true, 2106.787},
             {71, 3, true, -5223.442}, {75, 3, true, 2106.787}, {76, 3, true, -5223.442}, {77, 3, false, 298.089},
             {77, 3, true, 3439.560}, {78, 3, true, 4300.523}, {78, 3, true, 4872.911}, {83, 3, false, -2899.794},
             {83, 3, true, -5223.442}, {85, 3, true, 3439.560}, {86, 3, true, 4300.523}, {87, 3, true, 4872.911},
             {88, 3, true, -5223.442}, {99, 3, true, 3439.560}, {100, 3, true, -5223.442}, {104, 3, true, 3439.560},
             {104, 3, true, 4300.523}, {105, 3, true, -5223.442}, {109, 3, true, 3439.560}, {110, 3, true, 4300.523},
             {110, 3, true, 4872.911}, {110, 3, true, 5302.345}, {110, 3, true, 5646.148}, {110, 3, true, 5932.857},
             {111, 3, true, 6178.763}, {111, 3, true, 6394.043}, {111, 3, true, 6585.490}, {116, 3, true, 6394.043},
             {116, 3, true, 6585.490}, {117, 3, true, 3439.560}, {117, 3, true, 4872.911}, {117, 3, true, 5932.857},
             {122, 3, true, 3439.560}, {122, 3, true, 4300.523}, {122, 3, true, 4872.911}, {122, 3, true, 5302.345},
             {122, 3, true, 5646.148}, {122, 3, true, 5932.857}, {122, 3, true, 6178.763}, {122, 3, true, 6394.043},
             {122, 3, true, 6585.490}, {128, 3, false, 699.369}, {128, 3, true, -5223.442}, {128, 3, true, 2106.787},
             {128, 3, true, 3439.560}, {128, 3, true, 4300.523}, {128, 3, true, 4872.911}, {128, 3, true, 5302.345},
             {128, 3, true, 5646.148}, {128, 3, true, 5932.857}, {128, 3, true, 6178.763}, {128, 3, true, 6394.043},
             {128, 3, true, 6585.490}, {135, 3, true, 2106.787}, {138, 3, true, 3439.560}, {138, 3, true, 4300.523},
             {139, 3, true, -5223.442}, {140, 3, true, 2106.787}, {147, 3, true, 3439.560}, {149, 3, true, -5223.442},
             {152, 3, true, 3439.560}, {157, 3, true, -5223.442}, {158, 3, true, 3439.560}, {158, 3, true, 4300.523},
             {159, 3, true, 4872.911}, {164, 3, true, -5223.442}, {164, 3, true, 2106.787}, {164, 3, true, 3439.560},
            }},
        {"band notes only", 0,
            {
             {8, 33, true, -5223.442}, {8, 33, true, 2106.787}, {34, 33, true, 2106.787}, {64, 33, true, -5223.442},
             {64, 33, true, 2106.787}, {77, 33, true, 2106.787}, {77, 33, true, 3439.560}, {111, 33, true, -5223.442},
             {111, 33, true, -5223.442}, {111, 33, true, 2106.787}, {111, 33, true, 2106.787}, {111, 33, true, 3439.560},
             {111, 33, true, 4300.523}, {111, 33, true, 4872.911}, {111, 33, true, 5302.345}, {111, 33, true, 5646.148},
             {111, 33, true, 5932.857}, {111, 33, true, 6178.763}, {111, 33, true, 6394.043}, {111, 33, true, 6585.490},
             {121, 33, true, -5223.442}, {121, 33, true, 2106.787}, {121, 33, true, 3439.560}, {121, 33, true, 4300.523},
             {121, 33, true, 4872.911}, {121, 33, true, 5302.345}, {121, 33, true, 5646.148}, {121, 33, true, 5932.857},
             {121, 33, true, 6178.763}, {121, 33, true, 6394.043}, {121, 33, true, 6585.490}, {128, 33, true, -5223.442},
             {128, 33, true, 2106.787}, {134, 33, true, -5223.442}, {134, 33, true, 2106.787},
            }},
    };
    for (const ModeRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The table is const, so a copy is sorted; this is what allows its rows to stand in any
        // order.
        std::vector<PinnedNote> pinned = row.notes;
        SortNotes(&pinned);
        // FoundNotes takes the whole note list, so notes from the previous mode in the same track
        // would be counted again. Each mode therefore starts on a new track.
        const int32_t fresh = AddTrack(FixtureTrack{}, true);
        ASSERT_GE(fresh, 0) << "no track to fep into";
        // The mode is a global setting and has to be in place before the next call starts the fep.
        FepAnalysisMode = row.mode;
        ASSERT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the fixed recording was not fepped";
        // The open call returns while the fep is still running in its task. Reading the notes
        // before the task is gone would catch a partial list, so the test waits for the count of
        // tasks to reach 0 and gives up if that takes too long.
        ASSERT_TRUE(WaitUntil(300.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        // Work that the fep handed to the main thread waits in a queue until it is drained here.
        // Draining after the task has ended, and before the notes are read, makes sure nothing
        // queued late is missed.
        DrainMainQueue();
        const std::vector<PinnedNote> found = FoundNotes();
        // The trace lasts to the end of this pass of the loop, so the found rows accompany a wrong
        // count as well as any single note that differs.
        SCOPED_TRACE("notes found:\n" + AsRows(found));
        EXPECT_EQ(found.size(), pinned.size()) << "the fep found a different number of notes";
        // With unequal counts the index loop could run past the shorter list, and one extra note
        // would shift all that follow. Skipping only this mode leaves the remaining ones to be
        // checked.
        if (found.size() != pinned.size()) continue;
        // Entries pair up by sorted position, so a note that moves to another frame can also
        // displace its neighbours: several reported differences may have one cause.
        for (size_t i = 0; i < found.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "note " << i);
            EXPECT_EQ(found[i].startFrame, pinned[i].startFrame) << "a note starts on another frame";
            EXPECT_EQ(found[i].layer, pinned[i].layer) << "a note went to another layer";
            EXPECT_EQ(found[i].percussion, pinned[i].percussion) << "a note changed between pitched and percussion";
            // 0.1 cent is about 0.025 Hz at 440 Hz. That leaves room for small floating-point
            // differences while a real shift in pitch still shows.
            EXPECT_NEAR(found[i].cents, pinned[i].cents, 0.1) << "a note's pitch moved";
        }
    }
}
