// Scaling and copying the point times of effect envelopes: the far point stays put, values are never
// touched, and a copy happens only between lists of one shape (count, types in order, point counts),
// stopping at the first entry whose type differs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect_list_fixture.h"
#include "document/effects/effect_envelope.h"

namespace {

// One entry of a fixture list: its type and the point times of each value slot (empty: no envelope).
struct TimedEntry {
    uint64_t type;
    std::vector<std::vector<float>> slotTimes;
};

// Fills list with the entries; each point's value is 10 x its time, so a moved value shows.
void Build(OwnedEffectList& list, const std::vector<TimedEntry>& entries) {
    for (const TimedEntry& row : entries) {
        const int32_t index = list.Append(row.type, {0.0f, 0.0f});
        ASSERT_GE(index, 0) << "a fixture entry could not be made";
        for (uint32_t k = 0; k < row.slotTimes.size(); ++k) {
            if (row.slotTimes[k].empty()) continue;
            std::vector<EffectPoint> points;
            for (float t : row.slotTimes[k]) points.push_back({t, 10.0f * t});
            SetEnvelope(list.entries[index], k, points);
        }
    }
}

std::vector<float> TimesOf(const OwnedEffectList& list, uint32_t i, uint32_t k) {
    std::vector<float> out;
    const EffectEnvelope* envelope = list.entries[i].currentSlots[k].envelope;
    for (uint32_t j = 0; envelope != nullptr && j < envelope->count; ++j) out.push_back(envelope->points[j].time);
    return out;
}

std::vector<float> ValuesOf(const OwnedEffectList& list, uint32_t i, uint32_t k) {
    std::vector<float> out;
    const EffectEnvelope* envelope = list.entries[i].currentSlots[k].envelope;
    for (uint32_t j = 0; envelope != nullptr && j < envelope->count; ++j) out.push_back(envelope->points[j].value);
    return out;
}

TEST(EnvelopePointTimes, ScalingMovesEveryPointButTheFarOne) {
    for (const float factor : {2.0f, 0.5f}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        OwnedEffectList list;
        Build(list, {{6, {{0.5f, 1.0f, kEffectFarTime}}}, {15, {{0.25f}, {0.4f, 0.8f}}}, {6, {{}}}});
        DLEffectListScaleTimes(list.entries, list.count, factor);
        EXPECT_EQ(TimesOf(list, 0, 0), (std::vector<float>{0.5f * factor, 1.0f * factor, kEffectFarTime}))
            << "the points were not scaled, or the far point moved";
        EXPECT_EQ(TimesOf(list, 1, 0), (std::vector<float>{0.25f * factor})) << "the first slot was not scaled";
        EXPECT_EQ(TimesOf(list, 1, 1), (std::vector<float>{0.4f * factor, 0.8f * factor}))
            << "the second value slot was not scaled";
        EXPECT_EQ(ValuesOf(list, 0, 0), (std::vector<float>{5.0f, 10.0f, 10.0f * kEffectFarTime}))
            << "scaling changed point values";
        EXPECT_EQ(list.entries[2].currentSlots[0].envelope, nullptr) << "a slot without envelope got one";
    }
    DLEffectListScaleTimes(nullptr, 3, 2.0f);  // a null list is allowed
}

TEST(EnvelopePointTimes, CopyingTakesOnlyListsOfTheSameShape) {
    const std::vector<TimedEntry> source = {{6, {{0.5f, 1.0f, kEffectFarTime}}}, {15, {{0.25f}, {0.4f, 0.8f}}},
                                            {6, {{2.0f}}}};
    // Destinations hold other times (x 3) so that a copy shows; copied[i][k] says whether slot k of
    // entry i should take the source's times.
    struct Row {
        const char* name;
        std::vector<TimedEntry> destination;
        std::vector<std::vector<bool>> copied;
    };
    const Row kRows[] = {
        {"same shape",
         {{6, {{1.5f, 3.0f, kEffectFarTime}}}, {15, {{0.75f}, {1.2f, 2.4f}}}, {6, {{6.0f}}}},
         {{true}, {true, true}, {true}}},
        {"one entry fewer", {{6, {{1.5f, 3.0f, kEffectFarTime}}}, {15, {{0.75f}, {1.2f, 2.4f}}}}, {{false}, {false, false}}},
        {"type differs at the second entry",
         {{6, {{1.5f, 3.0f, kEffectFarTime}}}, {7, {{0.75f}}}, {6, {{6.0f}}}},
         {{true}, {false}, {false}}},
        {"point counts differ in one slot",
         {{6, {{1.5f, 3.0f, kEffectFarTime}}}, {15, {{0.75f}, {1.2f, 2.4f, 3.0f}}}, {6, {{6.0f}}}},
         {{true}, {true, false}, {true}}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        OwnedEffectList from;
        OwnedEffectList to;
        Build(from, source);
        Build(to, row.destination);
        DLEffectListCopyTimes(to.entries, to.count, from.entries, from.count);
        for (uint32_t i = 0; i < row.copied.size(); ++i) {
            for (uint32_t k = 0; k < row.copied[i].size(); ++k) {
                SCOPED_TRACE("entry " + std::to_string(i) + " slot " + std::to_string(k));
                const std::vector<float>& own = row.destination[i].slotTimes[k];
                const std::vector<float> expected = row.copied[i][k] ? source[i].slotTimes[k] : own;
                EXPECT_EQ(TimesOf(to, i, k), expected) << (row.copied[i][k] ? "the times were not copied"
                                                                             : "times were copied into a list of another shape");
                std::vector<float> values;
                for (float t : own) values.push_back(10.0f * t);
                EXPECT_EQ(ValuesOf(to, i, k), values) << "copying times changed point values";
            }
        }
    }
}

}  // namespace
