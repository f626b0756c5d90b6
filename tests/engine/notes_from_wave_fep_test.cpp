// Fepping generated WAVE files into a fresh track must end with notes that match what was played:
// a tone sequence, a chord, the weakest voice of a fuller chord, a fifth (not its common fundamental),
// an octave struck over a held tone (a note of its own, also when quiet or slow to come in; tones with
// strong even harmonics gain no octave), plucked tones and chords struck again while they sound (a note
// a stroke), a quiet tone beside or after loud ones (a note of its own), a stereo pair placed left and
// right, a tone that runs across the seam of two file sections (one note, not two), a tone held across
// several analysis blocks (one note), a capture grown on disk block by block (the same notes as the
// file), and long steady tones and a held fifth fepped with one worker and with three (one note each),
// a held tone over a stronger bass note struck under it whose harmonics land on the tone's (one note),
// a low tone or a chord change struck in a block's last frames (a note from the stroke, not from the
// next block's start), and tones struck around a section's lead-in (a note a stroke). Fundamentals must
// match within 1 % and note edges within three analysis frames. Only pitched notes are compared (the
// residual band pass adds noise notes). Every wait is bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "../document/track_fixture.h"
#include "platform/message_box.h"
#include "audio_io/capture_control.h"
#include "document/notes/slice_store.h"
#include "document/tracks/track_temp_files.h"
#include "platform/fixture_key_state.h"
#include "platform/folders.h"
#include "document/analysis/analysis_parameters.h"
#include "document/notes/note_access.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/harmonics/sine_table.h"
#include "document/tracks/track_table.h"
#include "engine/fepping/analysis_modes.h"
#include "engine/fepping/analysis_workers.h"
#include "engine/fepping/engine_mutexes.h"
#include "engine/fepping/section_plan.h"
#include "engine/fepping/fepping_state.h"
#include "engine/fepping_options.h"
#include "audio_io/fepping_task.h"
#include "platform/editor_setting_values.h"
#include "platform/main_queue.h"
#include "platform/mutex.h"
#include "platform/system_info.h"
#include "platform/system_string.h"
#include "platform/task.h"
#include "support/wait_until.h"
#include "fep_run_fixture.h"
#include "test_wave_writer.h"

namespace {

// One tone of a generated file: a harmonic series (levels of harmonics 1.. in 16-bit units).
// Key code of the Command key: held while a fep starts, it asks for one section.
constexpr int32_t kOneSectionKey = 55;

struct Tone {
    double start;      // seconds
    double end;        // seconds
    double frequency;  // Hz
    std::vector<double> levels;
    double pan = 0.0;    // -1 left .. 1 right (stereo files only)
    double decay = 0.0;  // seconds for the level to fall by 1/e from the start (0: held level)
    double attack = 0.005;  // seconds the level takes to rise from 0 at the start
    double vibrato = 0.0;   // depth of a 5 Hz vibrato, a fraction of the frequency (0: none)
};

int32_t ToneSample(const std::vector<Tone>& tones, uint32_t rate, uint32_t frame, uint32_t channel, bool stereo) {
    const double t = static_cast<double>(frame) / rate;
    double x = 0.0;
    for (const Tone& tone : tones) {
        if (t < tone.start || t >= tone.end) continue;
        // Fades (5 ms unless the tone's attack is longer) keep the edges from clicking.
        const double fade = std::min({1.0, (t - tone.start) / tone.attack, (tone.end - t) / 0.005});
        double gain = 1.0;
        if (stereo) gain = channel == 0 ? std::min(1.0, 1.0 - tone.pan) : std::min(1.0, 1.0 + tone.pan);
        if (tone.decay > 0.0) gain *= std::exp(-(t - tone.start) / tone.decay);
        // A vibrato's frequency f (1 + d sin 2 pi 5 t) has the phase 2 pi f (t + d (1 - cos 2 pi 5 t) / (2 pi 5)).
        const double swing = tone.vibrato * (1.0 - std::cos(2.0 * M_PI * 5.0 * t)) / (2.0 * M_PI * 5.0);
        for (size_t h = 0; h < tone.levels.size(); ++h) {
            x += gain * fade * tone.levels[h] * std::sin(2.0 * M_PI * tone.frequency * (h + 1) * (t + swing));
        }
    }
    return static_cast<int32_t>(std::clamp(x, -32768.0, 32767.0));
}

struct FoundNote {
    float start;
    float end;
    float frequency;
    int32_t firstFrame;           // the note's first track frame
    std::vector<float> pitches;   // its fundamental per frame, Hz
};

// The pitched notes (bodies that are not percussion) whose frequency is within 1 % of f.
std::vector<FoundNote> NotesAt(const std::vector<FoundNote>& notes, double f) {
    std::vector<FoundNote> out;
    for (const FoundNote& n : notes) {
        if (std::fabs(n.frequency / f - 1.0) < 0.01) out.push_back(n);
    }
    return out;
}

// The notes found, for a failure's trace: frequency and span of each.
std::string PitchedNotesText(const std::vector<FoundNote>& notes) {
    std::string text = "pitched notes:";
    for (const FoundNote& n : notes) {
        text += " " + std::to_string(n.frequency) + "Hz@" + std::to_string(n.start) + ".." + std::to_string(n.end);
    }
    return text;
}

class NotesFromWave : public FepRunFixture {
protected:
    void SetUp() override {
        FepRunFixture::SetUp();
        FepRecogniseInstruments = 0;
    }

    // Writes the tones as a WAVE file, feps it and returns the notes of the current track.
    std::vector<FoundNote> FepTones(const std::string& name, const std::vector<Tone>& tones, double seconds,
                                    uint16_t channels = 1) {
        TestWaveFormat layout;
        layout.channels = channels;
        layout.frames = static_cast<uint32_t>(seconds * layout.rate);
        const uint32_t rate = layout.rate;
        const std::u16string path = WriteTestWave(name, layout, [&](uint32_t frame, uint32_t channel) {
            return ToneSample(tones, rate, frame, channel, channels == 2);
        });
        AnalysisInputFinished.store(0);
        EXPECT_TRUE(DLOpenWaveFile(path.c_str(), false, 0.0f)) << "the file was not fepped";
        EXPECT_TRUE(WaitUntil(120.0, [] { return FeppingTaskExists.load() == 0; })) << "the fep did not end";
        DrainMainQueue();
        return CurrentTrackNotes();
    }

    // Feps tonesAt(t) with t the start of frame 3 x 64 + offset (a stroke in block 3's last frames) for
    // each offset, with one worker and with three: the tone at `pitch` must become one note that starts
    // on the stroke's frame or up to three frames before it (the 65 ms window hears any tone early),
    // never after it, whatever the block grid.
    void ExpectStrokesInABlocksLastFramesStartThere(const std::string& name, std::initializer_list<int32_t> offsets,
                                                    double pitch,
                                                    const std::function<std::vector<Tone>(double)>& tonesAt) {
        const double step = 512.0 / 44100.0;
        for (const int workers : {1, 3}) {
            for (const int32_t offset : offsets) {
                SCOPED_TRACE(testing::Message() << "struck at offset " << offset << " of block 3, " << workers
                                                << " worker(s)");
                PhysicalCPUCount = workers;
                LogicalCPUCount = workers;
                ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
                const int32_t struck = 3 * 64 + offset;
                const std::vector<FoundNote> notes = FepTones(name, tonesAt(struck * step), 4.0);
                SCOPED_TRACE(PitchedNotesText(notes));
                ASSERT_EQ(DLBlockFrames, 64u) << "the file was analysed in blocks of another length";
                const std::vector<FoundNote> at = NotesAt(notes, pitch);
                EXPECT_EQ(at.size(), 1u) << "the struck tone did not become exactly one note";
                if (at.size() != 1) continue;
                EXPECT_LE(at[0].firstFrame, struck) << "the note starts after the stroke";
                EXPECT_GE(at[0].firstFrame, struck - 3) << "the note starts well before the stroke";
            }
        }
    }

    // The pitched notes of the current track.
    static std::vector<FoundNote> CurrentTrackNotes() {
        std::vector<FoundNote> found;
        const DLTrack* t = DLTrackRecord(-1);
        if (t == nullptr) return found;
        const DLNoteList& list = t->noteLists[0];
        for (uint32_t i = 0; i < list.count; ++i) {
            const DLNote& n = list.notes[i];
            if (n.part.body == nullptr || n.part.body->flags < 0) continue;
            const DLNoteData* body = n.part.body;
            const int32_t frames = NoteDataPitchFrameCount(body);
            std::vector<float> pitches(body->pitch, body->pitch + std::max(0, frames));
            found.push_back({n.start, n.end, n.part.frequency, DLTimeToFrame(-1, n.start), std::move(pitches)});
        }
        return found;
    }

    // Makes a fresh stereo track current and feps the tones as a capture: a writer thread grows the
    // capture file chunk by chunk and signals the fepping task, as the capture writer does; the
    // capture is finished once every whole block of the file has been read. Returns the track's notes.
    std::vector<FoundNote> FepTonesAsCapture(const std::string& /*name*/, const std::vector<Tone>& tones,
                                             double seconds) {
        const int32_t captureTrack = AddTrack(FixtureTrack{}, true);
        EXPECT_GE(captureTrack, 0) << "no track for the capture";
        if (captureTrack < 0) return {};
        DLTracks[captureTrack].sourceFormat = WaveFormat{kWaveFormatPcm, 2, 44100, 44100 * 4, 4, 16, 0, 0};
        DLTrackPrepareAnalysis(-1, 1, kAnalysisModeDefault);
        const uint32_t hop = DLTracks[captureTrack].frameSize;
        EXPECT_GT(hop, 0u) << "the capture track was given no analysis step";
        if (hop == 0) return {};

        TestWaveFormat layout;
        layout.channels = 2;
        layout.frames = static_cast<uint32_t>(seconds * layout.rate);
        const uint32_t rate = layout.rate;
        const TestSampleFn sample = [&](uint32_t frame, uint32_t channel) {
            return ToneSample(tones, rate, frame, channel, true);
        };
        // The capture writes the track's first temporary wave file, which the fepping task reads.
        DLTracks[captureTrack].audioTrack = static_cast<uint16_t>(captureTrack);
        char16_t widePath[kFolderPathCapacity];
        GetSharedFolderPath(widePath, DLTrackTempFileName(captureTrack, u"fw", 0).text);
        const std::string path = WideToUtf8(widePath);
        {
            const std::vector<uint8_t> header = TestWaveHeader(layout);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        }
        auto* format = static_cast<WaveFormat*>(std::calloc(1, sizeof(WaveFormat)));
        *format = DLTracks[captureTrack].sourceFormat;
        DLSourceWaveResetFormat();
        DLSourceWave.format = format;
        DLSourceWave.formatSize = sizeof(WaveFormat);
        AnalysisChannelSlots = 3;
        EXPECT_EQ(AnalysisSliceStoreAlloc(), 1u) << "no slice store for the capture";
        AnalysisStartFrame = 0;
        SliceStoreFirstFrame = 0;
        SliceStoreEndFrame = 0;
        FepOptionsTakeFirstNewNote();
        DLFeed = DLFeedPositions{};
        CapturedByteCount = 0;
        FeppingInputLayerRecording.store(-1);
        FeppingStopRequested.store(0);
        // One worker: the capture's blocks then hand their open notes on to the next block in order, as
        // each section of the file does (two workers on one road may pass a block's notes on before
        // they are known).
        PhysicalCPUCount = 1;
        LogicalCPUCount = 1;
        // A capture that is fepped into the track builds notes as it goes and is finished like a file.
        FeppingActive.store(1);
        FeppingInProgress = true;
        EXPECT_TRUE(DLStartCapture(true, 0, false)) << "the capture's task was not started";

        // Block b reads up to frame (b + 1) F + L; every block whose frames are all written is read.
        const uint64_t blockSamples = static_cast<uint64_t>(DLBlockFrames) * hop;
        const uint64_t leadSamples = static_cast<uint64_t>(DLOverlapFrames) * hop;
        const uint64_t wholeBlocks = (layout.frames - leadSamples) / blockSamples;
        const uint64_t readBytes = (wholeBlocks * blockSamples + leadSamples) * 4;
        std::thread writer([&] { GrowTestCapture(path, layout, sample, 1); });
        writer.join();
        EXPECT_TRUE(WaitUntil(60.0, [&] {
            MutexGuard guard(&InputMutex);
            return DLFeed.bytePosition >= readBytes;
        })) << "the capture's whole blocks were not all read";
        // Finishing a capture abandons the blocks still in analysis, so it waits until they are stored.
        const int32_t blocks = static_cast<int32_t>(wholeBlocks);
        EXPECT_TRUE(WaitUntil(120.0, [blocks] {
            MutexGuard guard(&SectionMutex);
            return DLBlockRoadCounter >= blocks;
        })) << "the capture's blocks were not all stored";
        DLFinishRecording();
        EXPECT_TRUE(WaitUntil(120.0, [] { return FeppingTaskExists.load() == 0; })) << "the capture's fep did not end";
        DrainMainQueue();
        CapturedByteCount = 0;
        return CurrentTrackNotes();
    }

};

// Each tone must come out as one note of its frequency (within 1 %) whose start and end lie within three
// analysis frames of the tone's: the 65 ms analysis window sees a tone up to about 2.8 frames early.
void ExpectTones(const std::vector<FoundNote>& notes, const std::vector<Tone>& tones) {
    const double frame = DLTrackRecord(-1) != nullptr ? DLTrackRecord(-1)->timeStep : 0.0116;
    SCOPED_TRACE(PitchedNotesText(notes));
    for (const Tone& tone : tones) {
        SCOPED_TRACE(tone.frequency);
        const std::vector<FoundNote> at = NotesAt(notes, tone.frequency);
        ASSERT_EQ(at.size(), 1u) << "the tone did not become exactly one note";
        EXPECT_NEAR(at[0].start, tone.start, 3.0 * frame) << "the note starts away from the tone";
        EXPECT_NEAR(at[0].end, tone.end, 3.0 * frame) << "the note ends away from the tone";
    }
}

const std::vector<double> kLevels = {8000, 4000, 2000, 1000};

TEST_F(NotesFromWave, ASequenceOfTonesGivesOneNoteEach) {
    const std::vector<Tone> tones = {{0.1, 0.6, 220.0, kLevels}, {0.8, 1.3, 330.0, kLevels}, {1.5, 1.9, 262.0, kLevels}};
    ExpectTones(FepTones("sequence.wav", tones, 2.2), tones);
}

TEST_F(NotesFromWave, AChordGivesNotesOfEveryTone) {
    // Equal-tempered steps: no common fundamental within the searched range explains the three together.
    // In a close chord a candidate an octave below a tone may win single frames (it gathers that tone's
    // even harmonics and the neighbouring tones' partials within a semitone), so a tone may come out
    // in several notes; what must hold is that the tones are covered and nothing else is heard.
    const std::vector<Tone> tones = {{0.2, 1.0, 220.0, kLevels}, {0.2, 1.0, 261.63, kLevels}, {0.2, 1.0, 311.13, kLevels}};
    const std::vector<FoundNote> notes = FepTones("chord.wav", tones, 1.3);
    const double frame = DLTrackRecord(-1)->timeStep;
    for (const Tone& tone : tones) {
        SCOPED_TRACE(tone.frequency);
        // The notes of the tone's frequency must cover at least three quarters of it and stay within it.
        double covered = 0.0;
        for (const FoundNote& n : NotesAt(notes, tone.frequency)) {
            EXPECT_GE(n.start, tone.start - 3.0 * frame) << "a note of the chord starts before it";
            EXPECT_LE(n.end, tone.end + 3.0 * frame) << "a note of the chord ends after it";
            covered += std::max(0.0, std::min<double>(n.end, tone.end) - std::max<double>(n.start, tone.start));
        }
        EXPECT_GE(covered, 0.75 * (tone.end - tone.start)) << "the chord tone is mostly missing from the notes";
    }
    // Every pitched note is one of the tones (within a semitone): no note an octave below a tone, at a
    // common fundamental or between the tones.
    for (const FoundNote& n : notes) {
        SCOPED_TRACE(testing::Message() << n.frequency << " Hz at " << n.start << " s");
        double nearest = 1.0e9;
        for (const Tone& tone : tones) nearest = std::min(nearest, std::fabs(12.0 * std::log2(n.frequency / tone.frequency)));
        EXPECT_LT(nearest, 1.0) << "the chord gave a note that was not played (" << nearest << " semitones from the nearest tone)";
    }
}

TEST_F(NotesFromWave, TheWeakestVoiceOfAFullChordIsFound) {
    // Four loud tones of twelve harmonics fill the frame with peaks, and the search with records of
    // their octaves, fifths and common fundamentals; the fifth voice, 6 dB under the others, ranks low
    // among them at first and must still come out once the loud ones have taken their peaks (a frame
    // that worked on its eight strongest records only lost it).
    std::vector<double> loud;
    std::vector<double> weak;
    for (int h = 1; h <= 12; ++h) {
        loud.push_back(6000.0 / h);
        weak.push_back(3000.0 / h);
    }
    const std::vector<Tone> tones = {{0.2, 1.2, 130.81, loud}, {0.2, 1.2, 196.0, loud}, {0.2, 1.2, 329.63, loud},
                                     {0.2, 1.2, 466.16, loud}, {0.2, 1.2, 293.66, weak}};
    const std::vector<FoundNote> notes = FepTones("full_chord.wav", tones, 1.5);
    SCOPED_TRACE(PitchedNotesText(notes));
    for (const Tone& tone : tones) {
        SCOPED_TRACE(tone.frequency);
        double covered = 0.0;
        for (const FoundNote& n : NotesAt(notes, tone.frequency)) {
            covered += std::max(0.0, std::min<double>(n.end, tone.end) - std::max<double>(n.start, tone.start));
        }
        EXPECT_GE(covered, 0.75 * (tone.end - tone.start)) << "a voice of the chord is mostly missing";
    }
}

TEST_F(NotesFromWave, TonesAFifthApartAreNotTakenForTheirCommonFundamental) {
    // 220 and 330 Hz share every third and second harmonic of 110 Hz: a 110 Hz series explains both,
    // but the two tones are what was played.
    const std::vector<Tone> tones = {{0.2, 1.0, 220.0, kLevels}, {0.2, 1.0, 330.0, kLevels}};
    const std::vector<FoundNote> notes = FepTones("fifth.wav", tones, 1.3);
    const double frame = DLTrackRecord(-1)->timeStep;
    std::string found = "pitched notes:";
    for (const FoundNote& n : notes) found += " " + std::to_string(n.frequency) + "Hz";
    SCOPED_TRACE(found);
    EXPECT_TRUE(NotesAt(notes, 110.0).empty()) << "the fifth was heard as its common fundamental";
    EXPECT_EQ(notes.size(), tones.size()) << "the fifth did not give one note per tone";
    for (const Tone& tone : tones) {
        SCOPED_TRACE(tone.frequency);
        const std::vector<FoundNote> at = NotesAt(notes, tone.frequency);
        ASSERT_EQ(at.size(), 1u) << "a tone of the fifth did not become exactly one note";
        // Two tones together reach the detection level a little earlier than one: four frames.
        EXPECT_NEAR(at[0].start, tone.start, 4.0 * frame) << "the note starts away from the tone";
        EXPECT_NEAR(at[0].end, tone.end, 3.0 * frame) << "the note ends away from the tone";
    }
}

TEST_F(NotesFromWave, AnOctaveStruckOverAHeldToneIsANoteOfItsOwn) {
    // Every partial of the struck tone lies on an even harmonic of the held one, which, the older and
    // the stronger note, would take them for its own in the frames after the stroke: the octave was
    // lost and the held tone split where it was struck.
    const std::vector<Tone> tones = {{0.1, 1.5, 196.0, {6000, 3000, 3000, 1500, 1500, 800, 800, 400}},
                                     {0.6, 1.2, 392.0, kLevels}};
    const std::vector<FoundNote> notes = FepTones("octave_over_held.wav", tones, 1.8);
    const double frame = DLTrackRecord(-1)->timeStep;
    SCOPED_TRACE(PitchedNotesText(notes));
    EXPECT_EQ(NotesAt(notes, 196.0).size(), 1u) << "the held tone did not stay one note";
    const std::vector<FoundNote> up = NotesAt(notes, 392.0);
    ASSERT_EQ(up.size(), 1u) << "the struck octave did not become exactly one note";
    EXPECT_NEAR(up[0].start, 0.6, 3.0 * frame) << "the octave's note starts away from the stroke";
    EXPECT_GE(up[0].end - up[0].start, 0.75 * (1.2 - 0.6)) << "the octave's note is mostly missing";
}

TEST_F(NotesFromWave, AnOctaveComingInOverSeveralFramesIsANoteOfItsOwn) {
    // A quiet octave, or one whose attack is slow, comes in over several analysis frames; the held tone's
    // recent maxima follow its even harmonics up frame by frame, so no single frame's rise stood out and
    // the octave was lost. Tones whose own even harmonics are strong must not gain an octave.
    const std::vector<double> held = {6000, 3000, 3000, 1500, 1500, 800, 800, 400};
    const std::vector<double> rich = {3000, 6000, 2000, 4000, 1500, 3000, 1000, 2000};
    const auto scaled = [](double factor) {
        std::vector<double> levels = kLevels;
        for (double& level : levels) level *= factor;
        return levels;
    };
    struct Case {
        const char* name;
        std::vector<Tone> tones;
        std::vector<double> octaves;  // frequencies an octave above a tone that must (first) or must not be notes
        bool octaveStruck;
    };
    const std::vector<Case> cases = {
        {"a quiet octave", {{0.1, 1.5, 196.0, held}, {0.6, 1.2, 392.0, scaled(0.25)}}, {392.0}, true},
        {"an octave with a slow attack", {{0.1, 1.5, 196.0, held}, {0.6, 1.2, 392.0, scaled(0.5), 0.0, 0.0, 0.06}},
         {392.0}, true},
        {"two held tones with strong even harmonics", {{0.1, 1.5, 146.83, rich}, {0.1, 1.5, 196.0, rich}},
         {293.66, 392.0}, false},
        {"two decaying tones with strong even harmonics",
         {{0.1, 1.5, 146.83, rich, 0.0, 0.5}, {0.1, 1.5, 196.0, rich, 0.0, 0.5}}, {293.66, 392.0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
        const std::vector<FoundNote> notes = FepTones("octave_over_frames.wav", c.tones, 1.8);
        const double frame = DLTrackRecord(-1)->timeStep;
        SCOPED_TRACE(PitchedNotesText(notes));
        EXPECT_EQ(NotesAt(notes, c.tones[0].frequency).size(), 1u) << "the held tone did not stay one note";
        if (!c.octaveStruck) {
            for (double f : c.octaves) EXPECT_TRUE(NotesAt(notes, f).empty()) << "an octave was invented at " << f;
            continue;
        }
        const std::vector<FoundNote> up = NotesAt(notes, c.octaves[0]);
        ASSERT_EQ(up.size(), 1u) << "the struck octave did not become exactly one note";
        EXPECT_NEAR(up[0].start, c.tones[1].start, 3.0 * frame) << "the octave's note starts away from the stroke";
    }
}

TEST_F(NotesFromWave, EachStrokeOfAPluckedToneStartsANote) {
    // Plucked tones (decaying by 1/e in 0.3 s) struck again while they still sound, as a harp or a
    // guitar repeats a note or a chord: every stroke must start a note of its pitch within 50 ms, and a
    // held tone sounding through the strokes must stay one note. The low major third puts the two
    // fundamentals 34 Hz apart, close enough for each to pull the other's measurement aside.
    const std::vector<double> soft = {4000, 2000, 1000, 500};
    const std::vector<double> strokes = {0.2, 0.7, 1.2, 1.7};
    const auto plucked = [&](double frequency, const std::vector<double>& levels) {
        std::vector<Tone> tones;
        for (size_t i = 0; i + 1 < strokes.size(); ++i) {
            tones.push_back({strokes[i], strokes[i + 1], frequency, levels, 0.0, 0.3});
        }
        return tones;
    };
    struct Case {
        const char* name;
        std::vector<Tone> tones;
    };
    std::vector<Case> cases = {
        {"a lone tone", plucked(220.0, kLevels)},
        {"a low major third", plucked(130.81, kLevels)},
        {"a tone under a louder held one", plucked(220.0, soft)},
    };
    for (const Tone& tone : plucked(164.81, kLevels)) cases[1].tones.push_back(tone);
    cases[2].tones.push_back({0.1, 1.8, 329.63, kLevels});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
        const std::vector<FoundNote> notes = FepTones("strokes.wav", c.tones, 2.1);
        SCOPED_TRACE(PitchedNotesText(notes));
        for (const Tone& tone : c.tones) {
            SCOPED_TRACE(testing::Message() << tone.frequency << " Hz from " << tone.start << " s");
            const std::vector<FoundNote> at = NotesAt(notes, tone.frequency);
            const size_t played = static_cast<size_t>(std::count_if(
                c.tones.begin(), c.tones.end(), [&](const Tone& t) { return t.frequency == tone.frequency; }));
            EXPECT_EQ(at.size(), played) << "not one note a stroke";
            EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const FoundNote& n) {
                return std::fabs(n.start - tone.start) <= 0.05;
            })) << "no note starts at the stroke";
        }
    }
}

TEST_F(NotesFromWave, AHeldToneStaysOneNoteOverALowerNoteItIsAHarmonicOf) {
    // A bass struck under a held tone puts its harmonics on every partial of the tone (G1's 3rd, 6th ..
    // on D3's 1st, 2nd ..; D1's 4th, 8th ..), and the bass is the stronger note. Once the bass has sounded
    // as long as the note window reaches back, the held tone's history can no longer show that it was
    // there first, and the tone was taken for an echo of the bass's harmonics: it left the notes for
    // a tenth of a second and came back as a note of its own.
    std::vector<double> square;
    std::vector<double> pulse;
    for (int h = 1; h <= 12; ++h) square.push_back(h % 2 == 1 ? 6000.0 / h : 0.0);
    for (int h = 1; h <= 16; ++h) pulse.push_back(5000.0 / h);
    const double d3 = 146.83;
    const double g1 = 49.0;
    struct Case {
        const char* name;
        Tone held;
        Tone bass;
        double seconds;
    };
    const Case cases[] = {
        {"a plain tone, the bass a twelfth below", {0.2, 1.4, d3, kLevels}, {0.8, 1.1, g1, pulse}, 1.6},
        {"a square wave with vibrato", {0.2, 1.4, d3, square, 0.0, 0.0, 0.005, 0.006}, {0.8, 1.1, g1, pulse}, 1.6},
        {"a tone swelling in over 0.4 s", {0.2, 1.4, d3, kLevels, 0.0, 0.0, 0.4}, {0.8, 1.1, g1, pulse}, 1.6},
        {"a plain tone, the bass two octaves below", {0.2, 2.6, d3, kLevels}, {0.8, 1.3, d3 / 4.0, pulse}, 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
        const std::vector<FoundNote> notes = FepTones("held_over_bass.wav", {c.held, c.bass}, c.seconds);
        SCOPED_TRACE(PitchedNotesText(notes));
        const std::vector<FoundNote> at = NotesAt(notes, c.held.frequency);
        EXPECT_EQ(at.size(), 1u) << "the held tone did not stay one note";
        if (at.size() != 1) continue;
        EXPECT_NEAR(at[0].start, c.held.start, 0.05) << "the note starts away from the tone";
        EXPECT_NEAR(at[0].end, c.held.end, 0.05) << "the note ends away from the tone";
    }
}

TEST_F(NotesFromWave, AQuietToneBesideOrAfterLoudOnesIsFound) {
    // A soft voice under a loud chord, or entering while the chord dies away, lies far under the frame's
    // loudest partials: every quiet tone must still give a note of its pitch starting within 50 ms of it
    // and covering most of it.
    const std::vector<double>& loud = kLevels;
    const auto under = [&](double decibels) {
        std::vector<double> levels;
        for (const double level : loud) levels.push_back(level * std::pow(10.0, -decibels / 20.0));
        return levels;
    };
    struct Case {
        const char* name;
        std::vector<Tone> tones;
        size_t quiet;  // the tones from this one on are the quiet ones
    };
    const std::vector<Case> cases = {
        {"12 dB under a held chord", {{0.2, 1.4, 220.0, loud}, {0.2, 1.4, 277.18, loud}, {0.4, 1.2, 392.0, under(12)}}, 2},
        {"20 dB under a held chord", {{0.2, 1.4, 220.0, loud}, {0.2, 1.4, 277.18, loud}, {0.4, 1.2, 392.0, under(20)}}, 2},
        {"20 dB under a dying chord",
         {{0.2, 1.6, 220.0, loud, 0.0, 0.4}, {0.2, 1.6, 277.18, loud, 0.0, 0.4}, {0.8, 1.6, 392.0, under(20)}}, 2},
        {"30 dB under a dying chord",
         {{0.2, 1.6, 220.0, loud, 0.0, 0.4}, {0.2, 1.6, 277.18, loud, 0.0, 0.4}, {0.8, 1.6, 392.0, under(30)}}, 2},
        {"30 dB under a dying tone", {{0.2, 1.6, 220.0, loud, 0.0, 0.4}, {0.8, 1.6, 329.63, under(30)}}, 1},
        {"20 dB under a low tone", {{0.2, 1.4, 110.0, loud}, {0.4, 1.2, 932.33, under(20)}}, 1},
        {"30 dB under a low tone", {{0.2, 1.4, 110.0, loud}, {0.4, 1.2, 932.33, under(30)}}, 1},
        {"40 dB under a loud tone, after it", {{0.2, 0.8, 220.0, loud}, {1.0, 1.6, 329.63, under(40)}}, 1},
        {"50 dB under a loud tone, after it", {{0.2, 0.8, 220.0, loud}, {1.0, 1.6, 329.63, under(50)}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
        const std::vector<FoundNote> notes = FepTones("quiet_beside_loud.wav", c.tones, 1.9);
        SCOPED_TRACE(PitchedNotesText(notes));
        for (size_t i = c.quiet; i < c.tones.size(); ++i) {
            const Tone& tone = c.tones[i];
            SCOPED_TRACE(tone.frequency);
            const std::vector<FoundNote> at = NotesAt(notes, tone.frequency);
            EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const FoundNote& n) {
                return std::fabs(n.start - tone.start) <= 0.05;
            })) << "no note starts with the quiet tone";
            double covered = 0.0;
            for (const FoundNote& n : at) {
                covered += std::max(0.0, std::min<double>(n.end, tone.end) - std::max<double>(n.start, tone.start));
            }
            EXPECT_GE(covered, 0.75 * (tone.end - tone.start)) << "the quiet tone is mostly missing from the notes";
        }
    }
}

TEST_F(NotesFromWave, AStereoPairGivesBothNotes) {
    const std::vector<Tone> tones = {{0.2, 0.9, 220.0, kLevels, -0.9}, {0.2, 0.9, 311.13, kLevels, 0.9}};
    ExpectTones(FepTones("pair.wav", tones, 1.2, 2), tones);
}

TEST_F(NotesFromWave, AToneAcrossASectionSeamIsOneNote) {
    // Thirteen seconds make 18 blocks of 0.743 s, two sections meeting in block 8's middle (6.316 s);
    // the tone spans it.
    const std::vector<Tone> tones = {{5.6, 7.2, 220.0, kLevels}};
    ExpectTones(FepTones("seam.wav", tones, 13.0), tones);
    ASSERT_EQ(DLSectionCount, 2u) << "the file is not cut where the fixture places its tone";
}

TEST_F(NotesFromWave, TonesAroundASectionLeadInKeepTheirStrokes) {
    // Seventeen blocks of 0.743 s make two sections, section 1 starting with block 8 (5.944 - 6.687 s)
    // as its lead-in, whose stores meet at the block's middle (6.316 s). The tones below are placed
    // around block 2 and moved six blocks on (kLater) to fall around block 8. The lead-in
    // hands its successor the tones sounding at that seam, whether they began in its first frames, a
    // quarter block in or just before the seam, and the successor must hear a tone struck just after
    // it, also a tone sounding through the lead-in and struck again there. The lead-in's first analysed
    // frame starts its tracks, and a re-attack too soon after a track's start is not marked: a lead-in
    // started at the seam merges the second stroke of the last case into the first. Each stroke must
    // give one note starting with it, as one section (Command held) gives it.
    const double kLater = 6.0 * 64.0 * 512.0 / 44100.0;
    const double kSeconds = 17.0 * 64.0 * 512.0 / 44100.0;
    const std::vector<double> plucked = {0.0, 0.3};  // pan, decay
    struct Case {
        const char* name;
        std::vector<Tone> tones;
    };
    const std::vector<Case> cases = {
        {"struck in the lead-in's first frames", {{1.52, 2.6, 220.0, kLevels}}},
        {"struck a quarter block into the lead-in", {{1.66, 2.6, 262.0, kLevels}}},
        {"struck just before the seam", {{1.80, 2.6, 220.0, kLevels}}},
        {"struck just after the seam", {{1.90, 2.6, 220.0, kLevels}}},
        {"a decaying tone struck in the lead-in", {{1.55, 2.8, 262.0, kLevels, 0.0, 1.2}}},
        {"a plucked tone struck again just after the seam",
         {{1.2, 1.93, 220.0, kLevels, plucked[0], plucked[1]}, {1.93, 2.6, 220.0, kLevels, plucked[0], plucked[1]}}},
        {"a plucked tone struck in the lead-in's second half and again just after the seam",
         {{1.70, 1.88, 220.0, kLevels, 0.0, 0.2}, {1.88, 2.6, 220.0, kLevels, 0.0, 0.2}}},
    };
    PhysicalCPUCount = 2;
    LogicalCPUCount = 2;
    for (const bool oneSection : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (oneSection ? ", one section" : ", two sections"));
            FixtureKeyState keys;
            if (oneSection) keys.Hold({kOneSectionKey});
            std::vector<Tone> tones = c.tones;
            for (Tone& tone : tones) {
                tone.start += kLater;
                tone.end += kLater;
            }
            ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
            const std::vector<FoundNote> notes = FepTones("lead_in.wav", tones, kSeconds);
            ASSERT_EQ(DLSectionCount, oneSection ? 1u : 2u) << "the file is not cut where the fixture places its tones";
            if (!oneSection) {
                ASSERT_EQ(DLSections[1].firstBlock, 8) << "section 1 does not start with block 8";
            }
            const double frame = DLTrackRecord(-1)->timeStep;
            SCOPED_TRACE(PitchedNotesText(notes));
            for (const Tone& tone : tones) {
                SCOPED_TRACE(testing::Message() << tone.frequency << " Hz from " << tone.start << " s");
                const std::vector<FoundNote> at = NotesAt(notes, tone.frequency);
                const auto played = std::count_if(tones.begin(), tones.end(),
                                                  [&](const Tone& t) { return t.frequency == tone.frequency; });
                EXPECT_EQ(at.size(), static_cast<size_t>(played)) << "not one note a stroke";
                EXPECT_TRUE(std::any_of(at.begin(), at.end(), [&](const FoundNote& n) {
                    return std::fabs(n.start - tone.start) <= 3.0 * frame;
                })) << "no note starts at the stroke";
            }
        }
    }
}

TEST_F(NotesFromWave, AToneHeldAcrossAnalysisBlocksIsOneNote) {
    // A steady tone over several analysis blocks: each block hands the next its tracks measured up to
    // its look-ahead. The point of the look-ahead's last frame came out wrong (a second layer 15 dB
    // under a harmonic, a burst on a ghost track above the tone), the next block kept it, and the tone
    // broke there into two notes.
    const std::vector<Tone> tones = {{0.3, 2.5, 330.0, kLevels, 0.3}};
    ExpectTones(FepTones("held.wav", tones, 2.8, 2), tones);
}

TEST_F(NotesFromWave, AGrowingCaptureGivesTheNotesOfTheFile) {
    // Both roads read the same stereo samples: the file in sections, the capture block by block as it
    // grows. The notes must agree with each other, and with the tones played. Only a file fep hears
    // onsets, so it may start a note the analysis found late at its attack: the file's start is then
    // earlier than the capture's and nearer the tone's.
    const std::vector<Tone> tones = {{0.3, 0.9, 220.0, kLevels, -0.3}, {1.1, 1.7, 330.0, kLevels, 0.3}};
    const std::vector<FoundNote> fromFile = FepTones("played.wav", tones, 4.6, 2);
    const std::vector<FoundNote> fromCapture = FepTonesAsCapture("captured.wav", tones, 4.6);
    ExpectTones(fromCapture, tones);
    const double frame = DLTrackRecord(-1)->timeStep;
    ASSERT_EQ(fromCapture.size(), fromFile.size()) << "the capture gave a different number of notes than the file";
    for (size_t i = 0; i < fromFile.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "note " << i << ": file " << fromFile[i].frequency << " Hz at "
                                        << fromFile[i].start << ".." << fromFile[i].end << " s, capture "
                                        << fromCapture[i].frequency << " Hz at " << fromCapture[i].start << ".."
                                        << fromCapture[i].end << " s");
        // Both roads analyse the same samples, so every frame the two notes share has the same pitch.
        // The note's mean pitch also averages the frames only one of them has (the file's note may
        // start earlier, at the onset), so it is compared only where the notes cover the same frames.
        const FoundNote& file = fromFile[i];
        const FoundNote& capture = fromCapture[i];
        int32_t shared = 0;
        for (size_t k = 0; k < capture.pitches.size(); ++k) {
            const int64_t at = int64_t{capture.firstFrame} + static_cast<int64_t>(k) - file.firstFrame;
            if (at < 0 || at >= static_cast<int64_t>(file.pitches.size())) continue;
            ++shared;
            if (capture.pitches[k] == file.pitches[at]) continue;
            EXPECT_NEAR(1200.0 * std::log2(capture.pitches[k] / file.pitches[at]), 0.0, 0.01)
                << "a captured note's pitch differs from the file's on track frame " << capture.firstFrame + k;
        }
        EXPECT_GT(shared, 0) << "the captured note shares no frame with the file's";
        if (capture.firstFrame == file.firstFrame && capture.pitches.size() == file.pitches.size()) {
            EXPECT_NEAR(capture.frequency / file.frequency, 1.0, 0.001) << "a captured note's pitch differs from the file's";
        }
        const Tone& played = std::fabs(tones[0].frequency - fromFile[i].frequency) <
                                     std::fabs(tones[1].frequency - fromFile[i].frequency)
                                 ? tones[0]
                                 : tones[1];
        if (fromFile[i].start < fromCapture[i].start - frame) {
            EXPECT_LT(std::fabs(fromFile[i].start - played.start), std::fabs(fromCapture[i].start - played.start))
                << "the file's note starts earlier than the captured one, but not nearer the tone";
        } else {
            EXPECT_NEAR(fromCapture[i].start, fromFile[i].start, frame) << "a captured note starts elsewhere";
        }
        EXPECT_NEAR(fromCapture[i].end, fromFile[i].end, frame) << "a captured note ends elsewhere";
    }
}

TEST_F(NotesFromWave, ALowToneStruckInABlocksLastFramesStartsWhereItIsStruck) {
    // A 49 Hz tone (with its octave) struck in the last frames of an analysis block: its tracks start in
    // the block's look-ahead with fewer points than a low tone's minimum (0.1 s), so the block dropped
    // them and the next block started the note at its own first frame, up to two frames after the
    // stroke.
    const std::vector<double> levels = {4000, 2000, 1000, 500, 250, 120};
    ExpectStrokesInABlocksLastFramesStartThere("struck_late.wav", {56, 59, 61, 62, 63}, 49.0, [&](double t) {
        return std::vector<Tone>{{t, t + 0.6, 49.0, levels}, {t, t + 0.6, 98.0, levels}};
    });
}

TEST_F(NotesFromWave, AChordChangeInABlocksLastFramesStartsWhereItIsStruck) {
    // A 116.5 + 233 Hz pair gives way to 130.8 + 261.6 Hz in the last frames of an analysis block. While
    // the window hears both, the new tone's group and the fading old tone's both go on with the old
    // note; the fading one, nearer its pitch, took the note's frame and the new tone's was lost, until
    // the old tone had left the window and the block had ended, so the new note began on the next
    // block's first frame. Struck at offset 59 with three workers, the next block gave the new note's
    // handed-on point to a faint ghost group 0.8 semitones under it (124.7 Hz, heard at its sixth
    // harmonic), which went on with the note while the tone started a second one.
    const std::vector<double> levels = {4000, 2000, 1000, 500, 250, 120};
    ExpectStrokesInABlocksLastFramesStartThere("chord_change.wav", {56, 58, 59, 60, 61, 62, 63}, 130.81, [&](double t) {
        return std::vector<Tone>{{t - 1.0, t, 116.54, levels}, {t - 1.0, t, 233.08, levels},
                                 {t, t + 0.8, 130.81, levels}, {t, t + 0.8, 261.63, levels}};
    });
}

TEST_F(NotesFromWave, LongSteadyTonesStayOneNoteWithAnyWorkerCount) {
    // Eight seconds hold a tone across eleven analysis block starts: one worker hands every block's open tracks
    // and note window to the next; three cut the file into sections that meet with lead-in blocks.
    // Neither may break a steady tone or a held chord, quiet or loud, plain or with a slow vibrato. A loud
    // tone's window leaks into the bins beside it; peaks carried on there grew ghost tracks a few
    // semitones off, which began and ended at block starts and broke the tone's note there.
    struct Case {
        const char* name;
        std::vector<Tone> tones;
        uint16_t channels;
    };
    const std::vector<double> quiet = {800, 400, 200, 100};
    const std::vector<double> loud = {16000, 8000, 4000, 2000};
    const std::vector<Case> cases = {
        {"a loud low tone", {{0.3, 8.3, 110.0, loud}}, 1},
        {"a quiet low tone", {{0.3, 8.3, 110.0, quiet}}, 1},
        {"a quiet tone in stereo", {{0.3, 8.3, 440.0, quiet, -0.3}}, 2},
        {"a high tone", {{0.3, 8.3, 1000.0, kLevels}}, 1},
        {"a held fifth", {{0.3, 8.3, 200.0, kLevels}, {0.3, 8.3, 300.0, kLevels}}, 1},
        {"a tone with vibrato", {{0.3, 8.3, 220.0, kLevels, 0.0, 0.0, 0.005, 0.01}}, 1},
        {"a loud tone", {{0.3, 8.3, 330.0, kLevels}}, 1},
        {"a loud tone in stereo, panned", {{0.3, 8.3, 330.0, kLevels, 0.3}}, 2},
        {"a loud tone in stereo, centred", {{0.3, 8.3, 330.0, kLevels}}, 2},
        {"a lower loud tone in stereo, panned", {{0.3, 8.3, 300.0, kLevels, 0.3}}, 2},
        {"a loud tone under 300 Hz", {{0.3, 8.3, 280.0, kLevels}}, 1},
    };
    for (const int workers : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << workers << " worker(s)");
            PhysicalCPUCount = workers;
            LogicalCPUCount = workers;
            ASSERT_GE(AddTrack(FixtureTrack{}, true), 0) << "no fresh track to fep into";
            ExpectTones(FepTones("long.wav", c.tones, 8.6, c.channels), c.tones);
        }
    }
}

}  // namespace

