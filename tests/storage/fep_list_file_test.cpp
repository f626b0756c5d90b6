// The FepList file: a written list read back field for field with new ids and the current entry marked,
// the writer's bytes against a reference built from the file's field table (also for older versions,
// whose missing fields keep their defaults), the files that are refused, the entries and cuts that do
// not survive a reload, texts at the capacity limit, and saving through a temporary file that never
// replaces a good FepList with a broken one.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/shown_messages.h"
#include "platform/app_folder_tree.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_file.h"
#include "storage/fep_list_fixture.h"
#include "storage/fep_list_save.h"
#include "storage/record_file_fixture.h"
#include "support/test_files.h"

namespace {

// The string is returned by value, so a pointer taken from it with c_str() inside a call lasts
// until that call returns and must not be stored.
std::u16string Wide(const std::string& text) { return Utf8ToWide(text); }

// The file's texts: UTF-16LE units, then CR LF.
void Text(ByteBuilder& b, const char16_t* text) {
    // There is no length in front, so a reader finds the end by the CR LF pair. An empty text
    // still takes 4 bytes, and a text of two units takes 8.
    for (const char16_t* unit = text; *unit != 0; ++unit) b.U16(*unit);
    b.U16(13).U16(10);
}

// A count comes first, then 5 bytes per slot: one for the switch and four for the value. Fourteen
// slots take 2 + 14 * 5 = 72 bytes. A count above kFepValueSlotCount wraps round to the first
// slots instead of reading past the array.
void Slots(ByteBuilder& b, const FepValueSlot* slots, uint16_t count) {
    b.U16(count);
    for (uint16_t i = 0; i < count; ++i) {
        const FepValueSlot& slot = slots[i % kFepValueSlotCount];
        b.U8(slot.enabled).F32(slot.value);
    }
}

// The entry record of the given version, field by field in the order and with the version gates of the
// file's field table (the reference the reader and writer are checked against).
void EntryRecord(ByteBuilder& b, uint16_t version, const FepListEntry& e, uint16_t slotCount = 14) {
    Text(b, e.name);
    b.F32(e.viewStart);
    Text(b, e.documentPath);
    // cutCount is what tells a reader how many cut records follow this entry, so it has to agree
    // with the records ListBytes writes.
    b.U16(e.flags).U8(e.storedFlag).U8(e.cutCount).U8(e.currentCut).F32(e.duration);
    b.U16(e.startKey[0]).U16(e.startKey[1]).U16(e.endKey[0]).U16(e.endKey[1]).U8(e.fepperState);
    if (version >= 3) {
        // These two fields carry nothing from the entry but still hold their place with 4 + 4
        // bytes. Without them, each field from version 4 on would be read 8 bytes off.
        Text(b, u"");
        b.I32(0);
    }
    if (version >= 4) Text(b, e.sourcePath);
    if (version >= 5) {
        b.I32(e.sourceSampleRate).U16(static_cast<uint16_t>(e.sourceChannels));
        b.U16(static_cast<uint16_t>(e.sourceBitsPerSample));
    }
    if (version >= 6) b.I32(e.scrollA[0]).I32(e.scrollA[1]);
    if (version >= 7) b.F32(e.viewScale);
    if (version >= 8) b.F32(e.selStart).F32(e.selEnd);
    if (version >= 9) Text(b, e.sourceCopyName);
    if (version >= 10) b.F32(e.tempo).F32(e.tempoCopy);
    if (version >= 11) Text(b, e.uneditedPath);
    if (version >= 12) b.I32(e.scrollB[0]).I32(e.scrollB[1]);
    // The file keeps the low 16 bits: 0x12345678 from FillEntry is written as 0x5678.
    if (version >= 13) b.U16(e.fepperBits & 0xFFFF);
    // The gates jump from 13 to 16 because versions 14 and 15 added fields to the cut record
    // alone.
    if (version >= 16) Text(b, e.stemBasePath);
    if (version >= 17) {
        Text(b, e.dawBundleId);
        Text(b, e.dawName);
    }
    if (version >= 18) Slots(b, e.values, slotCount);
}

// Cuts share the version number of the file but have gates of their own: 2, 14, 15 and 19 add
// fields here and none to the entry, while 3, 4, 5, 9, 11, 13, 16 and 17 do the reverse. Records
// carry no length, so one wrong gate puts everything after it out of step.
void CutRecord(ByteBuilder& b, uint16_t version, const FepCutEntry& c, uint16_t slotCount = 14) {
    Text(b, c.name);
    b.F32(c.viewStart).F32(c.duration).U16(c.startKey[0]).U16(c.startKey[1]);
    if (version >= 2) b.I32(c.tags);
    if (version >= 6) b.I32(c.scrollA[0]).I32(c.scrollA[1]);
    if (version >= 7) b.F32(c.viewScale);
    if (version >= 8) b.F32(c.selStart).F32(c.selEnd);
    // Version 10 adds one tempo to a cut, 4 bytes, where the entry gets two.
    if (version >= 10) b.F32(c.tempo);
    if (version >= 12) b.I32(c.scrollB[0]).I32(c.scrollB[1]);
    if (version >= 14) b.U16(c.feppleNumber);
    if (version >= 15) b.U16(c.flags);
    if (version >= 18) Slots(b, c.values, slotCount);
    // This is the last field of the record, so tests read it back to prove that everything before
    // it was consumed at the right size.
    if (version >= 19) b.I64(static_cast<uint64_t>(c.fingerprint));
}

// A whole file of the current list in the given version.
std::vector<uint8_t> ListBytes(uint16_t version, int32_t marker = kFepListCompleteMarker) {
    ByteBuilder b;
    // The header takes 4 + 2 + 2 + 4 = 12 bytes, with the version at offset 4. The index of the
    // current entry is stored here, not in the entry itself.
    b.I32(marker).U16(version).U16(FepListCount).I32(CurrentFep);
    for (uint32_t i = 0; i < FepListCount; ++i) {
        EntryRecord(b, version, FepListEntries[i]);
        // The cuts follow their own entry directly instead of being gathered at the end of the
        // file.
        for (uint32_t c = 0; c < FepListEntries[i].cutCount; ++c) CutRecord(b, version, FepListEntries[i].cuts[c]);
    }
    return b.bytes;
}

// Gives each test an empty folder and known defaults. Tests fill the live list with AddFep,
// FillEntry and FillCut, turn it into a file with SaveList or ListBytes, and read it back with
// FepListLoad or LoadBytes. ListBytes works from the live list, so it has to be called before a
// load or reset changes that list.
class FepListFileFixture : public FepListFixture {
protected:
    void SetUp() override {
        FepListFixture::SetUp();
        // The version tests compare missing slots with DefaultFepValueSlots, so a change made by
        // an earlier test must not carry over.
        ResetDefaultFepValueSlots();
        folder = FreshTestFolder("feplists");
        ClearShownMessages();
        // The path is global. Clearing it lets a save without a path fall through to the default
        // file instead of the list of an earlier test.
        FepListPath[0] = 0;
    }

    // A file in the test folder that exists (the project file of a finished entry).
    std::string ExistingFile(const std::string& name) {
        const std::string path = folder + "/" + name;
        // The content is no project. Reading a FepList needs the file to be there so that its
        // finished entry is not dropped.
        WriteRawFile(path, {1, 2, 3});
        return path;
    }

    // Fills every field of entry index with values of its own, so that a swapped field shows.
    void FillEntry(int32_t index, const std::string& document, int32_t seed) {
        // The entry must have been added already. Its name and its cuts come from AddFep and stay
        // as they are.
        FepListEntry& e = FepListEntries[index];
        const float f = static_cast<float>(seed);
        WideCopy(e.documentPath, kFepPathCapacity, Wide(document).c_str());
        e.viewStart = 1.5f + f;
        // Two of these flags, kFepShowCuts and kFepMarked, do not survive a reload, while the
        // other two do, so one entry covers both outcomes.
        e.flags = kFepChanged | kFepShowCuts | kFepMarked | kFepPanelFlag;
        e.storedFlag = static_cast<uint8_t>(7 + seed);
        e.duration = 61.25f + f;
        e.startKey[0] = static_cast<uint16_t>(2 + seed);
        e.startKey[1] = 3;
        e.endKey[0] = 4;
        e.endKey[1] = static_cast<uint16_t>(5 + seed);
        // A finished entry comes back only if its document exists. Tests that pass a path without
        // a file set the state to waiting afterwards.
        e.fepperState = kFepperStateFinished;
        WideCopy(e.sourcePath, kFepPathCapacity, u"/music/source.wav");
        e.sourceSampleRate = 48000 + seed;
        e.sourceChannels = 2;
        e.sourceBitsPerSample = 24;
        e.scrollA[0] = -11 - seed;
        e.scrollA[1] = 12;
        e.viewScale = 2.5f + f;
        e.selStart = 1.25f;
        e.selEnd = 3.5f + f;
        WideCopy(e.sourceCopyName, kFepPathCapacity, u"copy.mp4");
        e.tempo = 120.5f + f;
        e.tempoCopy = 121.5f;
        WideCopy(e.uneditedPath, kFepPathCapacity, u"/music/song.fep.unedited");
        e.scrollB[0] = 33;
        e.scrollB[1] = -34 - seed;
        // More than 16 bits are set so that the narrowing in the file takes effect.
        e.fepperBits = 0x12345678;
        WideCopy(e.stemBasePath, kFepPathCapacity, u"/stems/base");
        WideCopy(e.dawBundleId, kFepDawBundleIdCapacity, u"org.example.daw");
        WideCopy(e.dawName, kFepDawNameCapacity, u"Example DAW");
        for (int32_t s = 0; s < kFepValueSlotCount; ++s) {
            // Each slot gets a value of its own: slot 1 with seed 4 holds 0.25 * 5 = 1.25.
            // Quarters are exact in binary, so the tests can compare with plain equality.
            e.values[s].value = 0.25f * static_cast<float>(s + seed);
            e.values[s].enabled = static_cast<uint8_t>((s + seed) % 2);
        }
    }

    static void FillCut(FepCutEntry& c, const char16_t* name, int32_t seed) {
        const float f = static_cast<float>(seed);
        WideCopy(c.name, kFepCutNameCapacity, name);
        c.viewStart = 0.75f + f;
        c.duration = 30.5f + f;
        c.startKey[0] = static_cast<uint16_t>(9 + seed);
        c.startKey[1] = 10;
        // The top bit is set and the bytes differ, so a field that is cut short or read in the
        // wrong order shows up.
        c.tags = 0xA0B0C0D0u + static_cast<uint32_t>(seed);
        c.scrollA[0] = 5;
        c.scrollA[1] = -6 - seed;
        c.viewScale = 3.25f;
        c.selStart = 0.5f;
        c.selEnd = 2.0f + f;
        c.tempo = 99.5f + f;
        c.scrollB[0] = -7;
        c.scrollB[1] = 8 + seed;
        c.feppleNumber = static_cast<uint16_t>(400 + seed);
        // These bits do not mark the cut as a Fepple, which would be left out on reading. The test
        // that needs one overwrites the flags afterwards.
        c.flags = static_cast<uint16_t>(kFepCutStemBass | kFepCutChanged);
        // The eight bytes are all different, so swapped halves or a 32-bit read would change the
        // value.
        c.fingerprint = 0x0102030405060708LL + seed;
        for (int32_t s = 0; s < kFepValueSlotCount; ++s) {
            c.values[s].value = -0.5f * static_cast<float>(s + seed);
            // The added 1 gives a cut the opposite switches from an entry of the same seed, so
            // slots taken from the wrong record are noticed.
            c.values[s].enabled = static_cast<uint8_t>((s + seed + 1) % 2);
        }
    }

    std::string SaveList(const std::string& name) {
        const std::string path = folder + "/" + name;
        // FepListSave returns null on success and an error record otherwise. The path is returned
        // even when this check fails, so a caller may go on to a file that is missing.
        EXPECT_EQ(FepListSave(Wide(path).c_str(), false), nullptr) << "the FepList could not be saved";
        return path;
    }

    // Writes bytes as a FepList file and reads it as the list.
    bool LoadBytes(const std::vector<uint8_t>& bytes, const std::string& name = "hand.feplist") {
        // The return value is the reader's own verdict, unchecked here, so that the same helper
        // serves files that must load and files that must be refused.
        const std::string path = folder + "/" + name;
        WriteRawFile(path, bytes);
        return FepListLoad(Wide(path).c_str());
    }

    std::string folder;
};

// Takes a copy made before the reload as its second argument, because loading replaces the live
// list. The ids are not compared here, since they are meant to change.
void ExpectSameCut(const FepCutEntry& read, const FepCutEntry& written) {
    EXPECT_EQ(WideToUtf8(read.name), WideToUtf8(written.name)) << "a FepCut's name changed";
    EXPECT_EQ(read.viewStart, written.viewStart) << "a FepCut's view start changed";
    EXPECT_EQ(read.duration, written.duration) << "a FepCut's duration changed";
    EXPECT_EQ(read.startKey[0], written.startKey[0]) << "a FepCut's first header field changed";
    EXPECT_EQ(read.startKey[1], written.startKey[1]) << "a FepCut's second header field changed";
    EXPECT_EQ(read.tags, written.tags) << "a FepCut's 32-bit header field changed";
    EXPECT_EQ(read.scrollA[1], written.scrollA[1]) << "a FepCut's scroll position changed";
    EXPECT_EQ(read.viewScale, written.viewScale) << "a FepCut's view scale changed";
    EXPECT_EQ(read.selEnd, written.selEnd) << "a FepCut's selected range changed";
    EXPECT_EQ(read.tempo, written.tempo) << "a FepCut's tempo changed";
    EXPECT_EQ(read.scrollB[1], written.scrollB[1]) << "a FepCut's second scroll position changed";
    EXPECT_EQ(read.feppleNumber, written.feppleNumber) << "a FepCut's third header field changed";
    EXPECT_EQ(read.flags, written.flags) << "a FepCut's flags changed";
    EXPECT_EQ(read.fingerprint, written.fingerprint) << "a FepCut's 64-bit header field changed";
    for (int32_t s = 0; s < kFepValueSlotCount; ++s) {
        EXPECT_EQ(read.values[s].value, written.values[s].value) << "a FepCut's value slot " << s << " changed";
        EXPECT_EQ(read.values[s].enabled, written.values[s].enabled) << "a FepCut's slot switch " << s << " changed";
    }
}

}  // namespace

class FepListFileRoundTrip : public FepListFileFixture {};

TEST_F(FepListFileRoundTrip, ReadsBackEveryFieldWithNewIdsAndNoCurrentFep) {
    // Each -1 in the braces creates one cut without a track, so Finished gets two cuts and Waiting
    // none.
    AddFep(u"Finished", -1, {-1, -1});
    AddFep(u"Waiting");
    FillEntry(0, ExistingFile("finished.fep"), 0);
    FillCut(FepListEntries[0].cuts[0], u"Bass stem", 0);
    FillCut(FepListEntries[0].cuts[1], u"Drum stem", 1);
    FillEntry(1, folder + "/never-written.fep", 1);
    // FillEntry set the state to finished, and with no file on disk the entry would be dropped on
    // reading. As a waiting entry it stays.
    FepListEntries[1].fepperState = kFepperStateWaiting;
    CurrentFep = 1;
    FepListEntry written[2];
    FepCutEntry writtenCuts[2];
    // The copies have to be made before the load overwrites the list. Copying an entry copies its
    // cuts pointer, not the cuts, so those are saved separately below.
    std::memcpy(static_cast<void*>(written), FepListEntries, sizeof(written));
    std::memcpy(static_cast<void*>(writtenCuts), FepListEntries[0].cuts, sizeof(writtenCuts));
    const uint32_t oldIds[] = {written[0].fepId, written[1].fepId, writtenCuts[0].fepId, writtenCuts[1].fepId};

    const std::string path = SaveList("round.feplist");
    // The bytes are compared before the load, while the live list is still the one that was saved.
    // Afterwards CurrentFep is -1 and the job bits are 0, and ListBytes would describe a different
    // file.
    EXPECT_EQ(FileBytes(path), ListBytes(19)) << "the written file differs from the version-19 layout";
    ASSERT_TRUE(FepListLoad(Wide(path).c_str())) << "a FepList just written could not be read";

    ASSERT_EQ(FepListCount, 2u) << "entries were lost or added";
    EXPECT_EQ(CurrentFep, -1) << "a Fep is current after reading a FepList";
    EXPECT_EQ(WideToUtf8(FepListPath), path) << "the FepList path is not the file read";
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(Label(written[i].name));
        const FepListEntry& e = FepListEntries[i];
        const FepListEntry& w = written[i];
        EXPECT_EQ(WideToUtf8(e.name), WideToUtf8(w.name)) << "the name changed";
        EXPECT_EQ(WideToUtf8(e.documentPath), WideToUtf8(w.documentPath)) << "the project path changed";
        EXPECT_EQ(WideToUtf8(e.sourcePath), WideToUtf8(w.sourcePath)) << "the source path changed";
        EXPECT_EQ(WideToUtf8(e.sourceCopyName), WideToUtf8(w.sourceCopyName)) << "the source copy changed";
        EXPECT_EQ(WideToUtf8(e.uneditedPath), WideToUtf8(w.uneditedPath)) << "the untouched copy changed";
        EXPECT_EQ(WideToUtf8(e.stemBasePath), WideToUtf8(w.stemBasePath)) << "the stem base changed";
        EXPECT_EQ(WideToUtf8(e.dawBundleId), WideToUtf8(w.dawBundleId)) << "the workstation id changed";
        EXPECT_EQ(WideToUtf8(e.dawName), WideToUtf8(w.dawName)) << "the workstation name changed";
        // Both entries were written with kFepMarked, and the reader clears it on both. The
        // header's current index of 1 then puts the mark back on entry 1 together with
        // kFepRevealMark, instead of making that entry current.
        const uint16_t expectedFlags = static_cast<uint16_t>(w.flags & ~(kFepShowCuts | kFepMarked)) |
                                       (i == 1 ? kFepMarked | kFepRevealMark : 0);
        EXPECT_EQ(e.flags, expectedFlags) << "flags did not lose the panel bits, or the current entry is not marked";
        EXPECT_EQ(e.viewStart, w.viewStart);
        EXPECT_EQ(e.storedFlag, w.storedFlag);
        EXPECT_EQ(e.cutCount, w.cutCount) << "the FepCut count changed";
        EXPECT_EQ(e.duration, w.duration) << "the stored duration changed";
        EXPECT_EQ(e.startKey[0], w.startKey[0]);
        EXPECT_EQ(e.endKey[1], w.endKey[1]) << "the keys changed";
        EXPECT_EQ(e.fepperState, w.fepperState) << "the separation state changed";
        EXPECT_EQ(e.sourceSampleRate, w.sourceSampleRate);
        EXPECT_EQ(e.sourceChannels, w.sourceChannels);
        EXPECT_EQ(e.sourceBitsPerSample, w.sourceBitsPerSample) << "the source format changed";
        EXPECT_EQ(e.scrollA[0], w.scrollA[0]);
        EXPECT_EQ(e.scrollB[1], w.scrollB[1]) << "the scroll positions changed";
        EXPECT_EQ(e.viewScale, w.viewScale);
        EXPECT_EQ(e.selStart, w.selStart);
        EXPECT_EQ(e.selEnd, w.selEnd) << "the selected range changed";
        EXPECT_EQ(e.tempo, w.tempo);
        EXPECT_EQ(e.tempoCopy, w.tempoCopy) << "the tempo changed";
        // The file does hold the low half, 0x5678, so the zero shows that the reader consumes the
        // field and discards it.
        EXPECT_EQ(e.fepperBits, 0u) << "the separation job bits survived a reload";
        for (int32_t s = 0; s < kFepValueSlotCount; ++s) {
            EXPECT_EQ(e.values[s].value, w.values[s].value) << "value slot " << s << " changed";
            EXPECT_EQ(e.values[s].enabled, w.values[s].enabled) << "slot switch " << s << " changed";
        }
    }
    ASSERT_NE(FepListEntries[0].cuts, nullptr) << "the FepCuts were not read";
    ExpectSameCut(FepListEntries[0].cuts[0], writtenCuts[0]);
    ExpectSameCut(FepListEntries[0].cuts[1], writtenCuts[1]);
    const uint32_t newIds[] = {FepListEntries[0].fepId, FepListEntries[1].fepId, FepListEntries[0].cuts[0].fepId,
                               FepListEntries[0].cuts[1].fepId};
    // Entries and cuts draw on one range of ids, so all four new ids are compared with the four
    // old ones and with one another, not entries and cuts apart.
    for (uint32_t a = 0; a < 4; ++a) {
        for (uint32_t b = 0; b < 4; ++b) {
            EXPECT_NE(newIds[a], oldIds[b]) << "a Fep or FepCut kept an id of the list written";
            if (a != b) {
                EXPECT_NE(newIds[a], newIds[b]) << "two Feps or FepCuts share an id";
            }
        }
    }
}

TEST_F(FepListFileRoundTrip, TextsOfFullCapacityComeBackWhole) {
    // One unit of the capacity is left for the terminating zero, which makes this the longest name
    // that fits. In the file it takes (127 + 2) * 2 = 258 bytes.
    const std::u16string longName(kFepNameCapacity - 1, u'n');
    const std::u16string longCut(kFepCutNameCapacity - 1, u'c');
    AddFep(longName.c_str(), -1, {-1});
    FillEntry(0, ExistingFile("long.fep"), 3);
    FillCut(FepListEntries[0].cuts[0], longCut.c_str(), 2);
    // Slot 13 lies near the end of the entry record and holds 0.25 * (13 + 3) = 4 with this seed.
    // It is copied now because the load replaces the entry.
    const float slot13 = FepListEntries[0].values[13].value;
    ASSERT_TRUE(FepListLoad(Wide(SaveList("long.feplist")).c_str()));
    ASSERT_EQ(FepListCount, 1u);
    EXPECT_EQ(std::u16string(FepListEntries[0].name), longName) << "a 127-unit name was cut";
    ASSERT_EQ(FepListEntries[0].cutCount, 1);
    EXPECT_EQ(std::u16string(FepListEntries[0].cuts[0].name), longCut) << "a 127-unit FepCut name was cut";
    EXPECT_EQ(FepListEntries[0].values[13].value, slot13) << "the fields after a long name were read out of step";
    EXPECT_EQ(FepListEntries[0].cuts[0].fingerprint, 0x0102030405060708LL + 2)
        << "the last field after a long cut name was read out of step";
}

class FepListFileVersions : public FepListFileFixture {};

TEST_F(FepListFileVersions, OlderFilesReadOnlyTheirFieldsAndKeepDefaults) {
    struct Row {
        const char* name;
        uint16_t version;
        bool hasSource;      // field 13, version 4 on
        bool hasViewState;   // scroll, view scale and selection, versions 6 to 8
        bool hasSlots;       // value slots, version 18 on
        bool hasFingerprint; // the cut's 64-bit field, version 19
    };
    // The two versions sit at opposite ends: 2 lacks whatever is gated at 3 or later, while 18
    // lacks nothing but the cut's fingerprint.
    const Row rows[] = {
        {"version 2", 2, false, false, false, false},
        {"version 18", 18, true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FepListReset();
        AddFep(u"Old", -1, {-1});
        FillEntry(0, ExistingFile("old.fep"), 4);
        FillCut(FepListEntries[0].cuts[0], u"Old cut", 4);
        // The bytes have to be built before the reset, because ListBytes reads the live list.
        const std::vector<uint8_t> bytes = ListBytes(row.version);
        FepListReset();
        ASSERT_TRUE(LoadBytes(bytes)) << "an older FepList was refused";
        ASSERT_EQ(FepListCount, 1u);
        const FepListEntry& e = FepListEntries[0];
        EXPECT_EQ(WideToUtf8(e.name), "Old");
        EXPECT_EQ(e.duration, 61.25f + 4) << "a field every version has was lost";
        EXPECT_EQ(e.sourcePath[0] != 0, row.hasSource) << "the source path follows the wrong version";
        // FillEntry gave 2.5 + 4 = 6.5, so the default of 4 can come only from a field that was
        // not read.
        EXPECT_EQ(e.viewScale, row.hasViewState ? 2.5f + 4 : 4.0f) << "the view scale is not the default";
        EXPECT_EQ(e.selStart, row.hasViewState ? 1.25f : -1.0f) << "the selected range is not the default";
        // With seed 4, slot 1 was written as 0.25 * 5 = 1.25. Version 2 has no slots, so the
        // reader must fall back to the defaults restored in SetUp.
        EXPECT_EQ(e.values[1].value, row.hasSlots ? 0.25f * (1 + 4) : DefaultFepValueSlots[1].value)
            << "the value slots are not the defaults";
        ASSERT_EQ(e.cutCount, 1);
        const FepCutEntry& c = e.cuts[0];
        // The gate for this field is version 2, so both rows carry it.
        EXPECT_EQ(c.tags, 0xA0B0C0D0u + 4) << "the cut's 32-bit header field was not read";
        EXPECT_EQ(c.fingerprint, row.hasFingerprint ? 0x0102030405060708LL + 4 : 0)
            << "a file without 64-bit cut fields did not read them as 0";
        EXPECT_EQ(c.viewScale, row.hasViewState ? 3.25f : 4.0f) << "the cut's view scale is not the default";
    }
}

// The list holds an entry when the first refused file is read, which shows that a refusal also
// closes what was open. From the second row on the list is already empty.
TEST_F(FepListFileVersions, RefusedFilesLeaveTheListEmpty) {
    AddFep(u"Kept", -1);
    FillEntry(0, ExistingFile("kept.fep"), 0);
    const std::vector<uint8_t> good = ListBytes(19);
    std::vector<uint8_t> tooNew = good;
    // Byte 4 is the low byte of the version, right after the 4-byte marker. Raising it from 19 to
    // 20 leaves the rest of the file valid, so the version alone causes the refusal.
    tooNew[4] = 20;
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool read;
        const char16_t* message;  // null: nothing shown
    };
    // The rows are built while Kept is still in the list. Once the loop has started, ListBytes
    // would give a file without entries.
    const Row rows[] = {
        {"marker 0 (the writer stopped)", ListBytes(19, 0), false, kFepListNotSavedProperly},
        {"an empty file", {}, false, kFepListNotSavedProperly},
        {"version 20", tooNew, false, kFepListTooNew},
        {"a marker that is neither 0 nor the complete one", ListBytes(19, 0x11111111), false,
         kFepListNotSavedProperly},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ClearShownMessages();
        EXPECT_EQ(LoadBytes(row.bytes), row.read) << "the file was read or refused wrongly";
        EXPECT_EQ(FepListCount, row.read ? 1u : 0u) << "the list does not hold what the file allows";
        if (row.message == nullptr) {
            EXPECT_EQ(ShownMessageCount(), 0u) << "a readable file showed a message";
        } else {
            EXPECT_EQ(LastShownMessage(), std::u16string(row.message)) << "the refusal message is wrong";
        }
    }
    // A file that does not exist is refused silently, unlike an empty one, which shows the same
    // message as an unfinished write.
    ClearShownMessages();
    EXPECT_FALSE(FepListLoad(Wide(folder + "/missing.feplist").c_str())) << "a missing file was read";
    EXPECT_EQ(FepListCount, 0u);
    EXPECT_EQ(ShownMessageCount(), 0u) << "a missing FepList showed a message";
}

class FepListFileDrops : public FepListFileFixture {};

TEST_F(FepListFileDrops, FinishedEntriesWithoutFilesAndFeppleCutsDoNotComeBack) {
    AddFep(u"Gone");
    AddFep(u"Waiting");
    AddFep(u"Kept", -1, {-1, -1, -1});
    AddFep(u"No path");
    // FillEntry marks the entry as finished and this file is never created, so the entry must go.
    FillEntry(0, folder + "/deleted.fep", 0);
    FillEntry(1, folder + "/not-fepped-yet.fep", 1);
    FepListEntries[1].fepperState = kFepperStateWaiting;
    FillEntry(2, ExistingFile("kept.fep"), 2);
    FillEntry(3, "", 3);
    // The second finished state is treated like the first, and an empty path counts as having no
    // file.
    FepListEntries[3].fepperState = kFepperStateFinishedToo;
    FillCut(FepListEntries[2].cuts[0], u"Stem", 0);
    FillCut(FepListEntries[2].cuts[1], u"Fepple", 1);
    // The Fepple stands between two ordinary cuts, so Last has to move from slot 2 to slot 1 and
    // its record has to start at the right byte.
    FepListEntries[2].cuts[1].flags = kFepCutKindFepple;
    FillCut(FepListEntries[2].cuts[2], u"Last", 2);
    // Kept is at index 2 when saved and at 1 once Gone is dropped. The reader must carry the
    // stored index along, or the mark would miss its entry.
    CurrentFep = 2;
    ASSERT_TRUE(FepListLoad(Wide(SaveList("drops.feplist")).c_str()));

    ASSERT_EQ(FepListCount, 2u) << "finished entries without a project file were not dropped";
    EXPECT_EQ(WideToUtf8(FepListEntries[0].name), "Waiting") << "a waiting entry without a file was dropped";
    EXPECT_EQ(WideToUtf8(FepListEntries[1].name), "Kept");
    EXPECT_NE(FepListEntries[1].flags & kFepMarked, 0) << "the current entry was not followed past the dropped one";
    ASSERT_EQ(FepListEntries[1].cutCount, 2) << "the Fepple cut was read back";
    EXPECT_EQ(WideToUtf8(FepListEntries[1].cuts[0].name), "Stem");
    EXPECT_EQ(WideToUtf8(FepListEntries[1].cuts[1].name), "Last") << "the cut after a Fepple did not take its slot";
    EXPECT_EQ(FepListEntries[1].cuts[1].fingerprint, 0x0102030405060708LL + 2)
        << "the records after a dropped Fepple were read out of step";
}

TEST_F(FepListFileDrops, ValueSlotsBeyondTheFourteenthAreSkipped) {
    AddFep(u"Wide", -1, {-1});
    FillEntry(0, ExistingFile("wide.fep"), 5);
    FillCut(FepListEntries[0].cuts[0], u"Cut", 5);
    ByteBuilder b;
    // The header is written by hand because ListBytes always uses fourteen slots per record. It
    // announces one entry and no current one.
    b.I32(kFepListCompleteMarker).U16(19).U16(1).I32(-1);
    // Sixteen slots are two too many, 10 bytes. If they were left unread, the cut record after
    // them would start 10 bytes early.
    EntryRecord(b, 19, FepListEntries[0], 16);
    // Three extra slots put 15 bytes in front of the fingerprint, which is why that field is the
    // one checked below.
    CutRecord(b, 19, FepListEntries[0].cuts[0], 17);
    const FepValueSlot slot0 = FepListEntries[0].values[0];
    ASSERT_TRUE(LoadBytes(b.bytes));
    ASSERT_EQ(FepListCount, 1u);
    EXPECT_EQ(FepListEntries[0].values[0].value, slot0.value) << "the first value slot was not kept";
    ASSERT_EQ(FepListEntries[0].cutCount, 1);
    EXPECT_EQ(FepListEntries[0].cuts[0].fingerprint, 0x0102030405060708LL + 5)
        << "the extra value slots were not skipped whole";
}

class FepListFileSaving : public FepListFileFixture {};

TEST_F(FepListFileSaving, ReplacesTheOldFileThroughATemporaryFile) {
    AddFep(u"First", -1);
    FillEntry(0, ExistingFile("first.fep"), 0);
    const std::string path = SaveList("replace.feplist");
    WriteRawFile(path + ".tmp", {9, 9, 9});  // left by an earlier run
    // The name has to change between the saves. With the same content, the comparison at the end
    // would pass even if the second save had done nothing.
    WideCopy(FepListEntries[0].name, kFepNameCapacity, u"Second");
    SaveList("replace.feplist");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "a temporary file was left beside the FepList";
    EXPECT_EQ(FileBytes(path), ListBytes(19)) << "the FepList was not replaced by the new list";
}

TEST_F(FepListFileSaving, WithoutAPathWritesTheDefaultFile) {
    // The default file lives in a folder of the app's own tree, which has to exist before anything
    // can be written there.
    CreateAppFolders(0);
    AddFep(u"Default", -1);
    FillEntry(0, ExistingFile("default.fep"), 0);
    EXPECT_EQ(FepListSave(nullptr, false), nullptr);
    char16_t expected[kFolderPathCapacity];
    GetFepListsPath(expected, u"FepList.feplist");
    EXPECT_EQ(std::u16string(FepListPath), std::u16string(expected)) << "the default file did not become the path";
    EXPECT_TRUE(std::filesystem::exists(WideToUtf8(expected))) << "the default FepList was not written";
    // Null leads the reader to the same file the save used, so a list saved without a path can be
    // opened again without one.
    ASSERT_TRUE(FepListLoad(nullptr)) << "the default FepList could not be read back";
    EXPECT_EQ(FepListCount, 1u);
}

TEST_F(FepListFileSaving, AFailedWriteKeepsTheOldFile) {
    AddFep(u"Small", -1);
    FillEntry(0, ExistingFile("small.fep"), 0);
    const std::string path = SaveList("failing.feplist");
    const std::vector<uint8_t> before = FileBytes(path);
    // Names of 49 units take 102 bytes and fourteen slots 72, so 40 entries need at least 40 * 174
    // = 6960 bytes, well beyond the limit of 4096.
    for (int32_t i = 0; i < 40; ++i) {
        AddFep(u"Many more entries than the file size limit allows", -1);
    }
    // Files may not grow past a few kilobytes now, so the new list cannot be written whole.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Once it is ignored, the
    // write returns an error that the save can handle, so this must come before the limit is
    // lowered.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering the soft limit alone leaves the hard limit as it was, and the process can raise the
    // soft one again without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    FileErrorRecord* result = FepListSave(Wide(path).c_str(), false);
    // The limit applies to the whole process, test output included, so it is lifted before any
    // check runs. The signal handler goes back last, when no write can hit the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(result, nullptr) << "a FepList that could not be written whole was reported as saved";
    EXPECT_EQ(FileBytes(path), before) << "a failed save damaged the old FepList";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << "the broken temporary file was left behind";
}

TEST_F(FepListFileSaving, AnUndeletableTemporaryFileIsPassedOverAndTheListStillSaved) {
    AddFep(u"Kept whole", -1);
    FillEntry(0, ExistingFile("kept.fep"), 0);
    const std::string path = SaveList("stuck.feplist");
    // A folder with something in it stands where the temporary file goes: it cannot be deleted.
    std::filesystem::create_directories(path + ".tmp/inside");
    ClearShownMessages();
    // Saving twice shows that the way round the stuck name works again after it has been used
    // once.
    for (const char16_t* name : {u"Changed since", u"Changed again"}) {
        WideCopy(FepListEntries[0].name, kFepNameCapacity, name);
        EXPECT_EQ(FepListSave(Wide(path).c_str(), false), nullptr)
            << "a stuck temporary file stopped the FepList from being saved";
    }
    EXPECT_EQ(ShownMessageCount(), 0u) << "the user was bothered about a save that worked";
    EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp/inside")) << "the save removed what stood in its way";
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        const std::string name = item.path().filename().string();
        // The folder also holds kept.fep, so the list is narrowed to names that begin with that of
        // the FepList. A leftover under any other temporary suffix would appear here.
        if (name.rfind("stuck.feplist", 0) == 0) names.push_back(name);
    }
    // A directory iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"stuck.feplist", "stuck.feplist.tmp"}))
        << "a temporary file was left beside the FepList";
    ASSERT_TRUE(FepListLoad(Wide(path).c_str())) << "the FepList saved past the stuck file cannot be read";
    ASSERT_EQ(FepListCount, 1u);
    EXPECT_EQ(WideToUtf8(FepListEntries[0].name), "Changed again") << "the latest list was not the one saved";
}

TEST_F(FepListFileSaving, WhenNoTemporaryFileCanBeMadeTheOldFileStaysAndTheUserIsToldOnce) {
    AddFep(u"Kept whole", -1);
    FillEntry(0, ExistingFile("kept.fep"), 0);
    const std::string path = SaveList("blocked.feplist");
    const std::vector<uint8_t> before = FileBytes(path);
    // These eight names are the ones a save tries. If it learns to try more, this list has to grow
    // with it, or the save will succeed and the test fail.
    for (const char* suffix : {".tmp", ".tmp1", ".tmp2", ".tmp3", ".tmp4", ".tmp5", ".tmp6", ".tmp7"}) {
        std::filesystem::create_directories(path + suffix + "/inside");
    }
    WideCopy(FepListEntries[0].name, kFepNameCapacity, u"Changed since");
    ClearShownMessages();
    // With no temporary file to be had, the save must give up rather than write straight over the
    // old list, where a broken write would lose both versions.
    EXPECT_NE(FepListSave(Wide(path).c_str(), false), nullptr)
        << "a save that could not write anything was reported as done";
    EXPECT_EQ(FileBytes(path), before) << "the old FepList was written over in place";
    // Eight names fail in turn, but the message belongs to the save as a whole and not to each
    // attempt.
    EXPECT_EQ(ShownMessageCount(), 1u) << "the user was not told exactly once that the FepList could not be saved";
}

TEST_F(FepListFileSaving, OpeningAnotherFepListReplacesTheList) {
    AddFep(u"Other list", -1);
    FillEntry(0, ExistingFile("other.fep"), 0);
    const std::string other = SaveList("other.feplist");
    // The list is emptied after the save, so what is open when the other file arrives shares
    // nothing with it.
    FepListReset();
    AddFep(u"Open now");
    AddFep(u"Open too");
    // Nothing is returned, so the outcome is read from the globals. A count of 3 would mean that
    // the file was appended to the two open entries instead of replacing them.
    OpenFepList(Wide(other).c_str());
    ASSERT_EQ(FepListCount, 1u) << "the old list's Feps were not closed";
    EXPECT_EQ(WideToUtf8(FepListEntries[0].name), "Other list") << "the other FepList was not read";
    EXPECT_EQ(WideToUtf8(FepListPath), other);
}
