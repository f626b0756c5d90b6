// A small hand-made timbre store for the recognition tests: groups and descriptions are appended to
// the global tables directly, and the store is emptied before and after each test. Pitched bodies with
// a chosen harmonic profile stand in for analysed notes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/body_fixture.h"
#include "layer_fixture.h"
#include "recognition/timbre_description.h"
#include "recognition/timbre_store.h"

class TimbreStoreFixture : public LayerFixture {
protected:
    void SetUp() override {
        LayerFixture::SetUp();
        TimbreStoreFreeAll();
    }
    void TearDown() override {
        TimbreStoreFreeAll();
        LayerFixture::TearDown();
    }

    // Appends a group and returns its index.
    static int32_t AddGroup(uint8_t note, uint32_t typeId, uint8_t level) {
        auto* group = static_cast<TimbreGroup*>(std::calloc(1, sizeof(TimbreGroup)));
        group->note = note;
        group->typeId = typeId;
        group->level = level;
        TimbreGroupTable[TimbreGroupTableCount] = group;
        return static_cast<int32_t>(TimbreGroupTableCount++);
    }

    // Appends a copy of the description owned by the group and returns its index.
    static uint32_t AddDescription(const TimbreDescription& description, int32_t group) {
        auto* stored = static_cast<TimbreDescription*>(std::malloc(sizeof(TimbreDescription)));
        *stored = description;
        stored->groupIndex = group;
        TimbreDescriptionTable[TimbreDescriptionCount] = stored;
        return TimbreDescriptionCount++;
    }

    // A group of the type, note and level holding the description: the usual one-example entry.
    static int32_t Teach(const TimbreDescription& description, uint8_t note, uint32_t typeId, uint8_t level) {
        const int32_t group = AddGroup(note, typeId, level);
        AddDescription(description, group);
        return group;
    }

    // A pitched body of `frames` frames at the fundamental whose harmonic k (k = 0, 1, ...) has the
    // amplitude profile[k] at every frame, frequencies at whole multiples and phases 0.
    static BodyPtr ProfileBody(const std::vector<uint16_t>& profile, float fundamental, int32_t frames = 12,
                               float timeStep = 0.01f) {
        BodyPtr body = MakeBody(frames, std::vector<uint8_t>(profile.size(), 1), false, timeStep, fundamental);
        for (uint32_t k = 0; k < profile.size(); ++k) {
            DLHarmonicData* h = body->harmonics[k];
            for (int32_t t = 0; t < frames; ++t) {
                h->amplitude[t] = profile[k];
                h->frequency[t] = fundamental * static_cast<float>(k + 1);
            }
        }
        return body;
    }

    // The description of the first window of a body (no energy band); fails the test when none.
    static TimbreDescription DescribeStart(const DLNoteData* body, int32_t window = 3) {
        TimbreDescription description{};
        int32_t start = body->firstFrame;
        EXPECT_TRUE(BuildTimbreDescription(-1.0f, -1.0f, &description, body, &start, window))
            << "a window with energy gave no description";
        return description;
    }
};
