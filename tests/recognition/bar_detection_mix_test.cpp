// Bar-line detection on a two-voice mix in 4/4 with notation's metre rules installed: a piano melody in
// quarter notes over a bass in half notes, every note at the same level and fading like a struck
// string, so neither voice accents the bar. The bar lines must come one bar apart at the mix's tempo
// and fall on its downbeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/timing/bar_lines.h"
#include "document/notes/note_visibility.h"
#include "document/tracks/track_extent.h"
#include "recognition/bar_detection.h"
#include "tempo_fixture.h"

namespace {

class BarDetectionOnAMix : public TempoFixture {
protected:
    // A current 4/4 track holding four bars of the mix at bpm: melody notes a beat apart, bass notes
    // two beats apart, each held to just short of the next.
    static int32_t MixTrack(float bpm) {
        constexpr int kMelody[] = {72, 76, 79, 76, 74, 77, 81, 77, 76, 79, 84, 79, 72, 76, 79, 72};
        constexpr int kBass[] = {48, 43, 50, 45, 52, 47, 48, 43};
        const float beat = 60.0f / bpm;
        struct Voice {
            float start;
            float end;
            int pitch;
        };
        std::vector<Voice> voices;
        for (size_t i = 0; i < std::size(kMelody); ++i) {
            voices.push_back({beat * i, beat * (i + 0.92f), kMelody[i]});
        }
        for (size_t i = 0; i < std::size(kBass); ++i) {
            voices.push_back({2.0f * beat * i, 2.0f * beat * (i + 0.94f), kBass[i]});
        }
        std::stable_sort(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) { return a.start < b.start; });
        FixtureTrack table;
        for (const Voice& voice : voices) {
            FixtureNote note;
            note.start = voice.start;
            note.end = voice.end;
            note.frames = static_cast<int32_t>((voice.end - voice.start) / table.timeStep);
            note.fundamental = 440.0f * std::pow(2.0f, static_cast<float>(voice.pitch - 69) / 12.0f);
            table.notes.push_back(note);
        }
        const int32_t track = AddTrack(table, true);
        if (track < 0) return track;
        DLTracks[track].timeSigNumerator = 4;
        DLTracks[track].timeSigDenominator = 4;
        for (uint32_t i = 0; i < voices.size(); ++i) {
            DLNote& note = NoteAt(track, i);
            note.part.volume = 20000;
            DLNoteData* body = note.part.body;
            const int32_t frames = body->endFrame - body->firstFrame;
            for (uint32_t k = 0; k < body->harmonicCount; ++k) {
                for (int32_t t = 0; t < frames; ++t) {
                    body->harmonics[k]->amplitude[t] = static_cast<uint16_t>(20000.0 * std::exp(-0.03 * t));
                }
            }
        }
        DLTrackUpdateExtent(static_cast<uint16_t>(track), -1.0f);
        return track;
    }
};

TEST_F(BarDetectionOnAMix, BarLinesComeOneBarApartOnTheDownbeats) {
    // The second pass is the fep's own: its new notes have no layer records yet while it runs.
    for (const bool duringFep : {false, true})
    for (const float bpm : {120.0f, 100.0f}) {
        SCOPED_TRACE(duringFep ? "while the fep runs, before its layers are made" : "after the fep");
        ResetTable();
        const int32_t track = MixTrack(bpm);
        ASSERT_GE(track, 0);
        if (duringFep) DLTracks[track].layerCount = 0;
        FeppingInProgress = duringFep;
        struct FepEnds {
            ~FepEnds() { FeppingInProgress = false; }
        } fepEnds;
        const float bar = 4.0f * 60.0f / bpm;
        ASSERT_EQ(DLDetectRhythm(0, 0, 0, track), 1u);
        const uint32_t count = DLTracks[track].barCount;
        ASSERT_GE(count, 4u) << bpm << " beats a minute: four bars of notes need four bar lines";
        for (uint32_t i = 0; i < count; ++i) {
            const float line = DLBarLineTime(i, track);
            EXPECT_NEAR(line, bar * std::round(line / bar), 0.05f)
                << bpm << " beats a minute: bar line " << i << " is off the downbeats";
            if (i > 0) {
                EXPECT_NEAR(line - DLBarLineTime(i - 1, track), bar, 0.05f)
                    << bpm << " beats a minute: bar " << i << " has the wrong length";
            }
        }
        EXPECT_LE(DLTracks[track].startTime, 0.0f) << bpm << " beats a minute: the start lies after the first note";
    }
}

}  // namespace
