// SliceRange.mix_in and SliceRange.remove_timbre as a FepScript uses them on fixture notes: mixing another
// note's slices in changes the sound and returns the range, taking the timbre of another note out does
// too, and the arguments each refuses.
#include "script_fixture.h"

#include <string>

#include "document/notes/note_data.h"
#include "document/tracks/track_table.h"

namespace {

using Error = std::pair<std::string, std::string>;

class SliceRangeMixing : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        Fill(2, 1000);
        Fill(5, 500);
        Run("target = quendal.Note(fep, 2).slices\nsource = quendal.Note(fep, 5).slices");
    }
    // Every sample of every layer of the note's body at level, with harmonic frequencies.
    void Fill(uint32_t note, uint16_t level) {
        DLNoteData* body = BodyOf(note);
        const int32_t frames = NoteDataFrameCount(body);
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) {
                for (int32_t t = 0; t < frames; ++t) body->harmonics[k]->amplitude[l * frames + t] = level;
            }
        }
    }
    // The summed amplitude of every layer of every harmonic of the note's body at frame t.
    double LevelAt(uint32_t note, int32_t t) {
        const DLNoteData* body = BodyOf(note);
        double sum = 0.0;
        for (uint32_t k = 0; k < body->harmonicCount; ++k) {
            const int32_t frames = NoteDataFrameCount(body);
            for (uint32_t l = 0; l < body->layerCounts[k]; ++l) sum += body->harmonics[k]->amplitude[l * frames + t];
        }
        return sum;
    }
};

TEST_F(SliceRangeMixing, MixingInAndRemovingATimbreChangeTheSoundAndReturnTheRange) {
    const double before = LevelAt(2, 5);
    RunInScriptCall("mixed = target.mix_in(source)");
    EXPECT_EQ(Repr("mixed is target"), "True") << "mix_in must return the range it mixed into";
    const double mixed = LevelAt(2, 5);
    EXPECT_NE(mixed, before) << "mixing another note's slices in left the sound as it was";
    EXPECT_EQ(NoteDataFrameCount(BodyOf(2)), kFrames) << "mixing in changed the note's length";

    RunInScriptCall("removed = target.remove_timbre(source)");
    EXPECT_EQ(Repr("removed is target"), "True") << "remove_timbre must return the range";
    EXPECT_NE(LevelAt(2, 5), mixed) << "taking another note's timbre out left the sound as it was";
}

TEST_F(SliceRangeMixing, RefusedArgumentsAreNamed) {
    const struct {
        const char* code;
        Error error;
    } kRows[] = {
        {"target.mix_in(source, source)", {"TypeError", "Only one 'slice_range' can be supplied"}},
        {"target.remove_timbre()", {"TypeError", "function missing required argument 'slice_range' (pos 1)"}},
        {"target.remove_timbre(3)", {"TypeError", ""}},
    };
    for (const auto& row : kRows) {
        const Error raised = RaisedInScriptCall(row.code);
        EXPECT_EQ(raised.first, row.error.first) << row.code;
        if (!row.error.second.empty()) {
            EXPECT_EQ(raised.second, row.error.second) << row.code;
        }
    }
}

}  // namespace
