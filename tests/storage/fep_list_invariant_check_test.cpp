// The FepList check sees a planted fault: a small valid list of two entries, one with two FepCuts,
// passes; each row corrupts one field, expects the check to fail, and puts the field back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "fep_list_fixture.h"
#include "storage/fep_list.h"

namespace {

class FepListInvariantCheck : public FepListFixture {};

// Puts a value back when called.
template <typename T>
std::function<void()> Restore(T* field) {
    // The value is saved when Restore is called, not when its result runs, so a row must call
    // Restore before it changes the field. Only the field's address is kept, so the field has to
    // stay in place until then.
    return [field, saved = *field] { *field = saved; };
}

struct Corruption {
    const char* name;
    std::function<std::function<void()>()> corrupt;  // changes one field, returns what puts it back
};

}  // namespace

TEST_F(FepListInvariantCheck, CatchesEachFault) {
    const int32_t first = AddFep(u"first", 0, {1, -1});
    const int32_t second = AddFep(u"second", 2);
    CurrentFep = second;
    // Taken only after both AddFep calls: each resizes the list, and a reference from before a
    // resize could point at storage no longer in use.
    FepListEntry& a = FepListEntries[first];
    FepListEntry& b = FepListEntries[second];
    ASSERT_TRUE(FepListIsValid()) << "the valid fixture failed its check";

    const Corruption rows[] = {
        {"current entry past the list",
         [] {
             // The list holds two entries, so this sets index 2, the first one past the end.
             auto mend = Restore(&CurrentFep);
             CurrentFep = static_cast<int32_t>(FepListCount);
             return mend;
         }},
        {"counted entries without an array",
         [] {
             auto mend = Restore(&FepListEntries);
             FepListEntries = nullptr;
             return mend;
         }},
        {"id 0",
         [&] {
             auto mend = Restore(&b.fepId);
             b.fepId = 0;
             return mend;
         }},
        {"the id that names no Fep",
         [&] {
             auto mend = Restore(&a.cuts[1].fepId);
             a.cuts[1].fepId = kNoFepId;
             return mend;
         }},
        {"an entry and a FepCut with one id",
         [&] {
             auto mend = Restore(&b.fepId);
             b.fepId = a.cuts[0].fepId;
             return mend;
         }},
        {"two entries owning one track",
         [&] {
             // Both entries now name track 0, which is in range by itself, so only the sharing is
             // at fault.
             auto mend = Restore(&b.track);
             b.track = a.track;
             return mend;
         }},
        {"a FepCut on a track past the table",
         [&] {
             // Tracks 0, 1 and 2 are counted, so DLNumTracks is 3 and 3 is the lowest index
             // outside the table.
             auto mend = Restore(&a.cuts[1].track);
             a.cuts[1].track = static_cast<int32_t>(DLNumTracks);
             return mend;
         }},
        {"FepCuts without a count",
         [&] {
             auto mend = Restore(&a.cutCount);
             a.cutCount = 0;
             return mend;
         }},
        {"current cut past the FepCuts",
         [&] {
             auto mend = Restore(&a.currentCut);
             a.currentCut = 3;
             return mend;
         }},
    };
    for (const Corruption& row : rows) {
        SCOPED_TRACE(row.name);
        std::function<void()> mend = row.corrupt();
        EXPECT_FALSE(FepListIsValid()) << "the check passed a FepList with this fault";
        // Mending comes before the ASSERT so that each row starts from a valid list. If it did
        // not, a later row could fail the check because of an earlier fault, so the test stops
        // there.
        mend();
        ASSERT_TRUE(FepListIsValid()) << "mending the fault did not make the list valid again";
    }
}
