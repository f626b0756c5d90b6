// The audio-edit test of a track that the source-update command asks: an effect entry of type 7 or
// sound in a harmonic's added layers on a visible note counts; the analysed layer, other effect types
// and hidden notes do not; an invalid track answers 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "audio_io/playback/track_audio_edits.h"
#include "document/notes/note_record.h"
#include "document/effects/effect_entry.h"
#include "storage/project_file_fixture.h"

namespace {

class TrackAudioEdits : public ProjectFileFixture {};

}  // namespace

TEST_F(TrackAudioEdits, EffectsAndAddedLayersOfVisibleNotesCount) {
    // Each note has harmonic 0 with one (analysed, sounding) layer and harmonic 1 with two silent layers.
    ASSERT_EQ(AddTrackWithNotes(3, 1), 0);
    DLCurrentTrack = 0;
    DLNote& note = DLTracks[0].noteLists[0].notes[1];
    DLNoteData& body = *note.part.body;
    const int32_t frames = body.endFrame - body.firstFrame;
    EffectEntry entry{};
    const struct {
        const char* what;
        uint32_t effectType;   // 0: no entry
        uint32_t layer;        // layer of harmonic 1 given a sample (2: none)
        bool hidden;
        int32_t answer;
    } rows[] = {
        {"no edits", 0, 2, false, 1},
        {"a type 7 effect", kAudioEditEffectType, 2, false, 2},
        {"another effect type", 6, 2, false, 1},
        {"sound in an added layer", 0, 1, false, 2},
        {"sound in the analysed layer", 0, 0, false, 1},
        {"a type 7 effect on a hidden note", kAudioEditEffectType, 2, true, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        entry.key = row.effectType;
        body.effects = row.effectType != 0 ? &entry : nullptr;
        body.effectCount = row.effectType != 0 ? 1 : 0;
        for (uint32_t l = 0; l < 2; ++l) body.harmonics[1]->amplitude[l * frames + 3] = l == row.layer ? 500 : 0;
        note.flags = row.hidden ? (note.flags | kNoteHidden) : (note.flags & ~kNoteHidden);
        EXPECT_EQ(DLTrackHasAudioEdits(0), row.answer) << "the track's audio edits were misjudged";
        EXPECT_EQ(DLTrackHasAudioEdits(-1), row.answer) << "the current track was not the one judged";
    }
    body.effects = nullptr;
    body.effectCount = 0;
    EXPECT_EQ(DLTrackHasAudioEdits(1), 0) << "a missing track answered";
    DLCurrentTrack = -1;
    EXPECT_EQ(DLTrackHasAudioEdits(-1), 0) << "no current track answered";
}
