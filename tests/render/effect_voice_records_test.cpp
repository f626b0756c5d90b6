// Voice records of the added-sound effects: which entries make voices and how many, the cap that keeps a
// record's voices within its room, percussion notes, a full list, and private copies and owned entries
// given back by the list's release.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/notes/note_data.h"
#include "effect_list_fixture.h"
#include "render/effects/voice_records.h"

namespace {

// The collecting call takes these type numbers as arguments, so each call has to pass them in the
// same order: Harmony, Reverb, Delay, Chord.
constexpr uint32_t kVoiceHarmony = 0;
constexpr uint32_t kVoiceReverb = 8;
constexpr uint32_t kDelay = 12;
constexpr uint32_t kVoiceChord = 19;

// One entry to offer and what should come of it. For Reverb and Delay the second value is the
// number of echoes.
struct VoiceRow {
    const char* name;
    uint64_t key;
    float values[kEffectValueSlotLimit];
    bool percussion;
    // Separate from the voice count: Chord without its tables is still added as a record, but with
    // 0 voices.
    bool added;
    uint16_t voices;
};

TEST(EffectVoiceRecords, AddedSoundEffectsMakeTheirVoices) {
    // The echo count is rounded and its sign dropped: 2.5 gives 3, and -2.4 gives 2. It is then
    // held to the record's room, so 40 becomes 15, the same as asking for 15. A Harmony of 2
    // changes nothing and makes no record.
    const VoiceRow rows[] = {
        {"Harmony adds one voice", kVoiceHarmony, {3.0f, 1.0f}, false, true, 1},
        {"Reverb of 3 echoes", kVoiceReverb, {0.1f, 3.0f}, false, true, 3},
        {"Delay rounds 2.5 echoes away from zero", kDelay, {1.0f, 2.5f}, false, true, 3},
        {"Delay rounds -2.4 echoes by magnitude", kDelay, {1.0f, -2.4f}, false, true, 2},
        {"Reverb at its largest clamped count", kVoiceReverb, {0.1f, 15.0f}, false, true, 15},
        {"Reverb past its maximum is cut to the room", kVoiceReverb, {0.1f, 40.0f}, false, true, 15},
        {"Chord makes no voice without chord tables", kVoiceChord, {3.0f, 0.0f}, false, true, 0},
        {"a neutral Harmony adds nothing", kVoiceHarmony, {2.0f, 1.0f}, false, false, 0},
        {"Level is not an added-sound type", 6, {6.0f, 0.0f}, false, false, 0},
        {"Harmony does not act on percussion", kVoiceHarmony, {3.0f, 1.0f}, true, false, 0},
        {"Reverb acts on percussion", kVoiceReverb, {0.1f, 2.0f}, true, true, 2},
    };
    for (const VoiceRow& row : rows) {
        SCOPED_TRACE(row.name);
        EffectEntry entry{};
        entry.key = row.key;
        // Allocates the full number of slots, so the loop below can set them all whatever the type
        // uses.
        ASSERT_TRUE(EffectEntryAllocSlots(&entry, kEffectValueSlotLimit, 0));
        for (uint32_t k = 0; k < kEffectValueSlotLimit; ++k) entry.currentSlots[k].value = row.values[k];
        DLNoteData body{};
        if (row.percussion) body.flags = kNoteDataPercussion;
        // A sentinel record after the one filled shows that no voice spills out of its record.
        EffectVoiceRecord records[2];
        // The pattern also covers the record to be filled, so the checks on it pass only if the
        // call writes those fields itself and does not count on zeroed memory.
        std::memset(records, 0xA5, sizeof records);
        uint16_t count = 0;
        // The last two arguments say whether the list takes over the entry and whether it stores a
        // private copy. With both false, the record just points at the caller's entry.
        const bool added = EffectVoiceListCollect(&body, nullptr, &entry, kVoiceHarmony, kVoiceReverb, kDelay, kVoiceChord, records,
                                                  &count, false, false);
        EXPECT_EQ(added, row.added) << "the entry was judged wrongly";
        EXPECT_EQ(count, row.added ? 1 : 0);
        if (row.added) {
            EXPECT_EQ(records[0].entry, &entry) << "without copy the record should hold the entry itself";
            EXPECT_EQ(records[0].voiceCount, row.voices) << "wrong number of voices";
            // Harmony and Chord are left out, as the even fractions apply to echoes alone.
            for (uint32_t i = 0; i < records[0].voiceCount && (row.key == kVoiceReverb || row.key == kDelay); ++i) {
                // Echoes are spread evenly and end at 1: three of them get 1/3, 2/3 and 1.
                EXPECT_FLOAT_EQ(records[0].voiceParameters[i], static_cast<float>(i + 1) / row.voices)
                    << "echo " << i << " has the wrong fraction";
            }
        }
        const auto* sentinel = reinterpret_cast<const uint8_t*>(&records[1]);
        for (size_t b = 0; b < sizeof(EffectVoiceRecord); ++b) {
            ASSERT_EQ(sentinel[b], 0xA5) << "a record wrote past its own room at byte " << b;
        }
        // Released before the entry's own slots are freed, because the record still points at the
        // entry. The release leaves a borrowed entry alone, so the test frees it itself.
        EffectVoiceListFree(records, &count);
        DLEffectEntryFree(&entry);
    }
}

// Fills the list to its limit and offers one more. The extra entry must be refused with the count
// unchanged, as writing it would run past the end of the array.
TEST(EffectVoiceRecords, AFullListTakesNoMore) {
    OwnedEffectList list;
    // The loop runs up to and including the limit, which makes one entry more than the list can
    // hold. With a limit of 8 that is the ninth.
    for (uint32_t i = 0; i <= kEffectVoiceRecordLimit; ++i) ASSERT_GE(list.Append(kVoiceReverb, {0.1f, 2.0f}), 0);
    EffectVoiceRecord records[kEffectVoiceRecordLimit] = {};
    uint16_t count = 0;
    for (uint32_t i = 0; i < kEffectVoiceRecordLimit; ++i) {
        // A null body is accepted here and the entry is judged without the percussion rule.
        EXPECT_TRUE(EffectVoiceListCollect(nullptr, nullptr, &list.entries[i], kVoiceHarmony, kVoiceReverb, kDelay, kVoiceChord,
                                           records, &count, false, false));
    }
    EXPECT_FALSE(EffectVoiceListCollect(nullptr, nullptr, &list.entries[kEffectVoiceRecordLimit], kVoiceHarmony, kVoiceReverb,
                                        kDelay, kVoiceChord, records, &count, false, false))
        << "a ninth record was added";
    EXPECT_EQ(count, kEffectVoiceRecordLimit);
    EffectVoiceListFree(records, &count);
    EXPECT_EQ(count, 0) << "the release should empty the list";
}

// Puts a private copy and a taken-over entry in one list, then releases both together. The release
// must give back what the list holds and leave the source of the copy intact.
TEST(EffectVoiceRecords, CopiesAndOwnedEntriesAreGivenBackByTheRelease) {
    OwnedEffectList list;
    ASSERT_EQ(list.Append(kDelay, {1.0f, 2.0f}), 0);
    EffectVoiceRecord records[2] = {};
    uint16_t count = 0;
    ASSERT_TRUE(EffectVoiceListCollect(nullptr, nullptr, &list.entries[0], kVoiceHarmony, kVoiceReverb, kDelay, kVoiceChord, records,
                                       &count, false, true));
    ASSERT_NE(records[0].entry, nullptr);
    EXPECT_NE(records[0].entry, &list.entries[0]) << "with copy the record should hold a private copy";
    // The copy has to be deep. With shared slots, releasing the record would free the slots that
    // the source entry still uses.
    EXPECT_EQ(records[0].entry->currentSlots, list.entries[0].currentSlots) << "a private copy shares its slots";
    EXPECT_EQ(records[0].copied, 1);

    // An owned entry (made from a combo step) is kept even when inactive, since its type adds sound.
    auto* owned = static_cast<EffectEntry*>(std::calloc(1, sizeof(EffectEntry)));
    owned->key = kVoiceReverb;
    ASSERT_TRUE(EffectEntryAllocSlots(owned, 2, 0));
    owned->currentSlots[0].value = 0.0f;
    owned->currentSlots[1].value = 4.0f;
    SetEnvelope(*owned, 1, {{0.0f, 1.0f}});
    owned->currentSlots[1].envelope->count = 1;
    // A slider of no value with an envelope elsewhere: not neutral in constants, not active in sliders.
    ASSERT_TRUE(EffectVoiceListCollect(nullptr, nullptr, owned, kVoiceHarmony, kVoiceReverb, kDelay, kVoiceChord, records, &count,
                                       true, false));
    // The record comes second, after the copy, and its voices follow the constant of 4 echoes in
    // slot 1, not the envelope's point of 1.
    EXPECT_EQ(records[1].voiceCount, 4);
    EffectVoiceListFree(records, &count);
    EXPECT_EQ(records[0].entry, nullptr) << "the private copy was not released";
    EXPECT_EQ(records[1].entry, nullptr) << "the owned entry was not released";
    // Checked after the release, when a shallow copy would already have taken the source's slots
    // with it. The value of 2 below shows that the contents survived too.
    EXPECT_NE(list.entries[0].currentSlots, nullptr) << "releasing a copy freed the source's slots";
    EXPECT_EQ(list.entries[0].currentSlots[1].value, 2.0f);
}

}  // namespace
