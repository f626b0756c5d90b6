// The held-note MIDI recorder on a fixture track of 10 ms frames with bars out to 20 s: notes appear
// when keys go down and grow while they are held, chords and repeated keys, releases, key pressure and
// pitch bend, the layer a name gives, and the level a velocity gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio_io/midi/midi_live_port_cntrl.h"
#include "audio_io/midi/midi_recorder.h"
#include "document/timing/bar_lines.h"
#include "document/notes/note_data.h"
#include "document/track_fixture.h"

namespace {

class MidiRecorderTest : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        FixtureTrack table;
        table.layers.clear();
        track = AddTrack(table, true);
        ASSERT_GE(track, 0);
        DLTracks[track].startTime = 0.0f;
        ASSERT_EQ(DLSetBarLine(0, track, 20.0f), 1u);
        DLTracks[track].barCount = 1;
        controller.StartRecorder();
    }

    uint32_t Count() const { return DLTracks[track].noteLists[0].count; }
    const DLNote& At(uint32_t i) const { return DLTracks[track].noteLists[0].notes[i]; }
    std::u16string LayerName(const DLNote& note) const {
        const uint16_t id = note.part.body->layerBlock[0].layerId;
        for (uint32_t i = 0; i < DLTracks[track].layerCount; ++i) {
            if (DLTracks[track].tables->layers[i].id == id) return DLTracks[track].tables->layers[i].name;
        }
        return u"(none)";
    }

    int32_t track = -1;
    MIDILivePortCntrl controller;
};

}  // namespace

TEST(MidiVelocityToLevel, FollowsTheCurveOfThePowerLaw) {
    const struct {
        uint32_t velocity;
        float level;
    } cases[] = {{0, 0.0f}, {127, 32767.0f}, {64, 32767.0f * std::pow(64.0f / 127.0f, 3.321928f)}, {1, 0.0033632f}};
    for (const auto& c : cases) {
        EXPECT_NEAR(MidiVelocityToLevel(c.velocity), c.level, c.level * 1e-4f + 1e-6f) << "velocity " << c.velocity;
    }
}

TEST_F(MidiRecorderTest, HeldKeysGrowIntoNotesThatEndAtTheirRelease) {
    MidiRecorder& recorder = controller.Recorder();
    EXPECT_EQ(recorder.Update(0.0f), -1) << "an empty recorder named a note";
    // A chord: two notes in arrival order, there at once.
    EXPECT_EQ(recorder.NoteOn(60, 100, 1.0f), 0) << "the first note did not get index 0";
    EXPECT_EQ(recorder.NoteOn(64, 127, 1.0f), 0) << "the update does not name the first held note";
    ASSERT_EQ(Count(), 2u) << "a chord did not give two notes";
    EXPECT_EQ(At(0).part.pitch, 60.0f);
    EXPECT_EQ(At(1).part.pitch, 64.0f) << "the chord's notes are not in arrival order";
    EXPECT_NEAR(At(0).part.frequency, 261.6256f, 1e-3f);
    EXPECT_EQ(At(1).part.volume, 32767u) << "velocity 127 did not give the full level";
    EXPECT_EQ(NoteDataFrameCount(At(0).part.body), 0) << "a note that just started has frames";

    // Held: the notes grow with the events that follow.
    recorder.Update(1.5f);
    EXPECT_FLOAT_EQ(At(0).end, 1.5f) << "a held note did not grow to the latest event";
    EXPECT_FLOAT_EQ(At(0).placementEnd, 1.5f);
    EXPECT_EQ(NoteDataFrameCount(At(0).part.body), 50) << "half a second held is not 50 frames of body";
    const DLNoteData* body = At(0).part.body;
    EXPECT_EQ(body->harmonics[0]->amplitude[49], static_cast<uint16_t>(MidiVelocityToLevel(100)))
        << "the new frames do not carry the velocity's level";
    EXPECT_NEAR(body->pitch[49], 261.6256f, 1e-3f) << "the new frames do not carry the key's frequency";

    // A second press of a held key goes on with its note; a release of a key not held changes nothing.
    recorder.NoteOn(60, 50, 1.6f);
    recorder.NoteOff(70, 1.7f);
    EXPECT_EQ(Count(), 2u) << "a held key pressed again or a stray release added a note";
    EXPECT_EQ(recorder.Entries().size(), 2u);

    // Releases: the note ends at its release, or at its start when the release came earlier.
    recorder.NoteOff(60, 2.0f);
    EXPECT_FLOAT_EQ(At(0).end, 2.0f) << "a released note does not end at its release";
    EXPECT_EQ(NoteDataFrameCount(At(0).part.body), 100);
    EXPECT_EQ(recorder.Entries().size(), 1u) << "a released key is still held";
    EXPECT_GT(At(0).part.volume, 0u) << "the released note's level was not taken from its body";
    recorder.NoteOn(67, 90, 3.0f);
    recorder.NoteOff(67, 2.5f);
    ASSERT_EQ(Count(), 3u);
    EXPECT_FLOAT_EQ(At(2).end, 3.0f) << "a release before the start moved the end before the start";
    recorder.NoteOff(64, 3.0f);
    EXPECT_TRUE(recorder.Entries().empty());
    // A key released at 0 s is released too, not held on for ever.
    recorder.NoteOn(40, 90, 0.0f);
    recorder.NoteOff(40, 0.0f);
    EXPECT_TRUE(recorder.Entries().empty()) << "a key released at 0 s is still held";
}

TEST_F(MidiRecorderTest, PressureAndBendChangeTheHeldNotesOnly) {
    MidiRecorder& recorder = controller.Recorder();
    recorder.NoteOn(69, 64, 0.0f);
    recorder.KeyPressure(69, 127, 0.5f);
    EXPECT_EQ(At(0).part.volume, 32767u) << "pressure 127 did not give the full level";
    // The frames up to the event's own frame keep the old level; later frames take the new one.
    const DLNoteData* body = At(0).part.body;
    EXPECT_EQ(body->harmonics[0]->amplitude[10], static_cast<uint16_t>(MidiVelocityToLevel(64)));
    recorder.Update(1.0f);
    EXPECT_EQ(At(0).part.body->harmonics[0]->amplitude[90], 32767) << "frames after the pressure keep the old level";

    recorder.PitchBend(16383, 1.0f);
    EXPECT_NEAR(1200.0 * std::log2(At(0).part.frequency / 440.0), 204.775, 0.01)
        << "the highest bend did not retune the held note by 204.775 cents";
    recorder.NoteOn(72, 64, 1.2f);
    EXPECT_NEAR(At(1).part.frequency, 523.2511f, 1e-3f) << "a note started after the bend is not untuned";
    recorder.PitchBend(8192, 1.3f);
    EXPECT_NEAR(At(0).part.frequency, 440.0f, 1e-3f) << "bend 8192 is not the key's own pitch";
}

TEST_F(MidiRecorderTest, TheLayerNameGroupsTheNotesThatFollowIt) {
    MidiRecorder& recorder = controller.Recorder();
    recorder.SetLayerName(u"Flute");
    recorder.NoteOn(72, 80, 0.0f);
    recorder.NoteOn(74, 80, 0.5f);
    recorder.SetLayerName(u"Oboe %s %n");
    recorder.NoteOn(76, 80, 1.0f);
    ASSERT_EQ(Count(), 3u);
    EXPECT_EQ(LayerName(At(0)), u"Flute");
    EXPECT_EQ(At(1).part.body->layerBlock[0].layerId, At(0).part.body->layerBlock[0].layerId)
        << "two notes of one name went into two layers";
    EXPECT_EQ(LayerName(At(2)), u"Oboe %s %n") << "a name with format marks was not taken as it is";

    // A start afresh forgets the held keys and the name but keeps the notes.
    controller.StartRecorder();
    EXPECT_TRUE(recorder.Entries().empty());
    EXPECT_EQ(recorder.LayerName()[0], 0) << "the name outlived a start afresh";
    EXPECT_EQ(Count(), 3u) << "a start afresh removed notes";
}

TEST_F(MidiRecorderTest, OnlyRecorderModeRecordsAndPassesEveryKindOfMessageOn) {
    MIDILivePortCntrl idle;
    idle.NoteOn(0, 60, 100, 0.0f);
    EXPECT_EQ(Count(), 0u) << "a controller outside recorder mode recorded a note";

    controller.NoteOn(3, 60, 100, 0.0f);
    controller.PolyPressure(3, 60, 127, 0.1f);
    controller.PitchBend(3, 8192 + 40 * 100, 0.2f);
    ASSERT_EQ(Count(), 1u);
    EXPECT_EQ(At(0).part.volume, 32767u) << "the controller did not pass key pressure on";
    EXPECT_NEAR(1200.0 * std::log2(At(0).part.frequency / 261.6256), 100.0, 0.01)
        << "the controller did not pass the bend on";
    controller.NoteOff(3, 60, 25.0f);
    EXPECT_FLOAT_EQ(At(0).end, 25.0f) << "a release past the track's end did not end the note there";
}

TEST_F(MidiRecorderTest, NeighboursTradeTheirEntriesAndANoteGrowsOnRequest) {
    MidiRecorder& recorder = controller.Recorder();
    recorder.NoteOn(60, 100, 0.0f);
    recorder.NoteOn(62, 100, 0.0f);
    std::swap(DLTracks[track].noteLists[0].notes[0], DLTracks[track].noteLists[0].notes[1]);
    recorder.ExchangeNoteIndexes(0);
    recorder.Update(0.3f);
    EXPECT_EQ(At(0).part.pitch, 62.0f);
    EXPECT_EQ(NoteDataFrameCount(At(0).part.body), 30) << "after the exchange key 62's entry lost its note";
    EXPECT_EQ(NoteDataFrameCount(At(1).part.body), 30) << "after the exchange key 60's entry lost its note";

    DLNote& note = DLTracks[track].noteLists[0].notes[0];
    note.end = 0.5f;
    recorder.ExtendNote(0);
    EXPECT_EQ(NoteDataFrameCount(note.part.body), 50) << "a longer note's body did not grow";
}
