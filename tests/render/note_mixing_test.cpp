// Mixing notes into notes: the refusals that leave the destination as it was, reading the untouched
// destination when a note is copied onto itself, what the harmonics and volume bits change, a shorter
// source, a source on another time step, the fades, the pitch gate and its closeness curve,
// subtraction, the 254-layer limit, the note that collects what is removed and the shape recorded
// before layers are added, transposing a range without a source, and mixes gathered in a multi-edit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "document/notes/note_list.h"
#include "document/notes/note_shape_records.h"
#include "document/selection/script_note_edits.h"
#include "document/tracks/track_table.h"
#include "note_mix_fixture.h"
#include "script_api/mixing/note_mix_frame.h"
#include "script_api/mixing/note_mixing.h"
#include "script_api/script_shape_recording.h"
#include "storage/fep_list.h"

namespace {

// The arguments of one mix, with the defaults of a plain mix of the whole source into frames 0 .. 10.
struct MixCall {
    // The destination. The call only borrows its notes, so their bodies have to stay alive until
    // Mix returns.
    DLNote* note = nullptr;
    // The first and end frames form a half-open range: 3 to 6 covers frames 3, 4 and 5, and equal
    // values are refused as empty.
    int32_t first = 0;
    int32_t end = 10;
    const uint8_t* mask = nullptr;
    // Null means there is no source, and the mix then only changes the destination's own level or
    // pitch over the range.
    const DLNote* source = nullptr;
    int32_t sourceFirst = 0;
    int32_t sourceEnd = 10;
    uint8_t flags = 0;
    // Any test that sets this to 1 expects kMixStretchAsked and an unchanged note.
    uint8_t stretch = 0;
    // An optional note that receives what the destination loses; it must be of the same kind,
    // percussion or harmonic, as the destination.
    DLNote* removeTo = nullptr;
    // Level change for the destination itself: 0 leaves it alone and -200 is low enough to bring
    // an amplitude of 1200 down to 0.
    float thisVolume = 0.0f;
    float volume = 0.0f;
    // Fade lengths are in seconds, so 0.02 is two frames at the usual 10 ms step.
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    // In semitones: 12 doubles the pitch.
    float transposeBy = 0.0f;
};

// The parameters that MixCall does not hold get fixed values here, so a test's outcome depends
// only on the fields it sets.
int Mix(const MixCall& c) {
    return DLMixNoteInto(0, c.note, c.first, c.end, c.mask, 0, c.source, c.sourceFirst, c.sourceEnd, nullptr, c.flags,
                         c.stretch, nullptr, nullptr, 0, c.removeTo, -1, 0, nullptr, c.thisVolume, c.volume, c.fadeIn,
                         c.fadeOut, c.transposeBy);
}

// Drops every shape record the scripts' tidy would read.
void ClearShapeRecords() {
    // The next pointer is read before the record is deleted, and the global head moves on each
    // turn, so the list ends as null and a second call does nothing.
    while (NoteShapeRecords != nullptr) {
        NoteShapeRecord* next = NoteShapeRecords->next;
        delete NoteShapeRecords;
        NoteShapeRecords = next;
    }
}

// A body whose one harmonic sounds at 100 (t + 1) in frame t, so every frame is told apart.
BodyPtr RampBody(int32_t frames, float step = 0.01f) {
    // FlatBody supplies the frequencies and the amplitudes are then overwritten. Ten frames give
    // 100 to 1000; beyond 655 frames the value would no longer fit in 16 bits.
    BodyPtr body = NoteMixFixture::FlatBody(frames, {0}, 220.0f, false, step);
    for (int32_t t = 0; t < frames; ++t) body->harmonics[0]->amplitude[t] = static_cast<uint16_t>(100 * (t + 1));
    return body;
}

// Tests run with the edit lock held by the base fixture. Bodies usually stay with their BodyPtr
// and the notes only point to them.
class NoteMixing : public NoteMixFixture {};

}  // namespace

TEST_F(NoteMixing, RefusalsLeaveTheDestinationAsItWas) {
    struct Row {
        const char* name;
        int expected;
        bool percussionSource;
        bool percussionRemoveTo;
        uint8_t destinationLayers;
        uint8_t sourceLayers;
        int32_t first;
        int32_t end;
        uint8_t stretch;
        bool bodyless;
    };
    // Each row breaks one condition and leaves the rest valid. In the layer row the first harmonic
    // would need 200 + 55 = 255 layers, while the second would need only 2, so one harmonic over
    // the limit refuses the whole mix.
    const Row rows[] = {
        {"empty range", kMixEmptyRange, false, false, 1, 1, 5, 5, 0, false},
        {"stretch asked for", kMixStretchAsked, false, false, 1, 1, 0, 10, 1, false},
        {"percussion source into a harmonic note", kMixKindsDiffer, true, false, 1, 1, 0, 10, 0, false},
        {"percussion remove-to note", kMixKindsDiffer, false, true, 1, 1, 0, 10, 0, false},
        {"a harmonic would need 255 layers", kMixTooManyLayers, false, false, 200, 55, 0, 10, 0, false},
        {"destination without a body", kMixMissing, false, false, 1, 1, 0, 10, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr destination = FlatBody(10, {1000, 500}, 220.0f, false, 0.01f, {row.destinationLayers, 1});
        BodyPtr source = FlatBody(10, {2000, 800}, 330.0f, row.percussionSource, 0.01f, {row.sourceLayers, 1});
        BodyPtr collector = FlatBody(10, {0, 0}, 220.0f, row.percussionRemoveTo);
        DLNote note = NoteOf(destination);
        // The BodyPtr still owns the body, so clearing the pointer leaks nothing, and the snapshot
        // is taken from the body instead of the note for the same reason.
        if (row.bodyless) note.part.body = nullptr;
        const DLNote sourceNote = NoteOf(source);
        DLNote removeTo = NoteOf(collector);
        const std::vector<double> before = Snapshot(destination.get());
        MixCall call;
        call.note = &note;
        call.source = &sourceNote;
        call.first = row.first;
        call.end = row.end;
        call.stretch = row.stretch;
        // The bits and the volume of 6 would visibly change the note if any work were done before
        // the refusal.
        call.flags = kMixHarmonics | kMixVolume | kMixPitch;
        call.thisVolume = 6.0f;
        call.removeTo = row.percussionRemoveTo ? &removeTo : nullptr;
        EXPECT_EQ(Mix(call), row.expected) << "the mix gave the wrong result";
        EXPECT_EQ(Snapshot(destination.get()), before) << "a refused mix changed the destination note";
        // The 20 zeros are two harmonics of one layer with ten frames each.
        EXPECT_EQ(Amplitudes(collector.get()), std::vector<uint16_t>(20, 0)) << "a refused mix filled the remove-to note";
    }
}

TEST_F(NoteMixing, TheLayerLimitIsTwoHundredFiftyFour) {
    // 200 + 54 is exactly the limit. The source's layers land above the existing ones, at indices
    // 200 to 253, which is why the top one is read at 253.
    BodyPtr destination = FlatBody(10, {1000}, 220.0f, false, 0.01f, {200});
    BodyPtr source = FlatBody(10, {2000}, 220.0f, false, 0.01f, {54});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    call.flags = kMixHarmonics | kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone) << "a mix that needs exactly 254 layers was refused";
    EXPECT_EQ(destination->layerCounts[0], 254) << "the destination did not take the source's layers above its own";
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 253, 4), 2000) << "the top added layer did not get the source's level";
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 4), 1000) << "the destination's own layer changed";
}

TEST_F(NoteMixing, CopyingOntoTheSameNoteReadsItAsItWas) {
    BodyPtr body = RampBody(10);
    DLNote note = NoteOf(body);
    MixCall call;
    call.note = &note;
    call.source = &note;
    // Frames 2 to 6 take the values of frames 0 to 4, so the ranges overlap. Frame 4 must get
    // frame 2's first value, 300; reading in place from the front would find the 100 already
    // written there.
    call.first = 2;
    call.end = 7;
    call.sourceFirst = 0;
    call.sourceEnd = 5;
    call.flags = kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone);
    for (int32_t t = 0; t < 10; ++t) {
        const uint16_t expected = static_cast<uint16_t>(t >= 2 && t < 7 ? 100 * (t - 1) : 100 * (t + 1));
        EXPECT_EQ(AmplitudeOf(body.get(), 0, 0, t), expected)
            << "frame " << t << " of a note copied onto itself did not read the untouched note";
    }
}

TEST_F(NoteMixing, WithoutTheHarmonicsAndVolumeBitsNoAmplitudeChanges) {
    BodyPtr destination = FlatBody(10, {1000, 1000});
    BodyPtr source = FlatBody(10, {2000, 2000}, 330.0f);
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    const std::vector<uint16_t> before = Amplitudes(destination.get());
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    // Pitch is blended by loudness summed over the harmonics: 2000 for the destination and 4000
    // for the source. That moves 220 Hz two thirds of the way to 330 Hz, about 293.33 Hz, while no
    // amplitude may change.
    call.flags = kMixPitch | kMixPanning;
    ASSERT_EQ(Mix(call), kMixDone);
    EXPECT_EQ(Amplitudes(destination.get()), before) << "a pitch and pan mix changed the levels";
    // r = 4000 / (2000 + 4000): the pitch moves two thirds of the way to the source's.
    EXPECT_NEAR(destination->pitch[3], 220.0 + (330.0 - 220.0) * 2.0 / 3.0, 0.01) << "the pitch was not blended";
}

TEST_F(NoteMixing, VolumeFollowsTheSourceOnlyWhileTheSourceLasts) {
    BodyPtr destination = FlatBody(10, {1000, 1000});
    BodyPtr source = FlatBody(10, {2000, 2000});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    // The destination range still runs to frame 10, so frames 3 to 9 have no source frame. They
    // must keep 1000 instead of falling silent.
    call.sourceEnd = 3;
    call.flags = kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone);
    for (int32_t t = 0; t < 10; ++t) {
        EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, t), t < 3 ? 2000 : 1000)
            << "frame " << t << ": the level did not follow a source that ends at frame 3";
    }
}

TEST_F(NoteMixing, ASourceOnAnotherTimeStepIsMappedByTime) {
    BodyPtr destination = FlatBody(10, {1000});
    // The source's frames are 20 ms apart and the destination's 10 ms, so ten destination frames
    // reach only as far as source frame 5.
    BodyPtr source = RampBody(10, 0.02f);
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    call.flags = kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone);
    for (int32_t i = 0; i < 10; ++i) {
        // A tie goes to the later frame: destination frame 3 lies at 30 ms, midway between source
        // frames 1 and 2, and reads frame 2, whose level is 300.
        const int32_t j = (i + 1) / 2;  // nearest source frame of a step twice as long
        EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, i), 100 * (j + 1)) << "frame " << i << " read the wrong source frame";
    }
}

TEST_F(NoteMixing, FadesWeighTheRangeEnds) {
    struct Row {
        const char* name;
        float fadeIn;
        float fadeOut;
        std::vector<uint16_t> expected;  // frames 0 .. 9 after silencing frames 0 .. 6 by this volume
    };
    // A fade of two frames weighs them by 1/3 and 2/3, never by 0 or 1. Silencing 1200 by a third
    // leaves 800 and by two thirds leaves 400, after which the full change gives 0. The fade out
    // mirrors this at frames 4 and 5.
    const Row rows[] = {
        {"no fades", 0.0f, 0.0f, {0, 0, 0, 0, 0, 0, 1200, 1200, 1200, 1200}},
        {"fade in of two frames", 0.02f, 0.0f, {800, 400, 0, 0, 0, 0, 1200, 1200, 1200, 1200}},
        {"fade out of two frames", 0.0f, 0.02f, {0, 0, 0, 0, 400, 800, 1200, 1200, 1200, 1200}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr destination = FlatBody(10, {1200});
        DLNote note = NoteOf(destination);
        MixCall call;
        call.note = &note;
        // The end is exclusive, so frames 6 to 9 keep 1200 in every row.
        call.end = 6;
        call.flags = kMixHarmonics;
        call.thisVolume = -200.0f;
        call.fadeIn = row.fadeIn;
        call.fadeOut = row.fadeOut;
        ASSERT_EQ(Mix(call), kMixDone);
        EXPECT_EQ(Amplitudes(destination.get()), row.expected) << "the faded levels are wrong";
    }
}

TEST_F(NoteMixing, PitchClosenessFollowsTheHannCurve) {
    struct Row {
        double distance;
        double expected;
    };
    // The value at half a semitone is about 0.50077, slightly over one half because the curve is
    // taken at point 256 of 1023. At 0.9995 a smooth curve would still give about 6e-7, far more
    // than the tolerance, so that row expects the stepped curve to have reached 0 already. The row
    // at -1.0 checks that the direction of the distance does not matter.
    const Row rows[] = {{0.0, 1.0}, {0.5, 0.5 * (1.0 - std::cos(2.0 * 3.141592653589793 * 256.0 / 1023.0))},
                        {1.0, 0.0}, {1.5, 0.0}, {-1.0, 0.0}, {0.9995, 0.0}};
    for (const Row& row : rows) {
        EXPECT_NEAR(DLPitchCloseness(60.0, 60.0 + row.distance), row.expected, 1e-12)
            << "closeness at " << row.distance << " semitones";
    }
}

TEST_F(NoteMixing, ThePitchGateLeavesFramesASemitoneApartAlone) {
    BodyPtr destination = FlatBody(4, {1000});
    BodyPtr source = FlatBody(4, {3000});
    const double semitones[] = {0.0, 0.5, 1.0, 2.0};
    // Only the pitch list is changed and the harmonic frequencies stay as they were, so the gate
    // has to compare pitches. The four frames lie at about 220, 226.45, 233.08 and 246.94 Hz.
    for (int32_t t = 0; t < 4; ++t) source->pitch[t] = static_cast<float>(220.0 * std::pow(2.0, semitones[t] / 12.0));
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    call.end = 4;
    call.sourceEnd = 4;
    call.flags = kMixVolume | kMixPitchGate;
    ASSERT_EQ(Mix(call), kMixDone);
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 0), 3000) << "a frame at the same pitch was not fully mixed";
    // The closeness of about 0.5008 moves 1000 toward 3000 by roughly 1002, so the tolerance of 10
    // covers the small excess over one half.
    EXPECT_NEAR(AmplitudeOf(destination.get(), 0, 0, 1), 2000, 10) << "half a semitone apart did not mix by half";
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 2), 1000) << "a frame a semitone apart was mixed";
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 3), 1000) << "a frame two semitones apart was mixed";
}

TEST_F(NoteMixing, SubtractingTakesLevelAwayButNeverBelowZero) {
    struct Row {
        const char* name;
        uint16_t source;
        uint16_t expected[2];
    };
    // The layers hold 300 + 100 = 400 together. Taking 200 away leaves half, shared in proportion
    // as 150 and 50; taking 1000 away would go below zero, so both stop at 0.
    const Row rows[] = {{"less than the layers hold", 200, {150, 50}}, {"more than the layers hold", 1000, {0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // FlatBody gives every layer of a harmonic the same level, so the two different levels are
        // written by hand. Layers lie one after another, which puts the second layer's frame t at
        // 10 + t.
        BodyPtr destination = FlatBody(10, {0}, 220.0f, true, 0.01f, {2});
        for (int32_t t = 0; t < 10; ++t) {
            destination->harmonics[0]->amplitude[t] = 300;
            destination->harmonics[0]->amplitude[10 + t] = 100;
        }
        BodyPtr source = FlatBody(10, {row.source}, 220.0f, true);
        DLNote note = NoteOf(destination);
        const DLNote sourceNote = NoteOf(source);
        MixCall call;
        call.note = &note;
        call.source = &sourceNote;
        call.flags = kMixHarmonics | kMixVolume | kMixSubtract;
        ASSERT_EQ(Mix(call), kMixDone);
        EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 5), row.expected[0]) << "the louder layer lost the wrong amount";
        EXPECT_EQ(AmplitudeOf(destination.get(), 0, 1, 5), row.expected[1]) << "the quieter layer lost the wrong amount";
    }
}

TEST_F(NoteMixing, AddedLayersCarryTheSourceAtTheDestinationsPitch) {
    BodyPtr destination = FlatBody(10, {1000});
    // The source lies at 330 Hz against the destination's 220 Hz, so a layer copied without being
    // moved would show up as 330 in the frequency check.
    BodyPtr source = FlatBody(10, {500}, 330.0f);
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    call.flags = kMixHarmonics | kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone);
    ASSERT_EQ(destination->layerCounts[0], 2) << "the source's layer was not added";
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 1, 5), 500) << "the added layer does not carry the source's level";
    EXPECT_NEAR(FrequencyOf(destination.get(), 0, 1, 5), 220.0, 0.01) << "the added layer was not moved to the destination's pitch";
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 5), 1000) << "the destination's own layer changed";
}

TEST_F(NoteMixing, TheRemoveToNoteCollectsWhatTheDestinationLoses) {
    struct Row {
        const char* name;
        uint16_t collectedBefore;
        uint16_t collectedAfter;
    };
    // In the second row 65000 + 1200 = 66200 does not fit in 16 bits. The sum has to stop at
    // 65535; wrapping round would leave 664.
    const Row rows[] = {{"an empty collector", 0, 1200}, {"a collector that would pass the largest amplitude", 65000, 65535}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BodyPtr destination = FlatBody(10, {1200});
        BodyPtr collector = FlatBody(10, {row.collectedBefore});
        DLNote note = NoteOf(destination);
        DLNote removeTo = NoteOf(collector);
        MixCall call;
        call.note = &note;
        call.first = 2;
        // Outside frames 2 to 4 both notes must stay as they were, so the loop checks all ten
        // frames of each.
        call.end = 5;
        call.flags = kMixHarmonics;
        call.thisVolume = -200.0f;
        call.removeTo = &removeTo;
        ASSERT_EQ(Mix(call), kMixDone);
        for (int32_t t = 0; t < 10; ++t) {
            const bool inRange = t >= 2 && t < 5;
            EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, t), inRange ? 0 : 1200) << "frame " << t << " of the destination";
            EXPECT_EQ(AmplitudeOf(collector.get(), 0, 0, t), inRange ? row.collectedAfter : row.collectedBefore)
                << "frame " << t << " of the remove-to note did not receive what was removed";
        }
    }
}

namespace {

// The mixing inside a FepList of one entry, Fep id 7, owning track 0. The list is made and emptied
// outside the edit lock the mixing tests hold, as the FepList's lock ranks before it.
class NoteMixingInAFep : public NoteMixing {
protected:
    void SetUp() override {
        NoteMixing::SetUp();
        // The base SetUp has taken the edit lock, so it is let go while the list is built and
        // taken again before the test runs.
        EditUnlock();
        FepListReset();  // also forgets the current track, which the entry then owns again
        FepListCount = 1;
        // FepListCount is set first, as the list is resized for that count. The outcome is kept in
        // a variable instead of being asserted here, because leaving now would skip the EditLock
        // below that the base TearDown releases.
        const bool made = FepListResize() && FepListEntryInit(0);
        if (made) {
            FepListEntries[0].track = 0;
            FepListEntries[0].fepId = 7;
            CurrentFep = 0;
        }
        // This comes after FepListReset, which forgets the current track.
        DLCurrentTrack = 0;
        EditLock();
        ASSERT_TRUE(made) << "the FepList could not be made";
    }
    void TearDown() override {
        // The base goes first because it releases the edit lock, and the list has to be reset
        // outside it.
        NoteMixing::TearDown();
        FepListReset();
    }
};

}  // namespace

TEST_F(NoteMixingInAFep, AddingLayersRecordsTheDestinationsShapeFirst) {
    BodyPtr destination = FlatBody(10, {1000, 1000});
    BodyPtr source = FlatBody(10, {500, 500});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    // Without the harmonics bit no layers would be added, and it is the added layers that call for
    // a shape record.
    call.flags = kMixHarmonics | kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone);
    ASSERT_EQ(destination->layerCounts[0], 2) << "the source's layers were not added";
    ASSERT_NE(NoteShapeRecords, nullptr) << "the destination's shape was not recorded for the script's tidy";
    EXPECT_EQ(NoteShapeRecords->fepId, 7u) << "the shape was recorded for the wrong Fep";
    // The body now has two layers per harmonic while the record says one, which shows that it was
    // taken before the layers were added. Its Fep id comes from the entry that owns track 0.
    EXPECT_EQ(NoteShapeRecords->harmonicCount, 2) << "the recorded harmonic count is not the one before the mix";
    EXPECT_EQ(NoteShapeRecords->layerCounts[0], 1) << "the recorded layer count is not the one before the mix";
    EXPECT_NE(NoteShapeRecords->mergeFlag, 0) << "the record was not marked changed";
    // The global list is emptied so that later tests do not find this record.
    while (NoteShapeRecords != nullptr) {
        NoteShapeRecord* next = NoteShapeRecords->next;
        delete NoteShapeRecords;
        NoteShapeRecords = next;
    }
}

TEST_F(NoteMixing, AddingLayersOnATrackNoFepOwnsRecordsNoShape) {
    // The check below is for a null list, so a record left by an earlier test would make it fail.
    ClearShapeRecords();
    BodyPtr destination = FlatBody(10, {1000, 1000});
    BodyPtr source = FlatBody(10, {500, 500});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    call.flags = kMixHarmonics | kMixVolume;
    ASSERT_EQ(Mix(call), kMixDone);
    // With no Fep to record for, the mix must still go through in full; only the record is left
    // out.
    ASSERT_EQ(destination->layerCounts[0], 2) << "the source's layers were not added";
    EXPECT_EQ(NoteShapeRecords, nullptr) << "a shape was recorded for a track no Fep owns";
    ClearShapeRecords();
}

TEST_F(NoteMixing, WithoutASourceARangeIsTransposed) {
    BodyPtr destination = FlatBody(10, {1000, 1000});
    DLNote note = NoteOf(destination);
    MixCall call;
    call.note = &note;
    call.first = 3;
    call.end = 6;
    // With no source and no flags set, transposing alone does the work. Twelve semitones double
    // frames 3 to 5: the pitch goes from 220 to 440 and the second harmonic from 440 to 880, so
    // pitch and harmonic frequencies have to move together.
    call.transposeBy = 12.0f;
    ASSERT_EQ(Mix(call), kMixDone);
    for (int32_t t = 0; t < 10; ++t) {
        const float factor = t >= 3 && t < 6 ? 2.0f : 1.0f;
        EXPECT_FLOAT_EQ(destination->pitch[t], 220.0f * factor) << "frame " << t << "'s pitch";
        EXPECT_FLOAT_EQ(FrequencyOf(destination.get(), 1, 0, t), 440.0f * factor) << "frame " << t << "'s second harmonic";
    }
    EXPECT_EQ(Amplitudes(destination.get()), std::vector<uint16_t>(20, 1000)) << "transposing changed the levels";
}

TEST_F(NoteMixing, MixesInAMultiEditGatherAgainstTheNoteAsItBegan) {
    // DLAddNotes only makes room; the note exists once the count is raised. A multi-edit works on
    // notes in the track's list, so a plain record like those of the other tests will not do here.
    ASSERT_EQ(DLAddNotes(0, 0, 1), 1u);
    DLNoteList& list = DLTracks[0].noteLists[0];
    list.count = 1;
    DLNote& note = list.notes[0];
    DLNoteInit(&note, 1);
    note.part.body = FlatBody(10, {1000}).release();  // the track owns it from here
    note.part.body->id = 4242;
    BodyPtr source = FlatBody(10, {500});
    const DLNote sourceNote = NoteOf(source);
    // The multi-edit opens after the body is in place, so the copies it keeps describe the note
    // with one layer at 1000.
    ASSERT_EQ(NoteEditsBegin(0, 0), 1u) << "the multi-edit did not open";
    MixCall call;
    call.note = &note;
    call.source = &sourceNote;
    call.flags = kMixHarmonics | kMixVolume;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first mix" : "second mix");
        ASSERT_EQ(Mix(call), kMixDone);
        // The second pass also expects two layers, not three: each mix starts from the note as it
        // was when the multi-edit began. The body is read through the note every time, since a mix
        // may replace it.
        EXPECT_EQ(note.part.body->layerCounts[0], 2) << "the mix did not add the source above the note's own layer as it began";
        EXPECT_EQ(AmplitudeOf(note.part.body, 0, 1, 4), 500) << "the added layer does not hold the source";
        EXPECT_EQ(NoteMultiEdit.referenceCopy->layerCounts[0], 2) << "the multi-edit's copy did not gather the mix";
    }
    // The copy the multi-edit began with grows with the mix but keeps its own values: the new layer is silent.
    EXPECT_EQ(AmplitudeOf(NoteMultiEdit.workingCopy, 0, 0, 4), 1000) << "the copy the multi-edit began with was changed";
    // The new layer exists in this copy, so its layout matches the mixed body, but it holds 0
    // where the note has 500.
    EXPECT_EQ(AmplitudeOf(NoteMultiEdit.workingCopy, 0, 1, 4), 0) << "the copy the multi-edit began with took the mix";
    // The multi-edit is closed only after its copies have been read. TearDown ends the edits
    // again, which also covers a test that stops early at a failed ASSERT.
    NoteEditsEnd(-1, -1);
}

TEST_F(NoteMixing, AShapeAskedForTwiceKeepsItsFirstValues) {
    BodyPtr body = FlatBody(10, {1000, 1000});
    const DLNote note = NoteOf(body);
    // The first request records a harmonic count of 2. The count is then changed to 1 and asked
    // for again along with the frame count, so an overwrite would show as 1.
    DLNoteShapeRecord(7, &note, kShapeHarmonicCount, false);
    body->harmonicCount = 1;
    DLNoteShapeRecord(7, &note, kShapeHarmonicCount | kShapeFrameCount, false);
    // The real count is put back so that the body is whole again when its BodyPtr frees it.
    body->harmonicCount = 2;
    ASSERT_NE(NoteShapeRecords, nullptr);
    // Both requests name the same body, so they have to share one record. The check also needs the
    // list to be empty when the test starts.
    EXPECT_EQ(NoteShapeRecords->next, nullptr) << "one body got two shape records";
    EXPECT_EQ(NoteShapeRecords->harmonicCount, 2) << "a second request overwrote the harmonic count first recorded";
    EXPECT_EQ(NoteShapeRecords->frameCount, 10u) << "a kind asked for the first time was not recorded";
    // Both requests pass false as the last argument, and the mark must stay clear, unlike the
    // record made by a mix that adds layers.
    EXPECT_EQ(NoteShapeRecords->mergeFlag, 0) << "a record asked for without the changed flag was marked";
    while (NoteShapeRecords != nullptr) {
        NoteShapeRecord* next = NoteShapeRecords->next;
        delete NoteShapeRecords;
        NoteShapeRecords = next;
    }
}
