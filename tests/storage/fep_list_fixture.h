// A FepList built from small tables for the FepList tests: entries with names, loaded tracks and
// FepCuts, in a track table whose counted slots are set directly. Every test starts and ends with an
// empty list, no current entry and no tracks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "document/tracks/track_table.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_locks.h"
#include "support/temp_home.h"

// A 16-bit name as text for SCOPED_TRACE.
inline std::string Label(const char16_t* name) {
    return "\"" + WideToUtf8(name) + "\"";
}

class FepListFixture : public testing::Test {
protected:
    void SetUp() override {
        TestHomeFolder();
        InitFolderGlobals();
        FepListReset();
        DLNumTracks = 0;
        DLCurrentTrack = -1;
    }

    void TearDown() override {
        FepListReset();
        DLNumTracks = 0;
        DLCurrentTrack = -1;
    }

    // Appends an entry named name whose document is loaded in track (-1: not loaded), with one cut per
    // value of cutTracks (each the cut's track, -1 not loaded). Track indexes count as tracks of the
    // table. Returns the entry's index.
    int32_t AddFep(const char16_t* name, int32_t track = -1, std::initializer_list<int32_t> cutTracks = {}) {
        uint32_t index = FepListCount;
        ++FepListCount;
        EXPECT_TRUE(FepListResize()) << "the FepList could not grow for a test entry";
        EXPECT_TRUE(FepListEntryInit(index)) << "a test entry was not initialised";
        FepListEntry& entry = FepListEntries[index];
        WideCopy(entry.name, kFepNameCapacity, name);
        entry.track = track;
        CountTrack(track);
        if (cutTracks.size() > 0) {
            entry.cuts = static_cast<FepCutEntry*>(calloc(cutTracks.size(), sizeof(FepCutEntry)));
            entry.cutCount = static_cast<uint8_t>(cutTracks.size());
            int32_t cut = 0;
            for (int32_t cutTrack : cutTracks) {
                FepCutEntryInit(&entry.cuts[cut], static_cast<int32_t>(index));
                entry.cuts[cut].track = cutTrack;
                CountTrack(cutTrack);
                ++cut;
            }
        }
        return static_cast<int32_t>(index);
    }

    // Counts the slots up to track. A newly counted slot forgets the stored-selection sets an earlier
    // test left in it (DLAddTrack would clear them; the note sets they name are gone).
    static void CountTrack(int32_t track) {
        while (track >= 0 && static_cast<uint32_t>(track) >= DLNumTracks) {
            DLTracks[DLNumTracks].selectionSetId = 0;
            DLTracks[DLNumTracks].rangeSetId = 0;
            ++DLNumTracks;
        }
    }
};
