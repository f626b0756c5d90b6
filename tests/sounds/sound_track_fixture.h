// Sounds on a fixture document for the sound tests: a track to play on (layers 0 and 7), and three
// sound tracks held by FepCuts of one category Fep that palette sound entries name by fingerprint: one
// pitched note (D4, 0.8 s), a chord (C4 and E4, 1.5 s) and a drum hit. Every test starts and ends with
// an empty palette, FepList and track table.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/track_fixture.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"

class SoundTrackFixture : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        DLFreeSoundPalette();
        FepListReset();
        FixtureTrack target;
        target.layers = {{0, 0}, {7, 0}};
        track = AddTrack(target, true);
        ASSERT_GE(track, 0);
        FixtureNote hit;
        hit.start = 0.0f;
        hit.end = 0.3f;
        hit.percussion = true;
        hit.frames = 30;
        pitched = AddSound({Pitched(0.0f, 0.8f, 62.0f)}, 1);
        chord = AddSound({Pitched(0.0f, 1.5f, 60.0f), Pitched(0.0f, 1.5f, 64.0f)}, 2);
        drum = AddSound({hit}, 3);
    }
    void TearDown() override {
        DLFreeSoundPalette();
        FepListReset();
        TrackTableFixture::TearDown();
    }

    static FixtureNote Pitched(float start, float end, float pitch) {
        FixtureNote note;
        note.start = start;
        note.end = end;
        note.fundamental = 440.0f * std::pow(2.0f, (pitch - 69.0f) / 12.0f);
        note.frames = static_cast<int32_t>(std::lround((end - start) / 0.01f));
        return note;
    }

    // A loaded sound track held by a FepCut of the category Fep, and the palette sound naming it.
    EffectEntry AddSound(const std::vector<FixtureNote>& notes, uint64_t fingerprint) {
        FixtureTrack table;
        table.notes = notes;
        const int32_t soundTrack = AddTrack(table, false);
        EXPECT_GE(soundTrack, 0);
        for (uint32_t n = 0; n < notes.size(); ++n) {
            NoteAt(soundTrack, n).part.pitch = 69.0f + 12.0f * std::log2(notes[n].fundamental / 440.0f);
        }
        if (category < 0) {
            category = static_cast<int32_t>(FepListCount);
            ++FepListCount;
            EXPECT_TRUE(FepListResize());
            EXPECT_TRUE(FepListEntryInit(static_cast<uint32_t>(category)));
        }
        FepListEntry& fep = FepListEntries[category];
        fep.cuts = static_cast<FepCutEntry*>(std::realloc(fep.cuts, sizeof(FepCutEntry) * (fep.cutCount + 1)));
        FepCutEntry& cut = fep.cuts[fep.cutCount++];
        FepCutEntryInit(&cut, category);
        cut.track = soundTrack;
        cut.fingerprint = static_cast<int64_t>(fingerprint);
        const EffectKey key = SoundKeyFromFingerprint(fingerprint);
        PaletteEntry* entry = DLAddPaletteEntry(u"Sound", 1, 0, key, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter);
        EXPECT_NE(entry, nullptr);
        if (entry != nullptr) entry->sourceFepId = fep.fepId;
        EffectEntry effect{};
        effect.key = key;
        effect.start = effect.end = -1.0f;
        return effect;
    }

    uint32_t Count() const { return DLTracks[track].noteLists[0].count; }
    const DLNote& At(uint32_t i) const { return DLTracks[track].noteLists[0].notes[i]; }

    int32_t track = -1;
    int32_t category = -1;
    EffectEntry pitched{};
    EffectEntry chord{};
    EffectEntry drum{};
};
