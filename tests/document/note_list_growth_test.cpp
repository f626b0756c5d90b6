// Note lists grow in fixed steps, shrink one step at a time, stop at 5,000,000 notes, and keep their
// notes, count and capacity when memory runs out.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>

#include "support/shown_messages.h"
#include "document/notes/note_list.h"
#include "document/tracks/track_table.h"
#include "track_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVO_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Gives list 0 of the track a zeroed array of `capacity` records of which `count` are in use; each
// note in use carries its index as its start time, so moves and losses can be seen.
void MakeList(uint32_t track, uint32_t capacity, uint32_t count) {
    ASSERT_EQ(DLSetNumNotes(track, 0, capacity - kNoteListFileSpare), 1u) << "the list could not be made";
    DLNoteList& list = DLTracks[track].noteLists[0];
    ASSERT_EQ(list.capacity, capacity);
    std::memset(static_cast<void*>(list.notes), 0, sizeof(DLNote) * capacity);
    list.count = count;
    for (uint32_t i = 0; i < count; ++i) list.notes[i].start = static_cast<float>(i);
}

// Whether the first `count` notes still carry their index as start time.
bool NotesIntact(const DLNoteList& list, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (list.notes[i].start != static_cast<float>(i)) return false;
    }
    return true;
}

// Limits the process's address space to what it uses now plus `headroom` bytes for one scope, so that
// a large allocation fails as it would on a machine out of memory.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(uint64_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        long pages = 0;
        long resident = 0;
        FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm != nullptr) {
            if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) pages = 0;
            std::fclose(statm);
        }
        rlimit limited = saved_;
        limited.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
        active_ = pages > 0 && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit() {
        if (active_) setrlimit(RLIMIT_AS, &saved_);
    }
    bool IsActive() const { return active_; }

private:
    rlimit saved_{};
    bool active_ = false;
};

}  // namespace

class NoteListGrowth : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        ASSERT_EQ(AddTrack(FixtureTrack{}), 0);
    }
    DLNoteList& List() { return DLTracks[0].noteLists[0]; }
};

TEST_F(NoteListGrowth, AddingGrowsByTheOldCapacityPlusTheNotesPlus8192) {
    ASSERT_EQ(DLAddNotes(0, 0, 5), 1u);
    EXPECT_EQ(List().capacity, 5u + 8192u) << "an empty list must get n + 8192 slots";
    EXPECT_EQ(List().count, 0u) << "adding room must not change the count";

    MakeList(0, 10000, 9000);
    ASSERT_EQ(DLAddNotes(0, 0, 2000), 1u);
    EXPECT_EQ(List().capacity, 20192u) << "growth must be old capacity + n + 8192";
    EXPECT_EQ(List().count, 9000u);
    EXPECT_TRUE(NotesIntact(List(), 9000)) << "growing the list lost notes";
    for (uint32_t i = 9000; i < 11000; ++i) {
        ASSERT_EQ(List().notes[i].start, 0.0f) << "a new slot was not zeroed at " << i;
    }

    EXPECT_EQ(DLAddNotes(0, 0, 1000), 1u);
    EXPECT_EQ(List().capacity, 20192u) << "a list with room must not grow";
    EXPECT_EQ(DLAddNotes(1, 0, 1), 0u) << "a missing track was given notes";
    EXPECT_EQ(DLAddNotes(0, 2, 1), 0u) << "a third note list was given notes";
}

TEST_F(NoteListGrowth, RemovingShrinksOneStepOnlyWhenFarBelowCapacity) {
    MakeList(0, 20480, 8194);
    ASSERT_EQ(DLRemoveNote(0, 0), 1u);
    EXPECT_EQ(List().capacity, 20480u) << "8193 notes must not shrink a list of 20480";
    ASSERT_EQ(DLRemoveNote(0, 0), 1u);
    EXPECT_EQ(List().count, 8192u);
    EXPECT_EQ(List().capacity, 12288u) << "8192 notes must shrink a list of 20480 by one step";
    EXPECT_TRUE(NotesIntact(List(), 8192)) << "shrinking lost notes";

    MakeList(0, 12287, 2);
    ASSERT_EQ(DLRemoveNote(0, 0), 1u);
    EXPECT_EQ(List().capacity, 12287u) << "a list below 12288 slots must never shrink";
    ASSERT_EQ(DLRemoveNote(0, 0), 1u);
    EXPECT_EQ(List().notes, nullptr) << "removing the last note must free the array";
    EXPECT_EQ(List().capacity, 0u);

    ClearShownMessages();
    EXPECT_EQ(DLRemoveNote(0, 0), 0u) << "a note was removed from an empty list";
    EXPECT_EQ(LastShownMessage(), u"DLRemoveNote() - Note does not exist");
    EXPECT_EQ(DLRemoveNote(3, 0), 0u);
    EXPECT_EQ(LastShownMessage(), u"DLRemoveNote() - Track does not exist");
}

TEST_F(NoteListGrowth, SettingTheCountLeavesRoomFor4096) {
    ASSERT_EQ(DLSetNumNotes(0, 0, 100), 1u);
    EXPECT_EQ(List().count, 100u);
    EXPECT_EQ(List().capacity, 4196u) << "a list set from a file must have 4096 spare slots";
    List().capacity = 5000;  // as if grown otherwise; the same count must not touch it
    EXPECT_EQ(DLSetNumNotes(0, 0, 100), 1u);
    EXPECT_EQ(List().capacity, 5000u) << "setting the same count changed the capacity";
    List().capacity = 4196;
    EXPECT_EQ(DLSetNumNotes(0, 0, 0), 1u);
    EXPECT_EQ(List().notes, nullptr) << "a count of 0 must free the array";
    EXPECT_EQ(List().capacity, 0u);

    ClearShownMessages();
    EXPECT_EQ(DLSetNumNotes(1, 0, 5), 0u);
    EXPECT_EQ(LastShownMessage(), u"DLSetNumNotes() - Track does not exist");
}

TEST_F(NoteListGrowth, StopsAtFiveMillionNotes) {
    // The array of a full list is mapped but never touched beyond its last page, so the limit is
    // tried without holding five million notes in memory.
    const size_t bytes = sizeof(DLNote) * kMaxNotesPerList;
    void* region = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(region, MAP_FAILED) << "no address space for the limit test";
    DLNoteList saved = List();
    List() = DLNoteList{static_cast<DLNote*>(region), kMaxNotesPerList - 1, kMaxNotesPerList, 0};

    EXPECT_EQ(DLAddNotes(0, 0, 2), 0u) << "a list of 4,999,999 notes accepted 2 more";
    EXPECT_EQ(List().count, kMaxNotesPerList - 1) << "a refused add changed the count";
    EXPECT_EQ(DLAddNotes(0, 0, 1), 1u) << "a list of 4,999,999 notes refused its last note";
    EXPECT_EQ(List().notes, region) << "a list with room was reallocated";
    EXPECT_EQ(DLSetNumNotes(0, 0, kMaxNotesPerList + 1), 0u) << "a file count past the limit was accepted";

    List() = saved;
    munmap(region, bytes);
}

TEST_F(NoteListGrowth, FailedAllocationKeepsTheNotesCountAndCapacity) {
#ifdef KORVO_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves address space of its own; limits cannot be set";
#else
    MakeList(0, 10000, 9000);
    DLNote* notes = List().notes;
    {
        AddressSpaceLimit limit(64u << 20);
        ASSERT_TRUE(limit.IsActive()) << "the address-space limit could not be set";
        EXPECT_EQ(DLAddNotes(0, 0, 4000000), 0u) << "a failed growth reported success";
        EXPECT_EQ(DLSetNumNotes(0, 0, 4000000), 0u) << "a failed resize reported success";
    }
    EXPECT_EQ(List().notes, notes) << "a failed allocation dropped the note array";
    EXPECT_EQ(List().count, 9000u) << "a failed allocation changed the count";
    EXPECT_EQ(List().capacity, 10000u) << "a failed allocation changed the capacity";
    EXPECT_TRUE(NotesIntact(List(), 9000)) << "a failed allocation lost notes";

    ASSERT_EQ(AddTrack(FixtureTrack{}), 1);
    {
        AddressSpaceLimit limit(64u << 20);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_EQ(DLAddNotes(1, 0, 4000000), 0u) << "a failed first allocation reported success";
        EXPECT_EQ(DLSetNumNotes(1, 0, 4000000), 0u);
    }
    EXPECT_EQ(DLTracks[1].noteLists[0].notes, nullptr) << "an empty list was left with an array";
    EXPECT_EQ(DLTracks[1].noteLists[0].capacity, 0u);
#endif
}
