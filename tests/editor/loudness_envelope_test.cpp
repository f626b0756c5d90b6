// Envelopes derived from the loudness of source layers: one point per analysis frame over the effect's
// span, the loudness of the listed layers' notes added where they sound, nothing from other layers or
// from an empty list, and no rebuild for an envelope without a source list; and the palette's preset
// points appended to a slider's envelope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "document/effect_type_constants.h"
#include "editor/effects/derived_envelopes.h"
#include "editor_song_fixture.h"
#include "render/effects/effect_class_tests.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"

namespace {

// The level effect used by both groups of tests: as an effect in a track, whose envelope is
// computed from the notes, and as a palette entry, whose envelope is filled point by point.
const EffectKey kEnvelopeLevelKey = MakePaletteKey(kEffectLevel, 0, 1);
// The id after this one serves as a layer that has no notes.
constexpr uint16_t kGuitarId = 7;

}  // namespace

// Sets up one sounding note and one level effect from 0 to 10 s whose slot 0 has an envelope. A
// test picks the source layers with SetSources, runs the build and reads the points through
// Envelope().
class LoudnessEnvelope : public EditorSong {
protected:
    void SetUp() override {
        EditorSong::SetUp();
        // One note of layer 7 from 1 s to 2 s, every frame at two harmonics of full level.
        MakeNotes({{1.0f, 1.0f, false}});
        DLTrack& track = DLTracks[DLCurrentTrack];
        track.timeStep = 0.01;
        // The track's layer and the note's layer block get the same id, so the note counts for
        // that layer when SetSources lists it.
        track.tables->layers[0].id = kGuitarId;
        DLNoteData* body = NoteAt(0).part.body;
        body->layerBlock[0].layerId = kGuitarId;
        // The end frame is exclusive, so this is the length of each amplitude array that the loop
        // fills.
        const int32_t frames = body->endFrame - body->firstFrame;
        for (uint32_t h = 0; h < body->harmonicCount; ++h) {
            for (int32_t f = 0; f < frames; ++f) body->harmonics[h]->amplitude[f] = 32767;
        }
        float values[2] = {0.0f, EffectValueUnset};
        ASSERT_EQ(EffectListAppend(kEnvelopeLevelKey, &track.effects, &track.effectCompanions, &track.effectCount,
                                   &track.effectCapacity, values, true, -1.0f, 0.0f, 10.0f),
                  0);
        // Envelope() dereferences this pointer, so the slot must have an envelope before a test
        // starts.
        ASSERT_TRUE(EffectEnvelopeGrow(&Entry().currentSlots[0], 0));
    }
    // Removes the first effect until none is left, while the base fixture's track still exists.
    void TearDown() override {
        DLTrack& track = DLTracks[DLCurrentTrack];
        while (track.effectCount > 0) EffectListRemoveAt(track.effects, &track.effectCompanions, &track.effectCount, 0);
        EditorSong::TearDown();
    }
    static EffectEntry& Entry() { return DLTracks[DLCurrentTrack].effects[0]; }
    static EffectEnvelope& Envelope() { return *Entry().currentSlots[0].envelope; }
    // Replaces the envelope's source list, which holds layer ids despite the field's name. The
    // envelope owns the array, so the old one is freed and the new one comes from malloc. The
    // extra element keeps the size above zero, so an empty list still has memory of its own.
    static void SetSources(std::vector<uint16_t> ids) {
        EffectEnvelope& envelope = Envelope();
        std::free(envelope.noteIds);
        envelope.noteIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * (ids.size() + 1)));
        std::copy(ids.begin(), ids.end(), envelope.noteIds);
        envelope.noteIdCount = static_cast<uint16_t>(ids.size());
    }
};

TEST_F(LoudnessEnvelope, FollowsTheListedLayersFrameByFrame) {
    // Two to the power 0.602 is about 1.518, so the two full harmonics are expected at about 0.152
    // of the slider's maximum.
    const float loud = DLEffectParamMaximum(kEffectLevel, 0) * 0.1f * std::pow(2.0f, 0.6020599913f);
    struct Row {
        const char* name;
        std::vector<uint16_t> sources;
        float inside;  // value expected while the note sounds
    };
    const Row rows[] = {{"the note's layer", {kGuitarId}, loud},
                        {"another layer", {kGuitarId + 1}, 0.0f},
                        {"an empty list", {}, 0.0f}};
    // All rows build into the same envelope. The two silent rows follow the loud one, so they also
    // show that a build replaces the earlier values.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSources(row.sources);
        ASSERT_TRUE(BuildLoudnessEnvelope(&Entry(), 0)) << "an envelope with a source list was not built";
        const EffectEnvelope& envelope = Envelope();
        // 10 s / 0.01 s = 1000 points, and point i lies at i * 0.01 s. Points 50, 150 and 300 are
        // therefore at 0.5, 1.5 and 3 s: before, inside and after the note that sounds from 1 to 2
        // s.
        ASSERT_EQ(envelope.count, 1000u) << "a 10 s effect at 0.01 s frames did not get 1000 points";
        EXPECT_NEAR(envelope.points[999].time, 9.99f, 1e-4f) << "the points are not one frame apart";
        EXPECT_EQ(envelope.points[50].value, 0.0f) << "a point before the note is not silent";
        EXPECT_NEAR(envelope.points[150].value, row.inside, 1e-3f) << "a point inside the note is wrong";
        EXPECT_EQ(envelope.points[300].value, 0.0f) << "a point after the note is not silent";
    }

    // 65535 means that there is no source list, which differs from a count of 0: an empty list is
    // still built, as silence.
    Envelope().noteIdCount = 65535;
    EXPECT_FALSE(BuildLoudnessEnvelope(&Entry(), 0)) << "an envelope without a source list was rebuilt";
    EXPECT_EQ(Envelope().count, 1000u) << "the points of an envelope without a source list were touched";
    // Back to a count that does allow a build, so the refusal below comes from the missing
    // envelope alone.
    Envelope().noteIdCount = 0;
    EffectEnvelopeClear(&Entry().currentSlots[0], true);
    EXPECT_FALSE(BuildLoudnessEnvelope(&Entry(), 0)) << "a slot without an envelope reported a build";
}

TEST(PalettePresetPoints, AppendToTheSlidersEnvelopeWithinItsSliderCount) {
    // The palette is global and this test has no fixture, so it empties the palette both before
    // and after its work.
    DLFreeSoundPalette();
    PaletteEntry* entry = DLAddPaletteEntry(u"Level", 1, 0, kEnvelopeLevelKey, 0, 0, 0, kPaletteKeyAfterLast,
                                            kPaletteInsertAfter);
    ASSERT_NE(entry, nullptr);
    // Slider 0 is used below, so the entry needs at least one.
    ASSERT_GE(entry->sliderCount, 1u);
    EXPECT_TRUE(PaletteValueAppendPoint(entry, 0, 0.0f, -50.0f));
    EXPECT_TRUE(PaletteValueAppendPoint(entry, 0, 1.0f, 0.0f));
    // The first append had to make the envelope; the second must add to it, which the count of 2
    // shows.
    ASSERT_NE(entry->sliders[0].envelope, nullptr) << "the slider's envelope was not made";
    EXPECT_EQ(entry->sliders[0].envelope->count, 2u) << "the points were not appended";
    EXPECT_EQ(entry->sliders[0].envelope->scale, 1.0f) << "a new envelope does not start at scale 1";
    EXPECT_EQ(entry->sliders[0].envelope->points[1].value, 0.0f);
    // The slider count is the first index past the end, the nearest one that must be refused.
    EXPECT_FALSE(PaletteValueAppendPoint(entry, entry->sliderCount, 0.0f, 1.0f)) << "a slider past the count took a point";
    DLFreeSoundPalette();
}
