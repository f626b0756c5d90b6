// A rich track saved through DLSaveProject and read back with the layout reader keeps every field the
// file carries: name, bars, per-bar list, text slots, scale list, time signature, mixing values,
// analysis fields, source format, flags, stems, metronome levels, layers, note groups, markers,
// background bytes, chord mode, both note lists with their words, and the notes with their bodies.
#include "storage/project_file_fixture.h"

#include "document/notes/note_group_tree.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"
#include "document/effect_type_constants.h"
#include "storage/stored_view_state.h"
#include "document/tracks/track_tempo.h"
#include "storage/project_file_format.h"

namespace {

// The copy is made with malloc and includes the closing zero, so "Drums" takes 6 units or 12
// bytes. The caller owns it; MakeRich hands it to the group node, which cannot point at a literal
// if its name is to be freed later.
char16_t* OwnedText(const char16_t* text) {
    const size_t units = WideLength(text) + 1;
    auto* copy = static_cast<char16_t*>(std::malloc(units * sizeof(char16_t)));
    std::memcpy(copy, text, units * sizeof(char16_t));
    return copy;
}

// Fills a track with a value in every field the file carries.
void MakeRich(int32_t index) {
    SCOPED_TRACE("building the rich track");
    DLTrack& track = DLTracks[index];
    DLTrackTables* tables = DLTrackTablesOf(&track);
    WideCopy(track.name, kTrackNameUnits, u"Rich track");
    WideCopy(tables->textSlots[0], kTrackTextSlotUnits, u"first text");
    WideCopy(tables->textSlots[1], kTrackTextSlotUnits, u"second text");
    track.perBarCount = 2;
    // The entries mix a negative number, fractions that a float holds exactly and a byte above
    // 127, so a field read with the wrong sign or width shows up as a difference.
    tables->perBarList[0] = {7, 1.5f, 3, 4};
    tables->perBarList[1] = {-9, 2.25f, 250, 1};
    track.startTime = 0.25f;
    track.scaleSegmentCount = 2;
    // -3 needs a signed 16-bit read and 40000 an unsigned one, since it is above 32767. This
    // segment keeps no values at all, while the second one gets three below.
    tables->scaleSegments[0] = {-3, 40000, 7, 1234, 9, 11, nullptr, 0};
    tables->scaleSegments[1] = {5, 6, 7, 8, 9, 10, nullptr, 0};
    auto* values = static_cast<uint16_t*>(std::malloc(3 * sizeof(uint16_t)));
    values[0] = 1;
    // The largest 16-bit value, which a signed read would turn into -1.
    values[1] = 65535;
    values[2] = 300;
    tables->scaleSegments[1].layers = values;
    tables->scaleSegments[1].layerCount = 3;
    track.timeSigType = 0xFE;
    track.timeSigNumerator = 6;
    track.timeSigDenominator = 8;
    track.timeSigExtra = 3;
    // 3840 and -3840 lie exactly on the limit the reader holds levels to and must come back
    // unchanged. The sixth value, 4321, is above it and must also survive, so the limit must not
    // be applied to that one.
    const int16_t mix[kTrackMixValueCount] = {-640, 128, 3840, -3840, 17, 4321};
    std::memcpy(track.mixValues, mix, sizeof mix);
    track.startOffset = 1.75f;
    track.frameSize = 512;
    track.frameCount = 4321;
    track.bandOrigin = 21.5f;
    track.bandStep = 43.0f;
    track.lowFrequency = 20.0f;
    track.highFrequency = 4434.0f;
    track.frameSizeCopy = 512;
    // The numbers agree with each other: 2 channels of 16 bits make 4 bytes for a frame, and 44100
    // * 4 = 176400 bytes for a second.
    track.sourceFormat = {1, 2, 44100, 176400, 4, 16, 0, 0};
    track.flags = 0xC0 | kTrackFlagAutoScale | kTrackFlagPassDone;
    track.chordDiagramMode = 2;
    WideCopy(tables->stems[0].name, kTrackNameUnits, u"Voice");
    // The low byte of each colour part is zero, because the comparison of stem colours looks at
    // the high byte only.
    tables->stems[0].colour = {0x1200, 0x3400, 0x5600};
    WideCopy(tables->stems[3].name, kTrackNameUnits, u"Kit");
    track.metronomeLayer.level = -1280;
    track.metronomeLayer.levels[2] = 256;
    track.metronomeLayer.levelSetting = 9;
    // The layers get the ids 130 and 131 and the levels -128 and -256, which is -1 and -2 dB. The
    // effect below names layer 131, so the ids must stay as they are here.
    for (uint16_t i = 0; i < 2; ++i) {
        DLLayer& layer = tables->layers[track.layerCount++];
        layer.id = static_cast<uint16_t>(130 + i);
        WideCopy(layer.name, kLayerNameUnits, i == 0 ? u"Piano" : u"Vocals");
        layer.level = static_cast<int16_t>(-128 * (i + 1));
        layer.colour = {static_cast<uint16_t>(0x1100 * (i + 1)), 0x2200, 0x3300};
        layer.size = 6;
    }
    track.markerCount = 1;
    // calloc leaves the fields that are not set below at zero, so no stray memory gets into the
    // saved file.
    track.markers = static_cast<Marker*>(std::calloc(1, sizeof(Marker)));
    WideCopy(track.markers[0].name, kMarkerNameUnits, u"Chorus");
    track.markers[0].colour = {0xFF00, 0xF100, 0xD000};
    track.markers[0].position = 4.5f;
    track.backgroundImageSize = 5;
    track.backgroundImage = static_cast<uint8_t*>(std::malloc(5));
    // Exactly five bytes are copied, without the literal's closing zero. The first is above 127
    // and none is a line end, so only the stored size says where the block stops.
    std::memcpy(track.backgroundImage, "\x89PNG\x01", 5);
    track.noteLists[0].listWord = 0xA5A5;
    // The braces set every field to zero, including those not assigned below, so the node starts
    // without links to others.
    auto* group = new NoteGroupNode{};
    group->id = 7;
    group->memberCount = 2;
    group->members = static_cast<uint32_t*>(std::malloc(2 * sizeof(uint32_t)));
    // The members are 0 and 2, not neighbours, so a reader that rebuilt the group as a plain range
    // would be noticed.
    group->members[0] = 0;
    group->members[1] = 2;
    group->flags = kGroupBoxed;
    group->name = OwnedText(u"Drums");
    track.groupHead = group;

    // One track effect acting on layer 131 from 1 s to 2.5 s.
    ASSERT_TRUE(EffectListReserve(&track.effects, &track.effectCompanions, 0, &track.effectCapacity, 1));
    EffectEntry& effect = track.effects[0];
    // The low half of the key is 8, the same number that DLEffectValueCount gets below, so the
    // slots allocated fit the effect the key names. If one changes, the other must follow.
    effect.key = 0x0000000500000008ULL;
    const uint32_t slots = DLEffectValueCount(8);
    ASSERT_TRUE(EffectEntryAllocSlots(&effect, slots, 0));
    // The current and the base value are set alike, so the 0.75 checked after reading does not
    // depend on which of the two it was restored from.
    effect.currentSlots[0].value = effect.baseSlots[0].value = 0.75f;
    effect.start = 1.0f;
    effect.end = 2.5f;
    effect.bandTop = 9073;
    effect.bandBottom = 512;
    // The companion stands at the same index as its effect and holds the layers it acts on. Its
    // count and the allocated array must agree.
    track.effectCompanions[0].count = 1;
    track.effectCompanions[0].layerIds = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t)));
    track.effectCompanions[0].layerIds[0] = 131;
    track.effectCount = 1;

    // A second note list of two notes without bodies.
    track.listCount = 2;
    // DLAddNotes makes the room but leaves the count alone; the loop raises it by one for each
    // note it fills.
    ASSERT_EQ(DLAddNotes(static_cast<uint32_t>(index), 1, 2), 1u);
    for (uint32_t i = 0; i < 2; ++i) {
        DLNote& note = track.noteLists[1].notes[track.noteLists[1].count++];
        DLNoteInit(&note, 1);
        // The notes start at 3.0 and 4.0 and end at 3.5 and 4.5, all exact in a float. Neither
        // gets a body, unlike the notes of list 0.
        note.start = note.placementStart = note.sourceStart = 3.0f + static_cast<float>(i);
        note.end = note.placementEnd = note.sourceEnd = 3.5f + static_cast<float>(i);
    }
    track.noteLists[1].listWord = 0x5A;
}

// Only the text up to the first zero is compared, so leftover units behind it in a fixed field do
// not matter. Neither pointer may be null; the group name, which is allocated separately, is
// checked for that before the call.
void ExpectSameText(const char16_t* read, const char16_t* written, const char* what) {
    EXPECT_EQ(std::u16string(read), std::u16string(written)) << what << " changed in a saved project";
}

}  // namespace

using ProjectFileRoundTrip = ProjectFileFixture;

TEST_F(ProjectFileRoundTrip, RichTrackReadsBackFieldForField) {
    const int32_t source = AddTrackWithNotes(20, 3);
    ASSERT_GE(source, 0);
    MakeRich(source);
    ASSERT_FALSE(HasFatalFailure());
    // The view state is a global and not part of the track. It is given values here, saved, and
    // set back to zero before the read, since otherwise the checks at the end would pass even if
    // nothing had been restored.
    ProjectViewState.scale = 2.5f;
    ProjectViewState.wordsA[3] = 77;
    const std::string path = RecordFilePath("round_trip.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, source, true, 0), 1)
        << "the rich track could not be saved";
    ProjectViewState.scale = 0.0f;
    ProjectViewState.wordsA[3] = 0;

    const std::u16string wide = Wide(path);
    // A buffer of 64 bytes is far smaller than the file, so many fields lie across the edge of two
    // buffer loads.
    FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 64);
    ASSERT_NE(file, nullptr);
    const ProjectReadResult read = ReadProjectLayout(file, ProjectReadRequest{false, false, true, true, nullptr, nullptr});
    // The loop below counts the bytes that the layout reader did not take. A field that is written
    // but not read would leave a rest or shift the fields after it.
    int64_t left = 0;
    uint8_t dropped = 0;
    while (ReadBytes(file, &dropped, 1) == 0) ++left;
    CloseFile(file);
    ASSERT_EQ(read.status, kProjectReadDone) << "a saved project was refused by its own reader";
    EXPECT_EQ(left, 0) << "the reader stopped before the end of the file";
    ASSERT_EQ(read.tracksPlaced, 1u);
    // The source track is still in the table and the read one stands beside it, so the two can be
    // compared directly. Both references are taken after the read, because placing a track changes
    // the table.
    const DLTrack& a = DLTracks[source];
    const DLTrack& b = DLTracks[read.firstTrack];
    const DLTrackTables& at = *a.tables;
    ASSERT_NE(b.tables, nullptr) << "the read track has no tables";
    const DLTrackTables& bt = *b.tables;

    ExpectSameText(b.name, a.name, "the track name");
    ExpectSameText(bt.textSlots[0], at.textSlots[0], "the first text slot");
    ExpectSameText(bt.textSlots[1], at.textSlots[1], "the second text slot");
    ASSERT_EQ(b.barCount, a.barCount) << "bar lines were lost";
    for (uint32_t k = 0; k < a.barCount; ++k) {
        EXPECT_EQ(bt.barLineTimes[k], at.barLineTimes[k]) << "bar line " << k + 1 << " moved";
        EXPECT_EQ(bt.perBarValues[k], at.perBarValues[k]) << "the value of bar " << k + 1 << " changed";
    }
    EXPECT_EQ(b.startTime, a.startTime) << "the start time changed";
    ASSERT_EQ(b.perBarCount, 2u) << "the per-bar list lost entries";
    for (uint32_t i = 0; i < 2; ++i) {
        const TrackPerBarEntry& x = at.perBarList[i];
        const TrackPerBarEntry& y = bt.perBarList[i];
        // The fields are compared one by one and not as raw memory, so padding between them cannot
        // cause a false difference.
        EXPECT_TRUE(x.first == y.first && x.second == y.second && x.firstByte == y.firstByte &&
                    x.secondByte == y.secondByte)
            << "per-bar entry " << i << " changed";
    }
    ASSERT_EQ(b.scaleSegmentCount, 2u) << "the scale list lost segments";
    for (uint32_t i = 0; i < 2; ++i) {
        const ScaleSegment& x = at.scaleSegments[i];
        const ScaleSegment& y = bt.scaleSegments[i];
        EXPECT_TRUE(x.startBarLine == y.startBarLine && x.scale == y.scale && x.key == y.key &&
                    x.keptScale == y.keptScale && x.keptKey == y.keptKey && x.flags == y.flags)
            << "scale segment " << i << " changed";
        // Equal counts are needed before the loop, which indexes the read array by the source's
        // count. For segment 0 the count is 0 and its null array is not touched.
        ASSERT_EQ(y.layerCount, x.layerCount) << "scale segment " << i << " lost values";
        for (uint32_t v = 0; v < x.layerCount; ++v) EXPECT_EQ(y.layers[v], x.layers[v]) << "scale value changed";
    }
    EXPECT_EQ(b.timeSigType, a.timeSigType);
    EXPECT_EQ(b.timeSigNumerator, a.timeSigNumerator) << "the time signature changed";
    EXPECT_EQ(b.timeSigDenominator, a.timeSigDenominator) << "the time signature changed";
    EXPECT_EQ(b.timeSigExtra, a.timeSigExtra);
    for (uint32_t i = 0; i < kTrackMixValueCount; ++i) {
        EXPECT_EQ(b.mixValues[i], a.mixValues[i]) << "track mixing value " << i << " changed";
    }
    EXPECT_EQ(b.startOffset, a.startOffset);
    // Floating-point values are compared exactly in this test, without a tolerance, because they
    // should go through the file bit for bit and not be computed again.
    EXPECT_EQ(b.timeStep, a.timeStep) << "the analysis time step changed";
    EXPECT_EQ(b.frameSize, a.frameSize);
    EXPECT_EQ(b.frameCount, a.frameCount);
    EXPECT_EQ(b.bandOrigin, a.bandOrigin);
    EXPECT_EQ(b.bandStep, a.bandStep);
    EXPECT_EQ(b.lowFrequency, a.lowFrequency);
    EXPECT_EQ(b.highFrequency, a.highFrequency);
    EXPECT_EQ(b.frameSizeCopy, a.frameSizeCopy);
    // 18 bytes cover the first seven fields, 2 + 2 + 4 + 4 + 2 + 2 + 2; the eighth value set in
    // MakeRich lies outside the comparison.
    EXPECT_EQ(0, std::memcmp(&b.sourceFormat, &a.sourceFormat, 18)) << "the source audio format changed";
    EXPECT_EQ(b.flags, a.flags) << "the track flags changed";
    EXPECT_EQ(b.chordDiagramMode, a.chordDiagramMode);
    // All stems are compared, including those MakeRich did not touch, so the names a new track
    // starts with must come back as well.
    for (uint32_t i = 0; i < kTrackStemCount; ++i) {
        ExpectSameText(bt.stems[i].name, at.stems[i].name, "a stem name");
        // The written colour is cut to its high byte first, because no more of a stem colour is
        // expected back: 0x12AB would return as 0x1200.
        EXPECT_EQ(bt.stems[i].colour.red, at.stems[i].colour.red & 0xFF00) << "a stem colour changed";
    }
    EXPECT_EQ(b.metronomeLayer.level, a.metronomeLayer.level) << "the metronome level changed";
    EXPECT_EQ(b.metronomeLayer.levels[2], a.metronomeLayer.levels[2]);
    EXPECT_EQ(b.metronomeLayer.levelSetting, a.metronomeLayer.levelSetting);
    ASSERT_EQ(b.layerCount, a.layerCount) << "layers were lost";
    for (uint32_t i = 0; i < a.layerCount; ++i) {
        EXPECT_EQ(bt.layers[i].id, at.layers[i].id) << "layer " << i << " changed its id";
        ExpectSameText(bt.layers[i].name, at.layers[i].name, "a layer name");
        EXPECT_EQ(bt.layers[i].level, at.layers[i].level) << "layer " << i << " changed its level";
        EXPECT_EQ(bt.layers[i].colour.red, at.layers[i].colour.red) << "layer " << i << " changed its colour";
    }
    ASSERT_EQ(b.markerCount, 1u) << "the marker was lost";
    ExpectSameText(b.markers[0].name, a.markers[0].name, "the marker name");
    EXPECT_EQ(b.markers[0].position, a.markers[0].position) << "the marker moved";
    EXPECT_EQ(b.markers[0].colour.blue, a.markers[0].colour.blue) << "the marker colour changed";
    // The sizes must agree first, since memcmp below reads that many bytes from both images.
    ASSERT_EQ(b.backgroundImageSize, a.backgroundImageSize) << "the background image changed size";
    EXPECT_EQ(0, std::memcmp(b.backgroundImage, a.backgroundImage, a.backgroundImageSize));
    ASSERT_NE(b.groupHead, nullptr) << "the note group was lost";
    EXPECT_EQ(b.groupHead->id, 7u);
    ASSERT_EQ(b.groupHead->memberCount, 2u) << "the group lost members";
    EXPECT_EQ(b.groupHead->members[1], 2u);
    // Only the box bit is compared, so other bits of the group's flags may differ after reading.
    EXPECT_EQ(b.groupHead->flags & kGroupBoxed, kGroupBoxed) << "the group lost its box";
    ASSERT_NE(b.groupHead->name, nullptr);
    ExpectSameText(b.groupHead->name, u"Drums", "the group name");

    EXPECT_EQ(b.noteLists[0].listWord, a.noteLists[0].listWord) << "the note list word changed";
    ASSERT_EQ(b.noteLists[0].count, a.noteLists[0].count) << "notes were lost";
    for (uint32_t i = 0; i < a.noteLists[0].count; ++i) {
        SCOPED_TRACE(i);
        const DLNote& x = a.noteLists[0].notes[i];
        const DLNote& y = b.noteLists[0].notes[i];
        EXPECT_EQ(y.start, x.start) << "a note moved";
        EXPECT_EQ(y.end, x.end) << "a note changed its end";
        EXPECT_EQ(y.placementStart, x.placementStart);
        EXPECT_EQ(y.sourceStart, x.sourceStart);
        EXPECT_EQ(y.part.pitch, x.part.pitch) << "a note changed its pitch";
        EXPECT_EQ(y.part.volume, x.part.volume) << "a note changed its volume";
        ASSERT_NE(y.part.body, nullptr) << "a note lost its body";
        // The length in frames is compared and not the first and last frame, so a body may come
        // back at another frame position.
        EXPECT_EQ(y.part.body->endFrame - y.part.body->firstFrame, x.part.body->endFrame - x.part.body->firstFrame);
        EXPECT_EQ(y.part.body->harmonicCount, x.part.body->harmonicCount);
        // One fundamental and one amplitude stand for the whole body. The indexes 3 and 4 are
        // inside the 10 frames the fixture gives each note.
        EXPECT_EQ(y.part.body->pitch[3], x.part.body->pitch[3]) << "a note body's fundamental changed";
        EXPECT_EQ(y.part.body->harmonics[0]->amplitude[4], x.part.body->harmonics[0]->amplitude[4])
            << "a note body's amplitudes changed";
    }
    ASSERT_EQ(b.effectCount, 1u) << "the track effect was lost";
    // The whole 64-bit key is compared, so a reader that kept only the low half, 8, would lose the
    // 5 in the upper half and fail here.
    EXPECT_EQ(b.effects[0].key, a.effects[0].key) << "the track effect changed its key";
    EXPECT_EQ(b.effects[0].start, 1.0f) << "the track effect moved";
    EXPECT_EQ(b.effects[0].end, 2.5f);
    EXPECT_EQ(b.effects[0].currentSlots[0].value, 0.75f) << "the track effect changed its value";
    EXPECT_EQ(b.effects[0].bandTop, a.effects[0].bandTop) << "the track effect's band changed";
    ASSERT_NE(b.effectCompanions, nullptr);
    // The layer list is a separate allocation, so its count is checked before the first id is read
    // from it.
    ASSERT_EQ(b.effectCompanions[0].count, 1u) << "the track effect lost its layers";
    EXPECT_EQ(b.effectCompanions[0].layerIds[0], 131u);
    ASSERT_EQ(b.listCount, 2u) << "the second note list was lost";
    ASSERT_EQ(b.noteLists[1].count, 2u) << "notes of the second list were lost";
    EXPECT_EQ(b.noteLists[1].notes[1].start, 4.0f) << "a note of the second list moved";
    EXPECT_EQ(b.noteLists[1].notes[0].part.body, nullptr) << "a note without a body got one";
    EXPECT_EQ(b.noteLists[1].listWord, 0x5Au) << "the second list word changed";
    EXPECT_EQ(ProjectViewState.scale, 2.5f) << "the view scale was not restored";
    // Track effect entries own their slot arrays; the track table frees only the lists.
    for (DLTrack* track : {&DLTracks[source], &DLTracks[read.firstTrack]}) {
        // This must stay behind the last check that reads an effect, because it frees both effect
        // arrays. It is given the count and capacity too, so that the track does not go on
        // describing freed entries when TearDown removes it.
        FreeOwnedEffectList(&track->effects, &track->effectCompanions, &track->effectCount, &track->effectCapacity);
    }
    EXPECT_EQ(ProjectViewState.wordsA[3], 77) << "a view word was not restored";
}

TEST_F(ProjectFileRoundTrip, HeaderNameAndNameFieldCarryTheSameText) {
    const int32_t track = AddTrackWithNotes(1, 1);
    ASSERT_GE(track, 0);
    WideCopy(DLTracks[track].name, kTrackNameUnits, u"Same name");
    const std::string path = RecordFilePath("header_name.fep");
    ASSERT_EQ(DLSaveProject(Wide(path).c_str(), -1, true, false, false, track, true, 0), 1);
    const std::u16string wide = Wide(path);
    // Buffer size 0 opens the file unbuffered, so the single readers below are also tried without
    // a buffer between them and the file.
    FILE* file = OpenFile(wide.c_str(), kFileModeRead, false, 0);
    ASSERT_NE(file, nullptr);
    ProjectPreamble preamble{};
    ASSERT_EQ(ReadProjectPreamble(file, false, &preamble), kPreambleAccepted);
    // Between the preamble and the first header lie the empty palette word of 2 bytes, the track
    // count and the flags word of 4 bytes each. A palette with entries would make this fixed skip
    // wrong.
    SkipBytes(file, 2 + 8);
    ProjectTrackHeader header;
    // The version comes from the preamble just read, because the header's gates depend on it. The
    // last argument 0 makes this header 0, the kind that has no fingerprint even in version 121.
    ReadProjectTrackHeader(file, &header, preamble.version, 0);
    CloseFile(file);
    ExpectSameText(header.name, u"Same name", "the header's name");
    EXPECT_EQ(header.tempo, DLTrackTempo(track)) << "the header tempo is not the track's";
    EXPECT_EQ(header.fingerprint, 0) << "header 0 carries a fingerprint";
}
