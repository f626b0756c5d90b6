// Loops over a Fep's FepCuts: an empty group, the progress of each FepCut, FepCuts added or deleted
// while a loop runs (made and deleted through the FepList's own operations, which tell the scripts),
// and a group whose Fep was removed.
#include "fep_list_fixture.h"

#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "storage/fep_list_entries.h"

namespace {

class FepcutLoops : public FepListScriptFixture {
protected:
    // Adds a FepCut to the fixture's Fep as the application does; its index.
    int32_t AddCut() {
        // The -1 stays if no index is written. The check is an EXPECT because a fatal assertion
        // cannot be used in a function that returns a value.
        int32_t index = -1;
        EXPECT_GE(FepCutAdd(0, nullptr, 0, &index, 0, 1), 0) << "the fixture FepCut could not be added";
        return index;
    }
    // A copy of the ids in list order. It stays usable after FepCuts are deleted, which the loop
    // tests rely on.
    static std::vector<uint32_t> CutIds() {
        std::vector<uint32_t> ids;
        const FepListEntry& entry = FepListEntries[0];
        for (uint32_t c = 0; c < entry.cutCount; ++c) ids.push_back(entry.cuts[c].fepId);
        return ids;
    }
};

TEST_F(FepcutLoops, EmptyGroupsRunNoStep) {
    EXPECT_EQ(Repr("len(quendal.FepcutGroup(fep)), list(quendal.FepcutGroup(fep))"), "(0, [])");
    EXPECT_EQ(Repr("len(quendal.FepcutGroup()), list(quendal.FepcutGroup())"), "(0, [])")
        << "a group without a Fep has no FepCuts";
    EXPECT_EQ(Raised("quendal.FepcutGroup(3)").first, "TypeError");
}

// The progress is the place divided by the count, so the last of three FepCuts reports 2/3 and not
// 1.
TEST_F(FepcutLoops, EachFepCutCarriesItsPlaceInTheLoop) {
    for (int i = 0; i < 3; ++i) AddCut();
    Run("cuts = list(quendal.FepcutGroup(fep))\n");
    EXPECT_EQ(FepIds("cuts"), CutIds());
    EXPECT_EQ(Progress("cuts"), (std::vector<double>{0.0, 1.0 / 3, 2.0 / 3}));
    EXPECT_EQ(Repr("len(quendal.FepcutGroup(fep))"), "3");
}

TEST_F(FepcutLoops, FepCutsAddedOrDeletedDuringALoopAreNeitherRepeatedNorSkipped) {
    for (int i = 0; i < 3; ++i) AddCut();
    // Two steps are taken by hand so that the list changes while the iterator stands on the second
    // FepCut.
    Run("it = iter(quendal.FepcutGroup(fep))\nfirst = [next(it), next(it)]\n");
    AddCut();
    // Holds all four ids, and the later parts compare with it although the list itself has become
    // shorter by then.
    const std::vector<uint32_t> ids = CutIds();
    Run("rest = list(it)\n");
    EXPECT_EQ(FepIds("rest"), (std::vector<uint32_t>{ids[2], ids[3]}))
        << "a FepCut added at the end during the loop must be visited too";

    Run("it = iter(quendal.FepcutGroup(fep))\nfirst = [next(it), next(it)]\n");
    // The FepCuts behind index 1 move down, which puts ids[2] at index 1. A loop that simply went
    // on at index 2 would miss it and return only ids[3].
    FepCutDelete(0, 1, 1);
    Run("rest = list(it)\n");
    EXPECT_EQ(FepIds("rest"), (std::vector<uint32_t>{ids[2], ids[3]}))
        << "deleting the FepCut just visited must let the loop go on with the one that followed it";
    EXPECT_EQ(Repr("bool(first[1])"), "False") << "the deleted FepCut's object must no longer be valid";

    // The list is now ids[0], ids[2], ids[3]. Deleting the first leaves no earlier FepCut from
    // which the loop could find its place.
    Run("it = iter(quendal.FepcutGroup(fep))\nfirst = next(it)\n");
    FepCutDelete(0, 0, 1);
    Run("rest = list(it)\n");
    EXPECT_EQ(FepIds("rest"), (std::vector<uint32_t>{ids[2], ids[3]}))
        << "deleting the first FepCut while it was being visited must restart at the new first";
}

// The iterator is made while the Fep still exists. Its next step must raise the error and not just
// end, or a script's loop would stop as if it had seen everything.
TEST_F(FepcutLoops, AGroupOfARemovedFepRaises) {
    AddCut();
    Run("group = quendal.FepcutGroup(fep)\nit = iter(group)\n");
    FepListRemoveFep(0, kRemoveFepAtOnce, kRemoveFepKeepJobs, kRemoveFepWholeEntry, kRemoveFepKeepFiles);
    const auto expected = std::make_pair(std::string("RuntimeError"), std::string("FepcutGroup is from a missing Fep"));
    EXPECT_EQ(Raised("len(group)"), expected);
    EXPECT_EQ(Raised("next(it)"), expected);
}

}  // namespace
