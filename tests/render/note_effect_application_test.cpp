// Applying a note's effect lists to one of its render bodies: unset entries take the note's span, the
// reference copy is kept only when the entries reshape the voice (never for the level-only preview or
// a percussion note), the phases are refreshed from it once something changed, and the repair pass
// hands its summed amplitudes back unharmed and frees its scratch slot.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../document/body_fixture.h"
#include "render/effects/effect_application.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "render/effects/effect_scratch_table.h"
#include "render_body_fixture.h"

namespace {

// The fixture keeps one render body, voice, copied from note 1's body for each test. A test
// appends entries to that body's own list with AddOwn, applies them through Apply or a direct
// call, and reads the outcome from voice->preEffectCopy, the entries' times and refreshed.
class NoteEffectApplication : public RenderBodyFixture {
protected:
    void SetUp() override {
        RenderBodyFixture::SetUp();
        // The samples are filled before the copy, so the voice starts with the amplitudes
        // TestAmplitude gives; the repair test compares against them afterwards.
        FillTestSamples(BodyOf(1));
        // When this fails the test body is skipped but TearDown still runs, possibly with voice
        // still null.
        ASSERT_EQ(NoteDataCopy(BodyOf(1), &voice, false, false, false, 0, nullptr, true, -1.0f, -1.0f, false), 1)
            << "the render body could not be made";
    }
    void TearDown() override {
        if (voice != nullptr) {
            // DLNoteDataDestroy frees what the body holds, not the struct itself, so the delete
            // has to follow it.
            DLNoteDataDestroy(voice);
            delete voice;
        }
        RenderBodyFixture::TearDown();
    }

    // Appends an entry of the type to the render body's own list (times unset unless given).
    void AddOwn(uint32_t type, float value, float start = -1.0f, float end = -1.0f) {
        float values[kEffectValueSlotLimit] = {value, 0.0f};
        // A result of 0 or more means success. Times of -1 mark the entry as unset, which lets the
        // apply step fill in the note's span.
        ASSERT_GE(EffectListAppend(type, &voice->effects, nullptr, &voice->effectCount, &voice->effectCapacity,
                                   values, true, -1.0f, start, end),
                  0)
            << "an own entry could not be added";
    }

    // The result holds pointers to this fixture's refreshed and to the voice's layer counts, so it
    // can only be built once the voice exists and must not outlive it.
    NoteEffectParameters Parameters(bool levelOnly, bool changed) {
        NoteEffectParameters p{};
        p.levelOnly = levelOnly;
        p.firstFrame = -1;
        p.endFrame = -1;
        p.frameStep = 1;
        p.refreshed = &refreshed;
        p.ownLayerCounts = voice->layerCounts;
        p.changed = changed;
        return p;
    }

    // Applies the voice's own list to it as note 1. A trackIndex of -1 works on the fixture's
    // track, as the kTrackFlagAutoScale case below shows, while 9 is refused.
    void Apply(int32_t trackIndex, bool makeReference, bool levelOnly, bool changed) {
        NoteEffectParameters p = Parameters(levelOnly, changed);
        DLApplyNoteEffects(voice, &NoteAt(track, 1), trackIndex, voice->effects, voice->effectCount, makeReference,
                           0, 0.0f, &p);
    }

    DLNoteData* voice = nullptr;
    // Written through NoteEffectParameters and never cleared by Apply, so a test that applies more
    // than once resets it to 0 itself.
    uint8_t refreshed = 0;
};

TEST_F(NoteEffectApplication, TimeEffectsGiveUnsetEntriesTheNoteSpan) {
    // The first entry is unset and the second has its own range inside the note. The note starts
    // at 1.0 s and its frames last 0.1 s, so the first must become 1.0 to 1.1 while the second
    // stays at 1.02 to 1.04.
    AddOwn(6, 3.0f);
    AddOwn(6, 4.0f, 1.02f, 1.04f);
    EXPECT_FALSE(DLApplyTimeEffects(voice, &NoteAt(track, 1), voice->effects, voice->effectCount, false))
        << "entries without a time effect changed the note's timing";
    EXPECT_FLOAT_EQ(voice->effects[0].start, 1.0f) << "an unset entry did not start at the note";
    EXPECT_FLOAT_EQ(voice->effects[0].end, 1.1f) << "an unset entry did not end with the note's frames";
    EXPECT_FLOAT_EQ(voice->effects[1].start, 1.02f) << "an entry's own range was overwritten";
    EXPECT_EQ(voice->preEffectCopy, nullptr) << "a reference copy was made without being asked for";

    // With no entries at all, the copy here depends on the last argument alone.
    DLApplyTimeEffects(voice, &NoteAt(track, 1), nullptr, 0, true);
    ASSERT_NE(voice->preEffectCopy, nullptr) << "the asked-for reference copy was not made";
    EXPECT_EQ(NoteDataFrameCount(voice->preEffectCopy), NoteDataFrameCount(voice))
        << "the reference copy does not hold the voice's frames";
}

TEST_F(NoteEffectApplication, ReferenceCopyAndPhaseRefreshOnlyWhenTheVoiceIsReshaped) {
    struct Row {
        const char* name;
        uint32_t type;
        float value;
        bool makeReference;
        bool levelOnly;
        bool percussion;
        bool changed;
        bool expectCopy;
        bool expectRefresh;
    };
    // The first row gets both a copy and a refresh; the later rows each change what decides one of
    // them. A refresh needs the copy as well as the changed flag, so no row expects a refresh
    // without a copy.
    const Row rows[] = {
        {"active Shift Pitch", 15, 2.0f, true, false, false, true, true, true},
        {"reshaped but unchanged (Reverb on the main voice)", 8, 0.1f, true, false, false, false, true, false},
        {"level-only preview", 15, 2.0f, true, true, false, true, false, false},
        {"not asked to keep a reference", 15, 2.0f, false, false, false, true, false, false},
        {"Level only", 6, 3.0f, true, false, false, true, false, false},
        {"percussion note", 15, 2.0f, true, false, true, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        AddOwn(row.type, row.value);
        // The flag has to be set before Apply, which reads it to decide whether a reference is
        // kept.
        if (row.percussion) voice->flags |= kNoteDataPercussion;
        refreshed = 0;
        Apply(-1, row.makeReference, row.levelOnly, row.changed);
        EXPECT_EQ(voice->preEffectCopy != nullptr, row.expectCopy) << "the reference copy was kept wrongly";
        EXPECT_EQ(refreshed != 0, row.expectRefresh) << "the phases were refreshed wrongly";
        EXPECT_FLOAT_EQ(voice->effects[0].start, 1.0f) << "the entry did not take the note's span";

        // Each row undoes its flag, its entry and its copy. Otherwise effects[0] would be an
        // earlier row's entry, and a copy left behind would pass for one made by the next row.
        voice->flags = static_cast<int16_t>(voice->flags & ~kNoteDataPercussion);
        EffectListFree(&voice->effects, nullptr, &voice->effectCount, &voice->effectCapacity);
        if (voice->preEffectCopy != nullptr) {
            DLNoteDataDestroy(voice->preEffectCopy);
            delete voice->preEffectCopy;
            voice->preEffectCopy = nullptr;
        }
    }
}

TEST_F(NoteEffectApplication, BadTrackOrEmptyListAppliesNothing) {
    AddOwn(15, 2.0f);
    Apply(9, true, false, true);
    EXPECT_EQ(voice->preEffectCopy, nullptr) << "a bad track still prepared the voice";
    EXPECT_EQ(refreshed, 0) << "a bad track still refreshed the phases";
    // A start still below 0 shows that the track was refused before the entries were touched.
    EXPECT_LT(voice->effects[0].start, 0.0f) << "a bad track still gave the entries the note's span";

    // A null list with the reference asked for does nothing at first. The same parameters are used
    // again after the flag is set, so the flag alone makes the difference.
    NoteEffectParameters p = Parameters(false, true);
    DLApplyNoteEffects(voice, &NoteAt(track, 1), -1, nullptr, 0, true, 0, 0.0f, &p);
    EXPECT_EQ(refreshed, 0) << "an empty list did work on a track that does not follow its chords";

    DLTracks[track].flags |= kTrackFlagAutoScale;
    DLApplyNoteEffects(voice, &NoteAt(track, 1), -1, nullptr, 0, true, 0, 0.0f, &p);
    EXPECT_NE(voice->preEffectCopy, nullptr) << "a voice on a chord-following track kept no reference";
    EXPECT_EQ(refreshed, 1) << "a changed voice on a chord-following track was not refreshed";
}

TEST_F(NoteEffectApplication, RepairPassHandsItsAmplitudesBackAndFreesItsSlot) {
    AddOwn(53, 20.0f);  // Fundamental Level
    // The entry is added once and applied twice to the same voice, so the amplitudes have to
    // survive the render pass and then the level-only pass.
    for (bool levelOnly : {false, true}) {
        SCOPED_TRACE(levelOnly ? "level-only preview" : "render");
        Apply(-1, true, levelOnly, false);
        EXPECT_EQ(ScratchSlotsBusy(), 0u) << "the repair pass kept its scratch slot";
        const int32_t frames = NoteDataFrameCount(voice);
        for (uint32_t k = 0; k < voice->harmonicCount; ++k) {
            for (uint32_t l = 0; l < voice->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < frames; ++t) {
                    // The tolerance of 2 leaves room for rounding as the amplitudes are summed and
                    // handed back.
                    EXPECT_NEAR(AmplitudeOf(voice, k, l, t), TestAmplitude(k, l, t), 2)
                        << "the summed amplitudes came back changed at harmonic " << k << ", layer " << l
                        << ", frame " << t;
                }
            }
        }
    }
}

}  // namespace
