// Note records of project files and undo snapshots: notes with and without a body in both forms,
// round trips of every field, the layouts of versions 108 and 107, kept and fresh body ids, the
// end-of-record check, notation counts above the lists' capacities, and the notation elements' byte
// blocks and sub-records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/notes/note_value.h"
#include "document/notes/note_data.h"
#include "document/notes/note_record.h"
#include "document/tracks/track_table.h"
#include "document/notes/notation_sub_record.h"
#include "record_file_fixture.h"
#include "document/notes/note_data_record.h"
#include "storage/project_note_record.h"
#include "support/shown_messages.h"

namespace {

// The tests fill one shared note, write it in the full or the snapshot form, and read the bytes
// back into a separate note that owns its own storage. For old layouts and damaged records they
// first edit the written bytes at fixed offsets, so the offsets below must follow any change of
// the record's layout. The flags word is checked repeatedly because it is stored after the body
// and the notation lists, and a wrong length earlier in the record would shift it. Notes that were
// read are released by the test itself, and the shared one in TearDown.
constexpr uint32_t kItemBytes = 37;       // one notation element at the newest layout
// Eight times of 4 bytes make 32, and frequency, pitch and volume add 12, which gives 44.
constexpr size_t kBodyIdAt = 44;          // after the eight times and the three summary fields
// 44 + 4 for the body id + 4 for the empty body record + 4 for the group id = 56. This holds for
// the full form without a body; the snapshot form has no empty body record, so there the count is
// 4 bytes earlier.
constexpr size_t kCountAAtNoBody = 56;    // body id, the empty body record, group id

// Builds a body with two harmonics whose samples differ by harmonic and frame, so swapped or
// shifted samples are noticed: harmonic index 1 at frame 9 has amplitude 2000 + 90 = 2090. The
// caller owns the result and frees it with FreeBody. The allocation is checked with EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
DLNoteData* MakeBody(int32_t frames, float timeStep) {
    auto* body = new DLNoteData{};
    body->firstFrame = 0;
    body->endFrame = frames;
    body->timeStep = timeStep;
    body->originId = 0xFFFFFFFF;
    uint8_t counts[kMaxHarmonics] = {1, 1};
    EXPECT_EQ(NoteDataAllocate(body, static_cast<uint32_t>(frames), 2, counts), 1) << "a body could not be made";
    body->harmonicCount = 2;
    for (uint32_t k = 0; k < 2; ++k) {
        body->harmonics[k]->harmonicNumber = static_cast<uint8_t>(k + 1);
        for (int32_t t = 0; t < frames; ++t) {
            body->harmonics[k]->amplitude[t] = static_cast<uint16_t>(1000 * (k + 1) + 10 * t);
            body->harmonics[k]->frequency[t] = 220.0f * static_cast<float>(k + 1);
        }
    }
    for (int32_t t = 0; t < frames; ++t) body->pitch[t] = body->formant[t] = 220.0f;
    // Layer id 7 and body id 17 are the values the snapshot test later looks for in undoLayerId
    // and undoKey.
    body->layerBlock[0].layerId = 7;
    body->id = 17;
    return body;
}

// Serves bodies from MakeBody and from the reader alike. DLNoteDataDestroy has to run before
// delete, while the struct still exists. Null returns at once, so notes without a body can take
// the same path.
void FreeBody(DLNoteData* body) {
    if (body == nullptr) return;
    DLNoteDataDestroy(body);
    delete body;
}

// Releases what a read note owns.
void ReleaseNote(DLNote* note) {
    FreeBody(note->part.body);
    // The pointers are cleared after freeing, so a note released twice does not free its body or
    // undo effects again.
    note->part.body = nullptr;
    DLNoteFreeNotation(note);
    std::free(note->undoEffects);
    note->undoEffects = nullptr;
}

// Holds the note under test, filled with values that mostly differ from field to field so that two
// exchanged fields do not pass unnoticed. Tracks and shown messages are state outside the fixture
// and are reset before a test, so results do not depend on the test that ran earlier.
class ProjectNoteRecord : public ::testing::Test {
protected:
    void SetUp() override {
        DLRemoveAllTracks(1, 0);
        ClearShownMessages();
        // Initialisation comes before the assignments, so the values below are the ones that get
        // written.
        DLNoteInit(&note_, 1);
        note_.sortedStart = 0.5f;
        note_.sortedEnd = 0.75f;
        note_.start = 1.0f;
        note_.end = 2.0f;
        // The placement times differ from start and end (1.5 and 3.5 against 1.0 and 2.0). That
        // lets the version tests tell a stored placement from one copied from start and end.
        note_.placementStart = 1.5f;
        note_.placementEnd = 3.5f;
        note_.sourceStart = 4.0f;
        note_.sourceEnd = 5.0f;
        note_.part.frequency = 220.0f;
        note_.part.pitch = 57.0f;
        note_.part.volume = 12345;
        note_.groupId = 9;
        note_.notationLink = 3.0f;
        note_.levels[0] = 1;
        note_.levels[1] = 2;
        note_.levels[2] = 3;
        note_.levelFlags = 4;
        note_.flags = 0x1234;
        note_.staff = 254;
        note_.voice = 6;
    }
    void TearDown() override {
        ReleaseNote(&note_);
        DLRemoveAllTracks(1, 0);
    }

    // Writes note_ as it stands at the time of the call, so a test must finish its changes first.
    // A snapshot value of 0 gives the full form and 1 the snapshot form; the same flags word is
    // passed again when reading.
    std::vector<uint8_t> Write(const std::string& name, uint32_t snapshot) {
        return WriteRecordFile(name, 0, [&](FILE* file) {
            EXPECT_EQ(WriteProjectNote(file, &note_, snapshot, kNoteDataFlagsWord), 1) << "the note was not written";
        });
    }

    // Reads bytes as a note record; returns the reader's result and checks that it took the whole record.
    static int Read(const std::string& name, const std::vector<uint8_t>& bytes, DLNote* out, int32_t version,
                    uint32_t restore, uint32_t keepIds, uint32_t buffer = 0, bool wholeRecord = true) {
        // -1 is neither the 1 of an accepted note nor the 0 of a refused one, so a reader that did
        // not run cannot pass for either.
        int result = -1;
        const int64_t left = ReadRecordFile(name, bytes, buffer, [&](FILE* file) {
            result = ReadProjectNote(file, out, version, restore, kNoteDataFlagsWord, -1, keepIds);
        });
        // Callers pass wholeRecord as false where the reader is expected to give up in the middle
        // of the record and leave bytes behind.
        if (wholeRecord) {
            EXPECT_EQ(left, 0) << "the reader did not take exactly the record";
        }
        return result;
    }

    DLNote note_{};
};

// Copies with memcpy because the offsets need not be multiples of 4; the damaged-block test, for
// example, works around byte 125. The value is taken in the byte order of the machine, and the
// caller must make sure that four bytes exist at the offset.
int32_t I32At(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

TEST_F(ProjectNoteRecord, ANoteWithoutBodyInBothForms) {
    const std::vector<uint8_t> full = Write("no_body_full", 0);
    // 56 bytes cover the three reads below, which start at 44, 48 and 52 and take 4 bytes each.
    ASSERT_GE(full.size(), kCountAAtNoBody);
    EXPECT_EQ(I32At(full, kBodyIdAt), -1) << "a note without body should store body id -1";
    EXPECT_EQ(I32At(full, kBodyIdAt + 4), 0) << "the full form should store the empty body record as one i32 0";
    EXPECT_EQ(I32At(full, kBodyIdAt + 8), 9) << "the group id should follow the empty body";

    const std::vector<uint8_t> snapshot = Write("no_body_snapshot", 1);
    EXPECT_EQ(I32At(snapshot, kBodyIdAt), -1) << "a snapshot note without body should store body id -1";
    EXPECT_EQ(I32At(snapshot, kBodyIdAt + 4), 9) << "nothing should follow the -1 in the snapshot form";
    EXPECT_EQ(full.size(), snapshot.size() + 4) << "the forms should differ by the empty body record only";

    // The flag picks the bytes and the reader's mode together, since the two forms differ right
    // after the body id and each must be read in its own mode.
    for (const uint32_t restore : {0u, 1u}) {
        SCOPED_TRACE(restore != 0 ? "snapshot" : "full");
        DLNote read{};
        ASSERT_EQ(Read("no_body_read", restore != 0 ? snapshot : full, &read, kNoteRecordVersion, restore, 0), 1)
            << "a note without body was refused";
        EXPECT_EQ(read.part.body, nullptr) << "a note without body came back with one";
        EXPECT_EQ(read.partCount, 1) << "a current note always has one body slot";
        EXPECT_EQ(read.groupId, 9u);
        EXPECT_EQ(read.flags, 0x1234u) << "the fields after the body slot are misplaced";
        ReleaseNote(&read);
    }
}

TEST_F(ProjectNoteRecord, EveryFieldRoundTripsInBothForms) {
    note_.part.body = MakeBody(10, 0.2f);
    NoteValue* listA = DLNoteNotationList(&note_, 0);
    ASSERT_NE(listA, nullptr);
    for (uint32_t k = 0; k < 3; ++k) {
        listA[k].code = static_cast<uint8_t>(1 + k);
        listA[k].dots = static_cast<uint8_t>(k);
        listA[k].bar = 100 + k;
        // link and tupletPos count down while the other fields count up, so a mix-up between
        // neighbouring fields or elements changes the comparison below.
        listA[k].link = 3 - k;
        listA[k].furtherWord = 0x10203 + k;
        listA[k].tupletNum = static_cast<uint8_t>(2 + k);
        listA[k].tupletDen = static_cast<uint8_t>(3 + k);
        listA[k].tupletPos = 2 - k;
        listA[k].tupletUnit = 4 + k;
        listA[k].lastByte = static_cast<uint8_t>(0xA0 + k);
    }
    // Filling the list does not set its length; the count is stored separately. List 1 gets
    // kNotationNone, which must come back as it is and not as a count of zero.
    note_.notationCountA = 3;
    note_.notationCountB = kNotationNone;

    for (const uint32_t buffer : kRecordBufferSizes) {
        SCOPED_TRACE(testing::Message() << "buffer " << buffer);
        DLNote read{};
        ASSERT_EQ(Read("round_trip", Write("round_trip_w", 0), &read, kNoteRecordVersion, 0, 1, buffer), 1);
        EXPECT_EQ(read.sortedStart, 0.5f);
        EXPECT_EQ(read.sortedEnd, 0.75f);
        EXPECT_EQ(read.start, 1.0f);
        EXPECT_EQ(read.end, 2.0f);
        EXPECT_EQ(read.placementStart, 1.5f) << "placement times were not kept";
        EXPECT_EQ(read.placementEnd, 3.5f);
        EXPECT_EQ(read.sourceStart, 4.0f);
        EXPECT_EQ(read.sourceEnd, 5.0f);
        EXPECT_EQ(read.part.frequency, 220.0f);
        EXPECT_EQ(read.part.pitch, 57.0f);
        EXPECT_EQ(read.part.volume, 12345u);
        ASSERT_NE(read.part.body, nullptr) << "the body was lost";
        EXPECT_EQ(read.part.body->id, 17u) << "with kept ids the stored body id should stay";
        EXPECT_EQ(read.part.body->layerBlock[0].layerId, 7) << "the body's layer id was lost";
        // Compares the last frame of the second harmonic, 2090, which would be wrong if any
        // earlier sample had been dropped or doubled.
        EXPECT_EQ(read.part.body->harmonics[1]->amplitude[9], note_.part.body->harmonics[1]->amplitude[9])
            << "the body's samples were not kept";
        EXPECT_EQ(read.notationCountA, 3u);
        EXPECT_EQ(read.notationCountB, kNotationNone) << "list 1's count of -1 should come back as -1";
        ASSERT_NE(read.notationA, nullptr);
        // A comparison of whole elements works here because they have no block and no sub-records.
        // With those, the elements would hold pointers to separate storage and differ even when
        // their contents agree.
        EXPECT_EQ(std::memcmp(read.notationA, listA, 3 * sizeof(NoteValue)), 0) << "notation elements changed";
        EXPECT_EQ(read.notationB, nullptr) << "a list without items should not be made";
        EXPECT_EQ(read.notationLink, 3.0f);
        EXPECT_EQ(read.levels[2], 3);
        EXPECT_EQ(read.levelFlags, 4);
        EXPECT_EQ(read.staff, 254);
        EXPECT_EQ(read.voice, 6);
        EXPECT_EQ(read.groupNode, nullptr) << "the group pointer should be cleared";
        ReleaseNote(&read);
    }

    // The counter is saved just before a read with keepIds 0. The body should take that value in
    // place of the stored 17, and the counter should move on by exactly one.
    const uint32_t nextId = NoteDataIdCounter;
    DLNote fresh{};
    ASSERT_EQ(Read("fresh_ids", Write("fresh_ids_w", 0), &fresh, kNoteRecordVersion, 0, 0), 1);
    ASSERT_NE(fresh.part.body, nullptr);
    EXPECT_EQ(fresh.part.body->id, nextId) << "without kept ids the body should get the next id";
    EXPECT_EQ(NoteDataIdCounter, nextId + 1) << "the body id counter did not advance";
    ReleaseNote(&fresh);

    DLNote restored{};
    // The snapshot form stores the body's id and layer id but not its samples. Reading therefore
    // leaves part.body null and puts 17 and 7 in the note's pending undo fields.
    ASSERT_EQ(Read("snapshot", Write("snapshot_w", 1), &restored, kNoteRecordVersion, 1, 0), 1);
    EXPECT_EQ(restored.part.body, nullptr) << "a snapshot note carries no body";
    EXPECT_EQ(restored.undoKey, 17u) << "the stored body id should wait for the undo store";
    EXPECT_EQ(restored.undoLayerId, 7) << "the body's layer id should wait in the pending field";
    ReleaseNote(&restored);
}

TEST_F(ProjectNoteRecord, Versions108And107TakePlacementFromStartAndEnd) {
    note_.part.body = MakeBody(10, 0.25f);
    const std::vector<uint8_t> newest = Write("v121", 0);
    // Version 108: no placement times (bytes 16..23 of the newest layout).
    std::vector<uint8_t> v108 = newest;
    // Four times of 4 bytes come first, so the two placement times begin at byte 16 and take 8
    // bytes.
    v108.erase(v108.begin() + 16, v108.begin() + 24);
    // Version 107: the body record has no time step either (after marker, frames, harmonic and layer
    // counts and flags: 4 + 8 + 1 + 2 + 2 bytes into the record, which starts after the body id).
    std::vector<uint8_t> v107 = v108;
    // The body id has moved from 44 to 36 because 8 bytes were cut. Adding its own 4 bytes and the
    // 17 bytes before the time step gives 57, so bytes 57 to 60 are removed.
    const size_t timeStepAt = (kBodyIdAt - 8) + 4 + 17;
    v107.erase(v107.begin() + static_cast<std::ptrdiff_t>(timeStepAt), v107.begin() + static_cast<std::ptrdiff_t>(timeStepAt + 4));

    struct Row {
        const char* name;
        const std::vector<uint8_t>* bytes;
        int32_t version;
        float timeStep;
    };
    // Version 108 still stores 0.25. For 107 the step is worked out from the note's length and
    // frame count, (2.0 - 1.0) / 10 = 0.1. The two values differ on purpose of the check: a step
    // of 0.25 in the 107 row would be wrong.
    const Row rows[] = {{"108", &v108, 108, 0.25f}, {"107", &v107, 107, (2.0f - 1.0f) / 10.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DLNote read{};
        ASSERT_EQ(Read(std::string("v") + row.name, *row.bytes, &read, row.version, 0, 1), 1) << "the old note was refused";
        EXPECT_EQ(read.placementStart, 1.0f) << "placement start should be taken from the start";
        EXPECT_EQ(read.placementEnd, 2.0f) << "placement end should be taken from the end";
        ASSERT_NE(read.part.body, nullptr);
        EXPECT_FLOAT_EQ(read.part.body->timeStep, row.timeStep) << "the body's time step is wrong";
        EXPECT_EQ(read.flags, 0x1234u) << "the fields after the body are misplaced";
        ReleaseNote(&read);
    }
}

TEST_F(ProjectNoteRecord, ABrokenEndOfRecordCheckRefusesTheNote) {
    note_.part.body = MakeBody(4, 0.1f);
    std::vector<uint8_t> bytes = Write("broken_w", 0);
    ASSERT_GE(bytes.size(), 4u);
    // The empty check text (CR LF) becomes "X" CR LF: the reader has lost its place.
    bytes.insert(bytes.end() - 4, {'X', 0});
    DLNote read{};
    // The check for leftover bytes stays on: the reader takes the text up to and including CR LF,
    // and refuses the note because that text is not empty.
    EXPECT_EQ(Read("broken", bytes, &read, kNoteRecordVersion, 0, 0), 0) << "a broken record was accepted";
    EXPECT_EQ(LastShownMessage(),
              u"The file may be corrupted.\n\nIt is recommended that you close the Fep and do NOT save. (1)")
        << "the corruption message was not shown";
    // The count can be compared with 1 because SetUp clears the messages before the test.
    EXPECT_EQ(ShownMessageCount(), 1u) << "only the corruption message should be shown";
    EXPECT_EQ(read.part.body, nullptr) << "a refused note kept its body";
    ReleaseNote(&read);
}

TEST_F(ProjectNoteRecord, NotationCountsAboveCapacityKeepTheFirstItemsAndSkipTheRest) {
    NoteValue* listA = DLNoteNotationList(&note_, 0);
    NoteValue* listB = DLNoteNotationList(&note_, 1);
    ASSERT_NE(listA, nullptr);
    ASSERT_NE(listB, nullptr);
    // The bars run from 1 to 64 in list 0 and from 500 to 515 in list 1, so the value in the last
    // kept slot tells which stored element ended up there.
    for (uint32_t k = 0; k < kNotationEntriesA; ++k) listA[k].bar = k + 1;
    for (uint32_t k = 0; k < kNotationEntriesB; ++k) listB[k].bar = 500 + k;
    note_.notationCountA = kNotationEntriesA;
    note_.notationCountB = kNotationEntriesB;
    std::vector<uint8_t> bytes = Write("counts_w", 0);

    // List A claims 65 elements and list B 17: one surplus element is put after each list.
    const size_t endOfA = kCountAAtNoBody + 4 + kNotationEntriesA * kItemBytes;
    // The surplus is a copy of list 0's first element, with bar 1. If it replaced the last kept
    // element of either list, the bar checks below would fail.
    const std::vector<uint8_t> surplus(bytes.begin() + kCountAAtNoBody + 4, bytes.begin() + kCountAAtNoBody + 4 + kItemBytes);
    // Only the lowest byte of the little-endian count needs changing to turn 64 into 65.
    bytes[kCountAAtNoBody] = 65;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(endOfA), surplus.begin(), surplus.end());
    // List 1 is located after the first insertion, which pushed it back by one element: 56 + 4 +
    // 64 * 37 = 2428 is the end of list 0, and 37 more gives 2465. The check for 16 confirms the
    // place before the count is overwritten.
    const size_t countBAt = endOfA + kItemBytes;
    ASSERT_EQ(I32At(bytes, countBAt), 16);
    bytes[countBAt] = 17;
    const size_t endOfB = countBAt + 4 + kNotationEntriesB * kItemBytes;
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(endOfB), surplus.begin(), surplus.end());

    DLNote read{};
    ASSERT_EQ(Read("counts", bytes, &read, kNoteRecordVersion, 0, 0), 1) << "the note with surplus items was refused";
    EXPECT_EQ(read.notationCountA, kNotationEntriesA) << "list 0 should be held to 64 elements";
    EXPECT_EQ(read.notationCountB, kNotationEntriesB) << "list 1 should be held to 16 elements";
    ASSERT_NE(read.notationA, nullptr);
    ASSERT_NE(read.notationB, nullptr);
    EXPECT_EQ(read.notationA[63].bar, 64u) << "the last kept element of list 0 is wrong";
    EXPECT_EQ(read.notationB[15].bar, 515u) << "the last kept element of list 1 is wrong";
    // The flags are right only if the reader also consumed the surplus elements instead of
    // stopping at the capacity.
    EXPECT_EQ(read.flags, 0x1234u) << "the fields after the lists are misplaced";
    ReleaseNote(&read);
}

// A notation element's byte block and sub-records go through both forms of the record unchanged, into
// storage of the read note's own; an element's stored layout is the fixed part, the block, the records.
TEST_F(ProjectNoteRecord, NotationBlocksAndSubRecordsRoundTripInBothForms) {
    // The block contains a zero byte and values above 0x7F, so handling it as text that ends at
    // zero, or as 7-bit characters, would damage it.
    const uint8_t block[5] = {0x00, 0x41, 0xFF, 0x7F, 0x80};
    const NotationSubRecord records[2] = {{{1, -2, 3, -4, 5, 6, 7}}, {{-7, 6, -5, 4, -3, 2, -1}}};
    NoteValue* listA = DLNoteNotationList(&note_, 0);
    NoteValue* listB = DLNoteNotationList(&note_, 1);
    ASSERT_NE(listA, nullptr);
    ASSERT_NE(listB, nullptr);
    for (uint32_t k = 0; k < 3; ++k) listA[k].bar = 10 + k;
    listB[0].bar = 40;
    // The three calls cover an element with both extras, one with a sub-record alone and one with
    // a block alone. Element 0 of list 0 keeps neither, so the reader must also cope with empty
    // extras between full ones.
    ASSERT_EQ(DLNoteSetNotationExtras(&note_, 0, 1, block, 5, records, 2), 1);
    ASSERT_EQ(DLNoteSetNotationExtras(&note_, 0, 2, nullptr, 0, records + 1, 1), 1);
    ASSERT_EQ(DLNoteSetNotationExtras(&note_, 1, 0, block, 3, nullptr, 0), 1);
    note_.notationCountA = 3;
    note_.notationCountB = 1;

    for (const uint32_t snapshot : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "snapshot form " << snapshot);
        const std::vector<uint8_t> bytes = Write("extras_w", snapshot);
        // The offset is valid for the full form alone, because kCountAAtNoBody includes the empty
        // body record.
        if (snapshot == 0) {
            // Element 1 of list 0 is stored after the count and element 0 (no block, no records).
            const size_t element1 = kCountAAtNoBody + 4 + kItemBytes;
            // Within an element the block length is at 28 and the block at 32. After 5 block bytes
            // the sub-record count is at 37 and the first sub-record at 41; a sub-record is seven
            // i32, 28 bytes, so the second begins at 41 + 28.
            ASSERT_EQ(I32At(bytes, element1 + 28), 5) << "the block length is not where the layout puts it";
            EXPECT_EQ(std::memcmp(bytes.data() + element1 + 32, block, 5), 0) << "the block's bytes were not stored";
            EXPECT_EQ(I32At(bytes, element1 + 37), 2) << "the sub-record count is not after the block";
            EXPECT_EQ(I32At(bytes, element1 + 41 + 28), -7) << "the second sub-record is not stored in order";
        }
        DLNote read{};
        ASSERT_EQ(Read("extras", bytes, &read, kNoteRecordVersion, snapshot, 1), 1);
        ASSERT_NE(read.notationA, nullptr);
        ASSERT_NE(read.notationB, nullptr);
        EXPECT_EQ(read.notationA[0].block, nullptr) << "an element without a block came back with one";
        ASSERT_EQ(read.notationA[1].blockLength, 5u);
        // Separate storage matters because both notes are released on their own; a shared block
        // would be freed twice.
        EXPECT_NE(read.notationA[1].block, listA[1].block) << "the read note shares the writer's storage";
        EXPECT_EQ(std::memcmp(read.notationA[1].block, block, 5), 0) << "the byte block changed";
        ASSERT_EQ(read.notationA[1].subRecordCount, 2u);
        EXPECT_EQ(std::memcmp(read.notationA[1].subRecords, records, sizeof(records)), 0) << "the sub-records changed";
        EXPECT_EQ(read.notationA[2].blockLength, 0u);
        ASSERT_EQ(read.notationA[2].subRecordCount, 1u);
        EXPECT_EQ(read.notationA[2].subRecords[0].values[0], -7);
        EXPECT_EQ(read.notationA[2].bar, 12u) << "the element after the sub-records is misplaced";
        ASSERT_EQ(read.notationB[0].blockLength, 3u);
        EXPECT_EQ(std::memcmp(read.notationB[0].block, block, 3), 0) << "list 1's block changed";
        EXPECT_EQ(read.flags, 0x1234u) << "the fields after the lists are misplaced";
        ReleaseNote(&read);
    }

    // A stored block length past the end of the file is a damaged record: refused, nothing kept.
    std::vector<uint8_t> bytes = Write("extras_damaged_w", 0);
    const size_t lengthAt = kCountAAtNoBody + 4 + kItemBytes + 28;
    // Sets the highest byte of the little-endian length, turning 5 into 0x40000005, over a
    // thousand million bytes and far past the end of the file.
    bytes[lengthAt + 3] = 0x40;
    DLNote read{};
    EXPECT_EQ(Read("extras_damaged", bytes, &read, kNoteRecordVersion, 0, 0, 0, false), 0)
        << "a block longer than the file was accepted";
    EXPECT_EQ(read.notationA, nullptr) << "a refused note kept its notation list";
    ReleaseNote(&read);
}

TEST(NotationSubRecords, OldFormsAreCompletedAndTheNewestRoundTrips) {
    const NotationSubRecord record = {{1, -2, 3, -4, 5, 6, 7}};
    const std::vector<uint8_t> bytes = WriteRecordFile("sub", 0, [&](FILE* file) {
        EXPECT_EQ(WriteNotationSubRecord(file, &record), 1);
    });
    ByteBuilder old43;
    old43.I32(11).I32(-12).I32(13).I32(14);
    ByteBuilder old40;
    // -22 is stored as the 16-bit value 65514 and must be sign-extended on reading; otherwise
    // 65514 would appear in the i32 field.
    old40.U16(21).U16(static_cast<uint16_t>(-22)).U16(23).U16(24);
    NotationSubRecord newest{};
    NotationSubRecord v43{};
    NotationSubRecord v40{};
    EXPECT_EQ(ReadRecordFile("sub_r", bytes, 0, [&](FILE* file) { ReadNotationSubRecord(file, &newest); }), 0);
    EXPECT_EQ(ReadRecordFile("sub43", old43.bytes, 0, [&](FILE* file) { ReadNotationSubRecordV43(file, &v43); }), 0);
    EXPECT_EQ(ReadRecordFile("sub40", old40.bytes, 0, [&](FILE* file) { ReadNotationSubRecordV40(file, &v40); }), 0);
    EXPECT_EQ(std::memcmp(&newest, &record, sizeof(record)), 0) << "a sub-record changed on its way through a file";
    // Both old forms hold four values, and the reader supplies the other three: -1, a repeat of
    // the first value, and 0. For the four i32 starting with 11, the sixth value is therefore 11
    // again.
    const int32_t expected43[7] = {11, -12, 13, 14, -1, 11, 0};
    const int32_t expected40[7] = {21, -22, 23, 24, -1, 21, 0};
    EXPECT_EQ(std::memcmp(v43.values, expected43, sizeof(expected43)), 0) << "a four-i32 sub-record was completed wrongly";
    EXPECT_EQ(std::memcmp(v40.values, expected40, sizeof(expected40)), 0) << "a four-i16 sub-record was completed wrongly";
}

TEST(BlobRecords, RoundTripWithTheQuadInItsStoredOrder) {
    uint8_t block[3] = {9, 8, 7};
    const BlobRecord record = {block, 3, {1, 2}, {10, 20, 30, 40}};
    const std::vector<uint8_t> bytes = WriteRecordFile("blob", 0, [&](FILE* file) {
        EXPECT_EQ(WriteBlobRecord(file, &record), 1);
    });
    // 4 bytes of length, 3 of block, and 24 for the pair and the quad, six values of 4 bytes.
    ASSERT_EQ(bytes.size(), 4u + 3u + 24u);
    // The quad starts at 4 + 3 + 8 = 15, after the length, the block and the pair. Its first
    // stored value is 20, which is quad[1] in memory, so the reader has to undo the order for the
    // comparison below to hold.
    EXPECT_EQ(I32At(bytes, 4 + 3 + 8), 20) << "the quad should be stored second value first";
    BlobRecord read{};
    int result = 0;
    EXPECT_EQ(ReadRecordFile("blob_r", bytes, 0, [&](FILE* file) { result = ReadBlobRecord(file, &read); }), 0);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(read.length, 3u);
    EXPECT_EQ(std::memcmp(read.bytes, block, 3), 0) << "the byte block changed";
    EXPECT_EQ(read.pair[1], 2);
    EXPECT_EQ(std::memcmp(read.quad, record.quad, sizeof(record.quad)), 0) << "the quad came back in another order";
    // The reader allocated these bytes and the caller frees them; the written record points at the
    // local array and needs no release.
    std::free(read.bytes);
}

}  // namespace
