// The metronome layer's effect lists belong to its track: a project read with metronome effects, all
// tracks removed and a track added leaves no list behind (the sanitiser build checks that nothing leaks).
#include "storage/project_open_fixture.h"

#include "render/effects/effect_list_append.h"

class MetronomeEffects : public ProjectOpenFixture {};

TEST_F(MetronomeEffects, RemovingAllTracksFreesThemBeforeTheSlotIsUsedAgain) {
    const int32_t source = AddTrackWithNotes(2, 1);
    ASSERT_GE(source, 0);
    LayerEffectList& list = DLTracks[source].metronomeLayer.effectLists[0];
    float values[2] = {3.0f, EffectValueUnset};
    ASSERT_GE(EffectListAppend(6, &list.entries, nullptr, &list.count, &list.capacity, values, true, -1.0f, 0.0f, 1.0f),
              0);
    const std::string path = Save(source, "metronome_effects.fep");
    Reset();

    ASSERT_EQ(OpenAsNewDocument(path), 0) << "the project with metronome effects was not opened";
    ASSERT_EQ(DLTracks[0].metronomeLayer.effectLists[0].count, 1) << "the metronome effect was not read";
    DLRemoveAllTracks(1, 0);
    for (const LayerEffectList& left : DLTracks[0].metronomeLayer.effectLists) {
        EXPECT_EQ(left.entries, nullptr) << "a removed track kept its metronome effects, which the next track loses";
        EXPECT_EQ(left.count, 0);
    }
    ASSERT_EQ(AddEmptyTrack(), 0);
    EXPECT_EQ(DLTracks[0].metronomeLayer.effectLists[0].count, 0) << "a new track inherited metronome effects";
}
