// Helpers for the effect tests: an effect list that frees itself, entries built from a literal table of
// constants and envelope points, and a current track of known length (a track without bar lines ends at
// its start time), put back as it was after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/notes/note_group_tree.h"
#include "document/tracks/track_table.h"
#include "document/effects/effect_entry.h"
#include "document/effects/effect_list.h"
#include "render/effects/effect_list_append.h"

// An effect list as the owners hold one; freed with everything its entries own.
struct OwnedEffectList {
    EffectEntry* entries = nullptr;
    LayerIdList* companions = nullptr;
    uint16_t count = 0;
    uint16_t capacity = 0;
    bool withCompanions = false;

    explicit OwnedEffectList(bool companionsToo = false) : withCompanions(companionsToo) {}
    OwnedEffectList(const OwnedEffectList&) = delete;
    OwnedEffectList& operator=(const OwnedEffectList&) = delete;
    ~OwnedEffectList() { EffectListFree(&entries, withCompanions ? &companions : nullptr, &count, &capacity); }

    LayerIdList** CompanionsAddress() { return withCompanions ? &companions : nullptr; }

    // Appends an entry of key with the given values (unset where absent), clamp on, no onset.
    int32_t Append(EffectKey key, std::vector<float> values, float start = -1.0f, float end = -1.0f) {
        values.resize(kEffectValueSlotLimit, EffectValueUnset);
        return EffectListAppend(key, &entries, CompanionsAddress(), &count, &capacity, values.data(), true, -1.0f,
                                start, end);
    }
};

// Gives slot k of the entry an envelope of the given (time, value) points.
inline void SetEnvelope(EffectEntry& entry, uint32_t k, const std::vector<EffectPoint>& points) {
    EffectSlot* slot = &entry.currentSlots[k];
    ASSERT_TRUE(EffectEnvelopeGrow(slot, static_cast<uint32_t>(points.size()))) << "an envelope could not be made";
    uint32_t i = 0;
    for (const EffectPoint& point : points) slot->envelope->points[i++] = point;
    slot->envelope->count = static_cast<uint32_t>(points.size());
}

// Makes track 0 the current track, ending at endSeconds; puts the table back afterwards.
class CurrentTrackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        savedTrack = DLTracks[0];
        savedNumTracks = DLNumTracks;
        savedCurrent = DLCurrentTrack;
        DLTracks[0] = DLTrack{};
        DLTracks[0].flags = kTrackSlotInUse;
        DLNumTracks = 1;
        DLCurrentTrack = 0;
    }
    void TearDown() override {
        DLTrackFreeContents(&DLTracks[0]);
        DLTracks[0] = savedTrack;
        DLNumTracks = savedNumTracks;
        DLCurrentTrack = savedCurrent;
    }
    void SetTrackEnd(float endSeconds) { DLTracks[0].startTime = endSeconds; }

private:
    DLTrack savedTrack{};
    uint32_t savedNumTracks = 0;
    int32_t savedCurrent = -1;
};

// Adds a note group to the front of the track's group list, with the given parent, placement span and one
// Level entry per value; the track's group list owns it afterwards.
inline NoteGroupNode* AddLevelGroup(int32_t track, uint32_t id, uint32_t parentId, float start, float end,
                                    const std::vector<float>& levels) {
    auto* node = new NoteGroupNode{};
    node->id = id;
    node->parentId = parentId;
    node->placementStart = start;
    node->placementEnd = end;
    for (float level : levels) {
        float values[kEffectValueSlotLimit] = {level, EffectValueUnset};
        EXPECT_GE(EffectListAppend(6, &node->effects, nullptr, &node->effectCount, &node->effectCapacity, values,
                                   true, -1.0f, -1.0f, -1.0f),
                  0)
            << "a Level entry could not be added to the group";
    }
    node->next = DLTracks[track].groupHead;
    DLTracks[track].groupHead = node;
    return node;
}
