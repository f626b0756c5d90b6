// Registering a layer name as an instrument definition: an existing name is reused (only its flags
// change), a name already used by a layer of the document gets a new id from 128, a name with another
// colour finds its twin of that colour, free ids that the document's notes still carry are passed over,
// and a full table answers 65535. A new definition is written to "Instruments.dat".
#include <gtest/gtest.h>

#include <string>

#include "layer_fixture.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "recognition/instrument_list_file.h"
#include "recognition/layer_changes.h"

using InstrumentRegistration = LayerFixture;

TEST_F(InstrumentRegistration, ReusesAKnownNameWithoutADocument) {
    const InstrumentDefinition before = InstrumentDefinitionTable[3];
    const uint16_t id = DLRegisterInstrumentType(u"Piano", MakeRGBColor(1, 2, 3), 0, 0, -1, kNoInstrumentType, 0x40);
    EXPECT_EQ(id, 3) << "Piano must be found as the built-in id 3";
    EXPECT_EQ(InstrumentDefinitionTable[3].flags, before.flags | 0x40) << "only the extra flags may be added";
    EXPECT_TRUE(ColoursEqual(InstrumentDefinitionTable[3].colour, before.colour)) << "the colour must not change";
    EXPECT_EQ(InstrumentDefinitionTable[128].name, nullptr) << "no new definition may be made";
    EXPECT_EQ(DLRegisterInstrumentType(u"piano", MakeRGBColor(1, 2, 3), 0, 0, -1, kNoInstrumentType, 0), 128)
        << "names are matched with their case";
}

TEST_F(InstrumentRegistration, ANameUsedInTheDocumentGetsASecondId) {
    const int32_t track = AddLayeredTrack({{0, 0}});
    const RGBColor colour = MakeRGBColor(90, 80, 70);
    const uint16_t first = DLRegisterInstrumentType(u"Theremin", colour, 0, 1, track, kNoInstrumentType, 0);
    ASSERT_EQ(first, 128) << "a new name must take the first free id from 128";
    EXPECT_EQ(InstrumentDefinitionTable[128].height, kDefaultLayerHeight) << "height 0 must take the default";
    EXPECT_EQ(InstrumentDefinitionTable[128].playbackVisuals, 1) << "the playback visuals were not kept";
    ASSERT_EQ(DLAddLayer(first, false, track, -1, false), 1);
    EXPECT_EQ(DLRegisterInstrumentType(u"Theremin", colour, 0, 0, -1, kNoInstrumentType, 0), 128)
        << "without a document the first definition is reused";
    EXPECT_EQ(DLRegisterInstrumentType(u"Theremin", colour, 0, 0, track, kNoInstrumentType, 0), 129)
        << "a second layer of the same name in one document needs the next free id";

    // A different colour looks for a later definition of that name and colour first.
    EXPECT_EQ(DLRegisterInstrumentType(u"Theremin", MakeRGBColor(1, 1, 1), 0, 0, -1, kNoInstrumentType, 0), 128)
        << "without a twin of the colour the name's first id answers";

    char16_t path[kFolderPathCapacity];
    InstrumentListPath(path);
    EXPECT_EQ(FileExists(path), 1) << "a new definition must be written to the instrument list";
}

TEST_F(InstrumentRegistration, FreeIdsThatNotesStillCarryArePassedOver) {
    const int32_t track = AddLayeredTrack({{0, 0}}, {128});
    EXPECT_EQ(DLRegisterInstrumentType(u"Banjo", MakeRGBColor(5, 5, 5), 0, 0, track, 140, 0), 129)
        << "id 128 is still on a note of the document";
    EXPECT_EQ(DLRegisterInstrumentType(u"Sitar", MakeRGBColor(5, 5, 5), 0, 0, track, kNoInstrumentType, 0), 128)
        << "without a reusable id the notes are not looked at";
}

TEST_F(InstrumentRegistration, AFullTableAnswersNone) {
    for (uint32_t id = kFirstUserInstrumentType; id < kInstrumentTypeCount; ++id) {
        DefineName(static_cast<uint16_t>(id), u"Taken " + std::u16string(1, static_cast<char16_t>(u'A' + id % 26)));
    }
    EXPECT_EQ(DLRegisterInstrumentType(u"Kazoo", MakeRGBColor(5, 5, 5), 0, 0, -1, kNoInstrumentType, 0),
              kNoInstrumentType)
        << "with every user id taken no id can be given";
    EXPECT_EQ(DLRegisterInstrumentType(nullptr, MakeRGBColor(5, 5, 5), 0, 0, -1, kNoInstrumentType, 0),
              kNoInstrumentType)
        << "a missing name cannot be registered";
}
