// A note carrying a sound of the Sound Palette, exported to a WAVE file: the sound's notes play in the
// note's place at the note's pitch, so the export holds the sound's second harmonic, which the note alone
// lacks, and a sound at level 0 leaves the note as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/notes/note_list.h"
#include "mixer_fixture.h"
#include "render/effects/effect_list_append.h"
#include "render/render_file.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "support/test_files.h"

namespace {

// This key joins the three parts of the setup: the FepCut stores it, and both the palette entry
// and the effect on the note use the sound key made from it. If one of them differs, they no
// longer refer to the same sound.
constexpr uint64_t kSoundFingerprint = 0x1234;
// The export is written at this rate and Magnitude turns sample numbers into time with it, so both
// must use the same value.
constexpr int32_t kExportRate = 48000;

// The magnitude of one frequency over [from, to) of the samples (a single DFT bin), per sample.
double Magnitude(const std::vector<float>& mono, size_t from, size_t to, double hz) {
    double re = 0.0;
    double im = 0.0;
    for (size_t n = from; n < to && n < mono.size(); ++n) {
        const double angle = 2.0 * M_PI * hz * static_cast<double>(n) / kExportRate;
        re += mono[n] * std::cos(angle);
        im += mono[n] * std::sin(angle);
    }
    return std::sqrt(re * re + im * im) / static_cast<double>(to - from);
}

// SetUp builds the sound on track 1 and makes it reachable through a FepCut and a palette entry;
// the test then puts its key on a note of track 0 and measures the exported file. Tracks, palette
// and Fep list are globals, so they are cleared before and after.
class SoundExport : public MixerFixture {
protected:
    void SetUp() override {
        MixerFixture::SetUp();
        DLFreeSoundPalette();
        FepListReset();
        dest = FreshTestFolder("sound_export") + "/sound.wav";
        // The sound: a FepCut's track holding one note at 660 Hz with a second harmonic at 1320 Hz.
        DLTrackFree(&DLTracks[1]);
        DLTracks[1] = DLTrack{};
        DLTracks[1].flags = kTrackSlotInUse;
        DLTracks[1].timeStep = 0.01;
        DLTracks[1].listCount = 1;
        DLNumTracks = 2;
        ASSERT_EQ(DLAddNotes(1, 0, 1), 1u);
        BodyPtr body = MakeBody(100, {1, 1}, false, 0.01f, 660.0f);
        // Both harmonics have one layer, so the frame number alone is the index. They are equally
        // loud, which makes the second harmonic easy to find in the export.
        for (uint32_t k = 0; k < 2; ++k) {
            for (int32_t t = 0; t < 100; ++t) {
                body->harmonics[k]->amplitude[t] = 8000;
                body->harmonics[k]->frequency[t] = 660.0f * static_cast<float>(k + 1);
            }
        }
        NoteDataRefreshPhases(body.get(), false, nullptr, nullptr, 0, -1, -1);
        DLNoteList& list = DLTracks[1].noteLists[0];
        DLNote& note = list.notes[list.count++];
        DLNoteInit(&note, 1);
        // 100 frames of 0.01 s last one second, so all four ends are set to 1.
        note.sourceEnd = note.end = note.placementEnd = note.sortedEnd = 1.0f;
        note.part.frequency = 660.0f;
        // Pitch is counted in semitones with 440 Hz at 69, so 660 Hz gives 69 + 7.02 = 76.02.
        note.part.pitch = 69.0f + 12.0f * std::log2(660.0f / 440.0f);
        note.part.volume = 1000;
        // Releasing the pointer keeps the body alive after SetUp returns; from here on the note on
        // track 1 holds it.
        note.part.body = body.release();

        // The count is set before the resize, which takes no size of its own.
        FepListCount = 1;
        ASSERT_TRUE(FepListResize());
        ASSERT_TRUE(FepListEntryInit(0));
        FepListEntry& fep = FepListEntries[0];
        fep.cuts = static_cast<FepCutEntry*>(std::calloc(1, sizeof(FepCutEntry)));
        fep.cutCount = 1;
        FepCutEntryInit(&fep.cuts[0], 0);
        fep.cuts[0].track = 1;
        fep.cuts[0].fingerprint = static_cast<int64_t>(kSoundFingerprint);
        PaletteEntry* sound = DLAddPaletteEntry(u"Sound", 0, 0, SoundKeyFromFingerprint(kSoundFingerprint), 0, 1, 7,
                                                kPaletteKeyAfterLast, kPaletteInsertAfter);
        ASSERT_NE(sound, nullptr);
        sound->sourceFepId = fep.fepId;
    }
    void TearDown() override {
        DLTrackFree(&DLTracks[1]);
        DLTracks[1] = DLTrack{};
        DLFreeSoundPalette();
        FepListReset();
        MixerFixture::TearDown();
    }

    // Exports track 0 and answers its samples (mono, 32-bit float).
    std::vector<float> Export() {
        // Each byte becomes one 16-bit unit, which is right only while the path is plain ASCII.
        const std::u16string path(dest.begin(), dest.end());
        // This is an EXPECT because gtest's fatal ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_EQ(FepRenderToWaveFile(path.c_str(), kExportRate, 1, 32, 0, nullptr), 1) << "the export failed";
        const std::vector<uint8_t> bytes = FileBytes(dest);
        // The samples are read from byte 60 on, four bytes each. A file without any gives an empty
        // vector, which the caller's length check catches, and leaving early also keeps the
        // unsigned subtraction below from wrapping.
        if (bytes.size() <= 60) return {};
        std::vector<float> mono((bytes.size() - 60) / 4);
        std::memcpy(mono.data(), bytes.data() + 60, mono.size() * 4);
        return mono;
    }

    std::string dest;
};

}  // namespace

TEST_F(SoundExport, ANoteCarryingASoundPlaysTheSoundsHarmonicsAtItsPitch) {
    SetLength(1.5f);
    const struct {
        const char* what;
        float level;
        bool secondHarmonic;
    } cases[] = {
        {"the sound at full level", 100.0f, true},
        {"the sound at level 0", 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the list drops the note of the case before, whose body has already been
        // deleted, so only the new note is exported.
        DLTracks[0].noteLists[0].count = 0;
        DLNote& note = AddSteadyNote(0.2f, 100, 440.0f, 8000.0f);
        note.part.frequency = 440.0f;
        note.part.pitch = 69.0f;
        DLNoteData* body = note.part.body;
        float values[3] = {c.level, EffectValueUnset, EffectValueUnset};
        ASSERT_GE(EffectListAppend(SoundKeyFromFingerprint(kSoundFingerprint), &body->effects, nullptr,
                                   &body->effectCount, &body->effectCapacity, values, true, -1.0f, -1.0f, -1.0f),
                  0)
            << "the sound could not be put on the note";
        const std::vector<float> mono = Export();
        ASSERT_GT(mono.size(), static_cast<size_t>(kExportRate)) << "the export is too short";
        // The middle of the note, away from its onset.
        const size_t from = static_cast<size_t>(0.5 * kExportRate);
        // The window runs from sample 24000 to 43200. Its 0.4 s hold 176 periods of 440 Hz, 264 of
        // 660 Hz and 352 of 880 Hz, all whole numbers, so a steady tone at one of them adds almost
        // nothing to the others.
        const size_t to = static_cast<size_t>(0.9 * kExportRate);
        const double fundamental = Magnitude(mono, from, to, 440.0);
        const double second = Magnitude(mono, from, to, 880.0);
        const double soundsOwnPitch = Magnitude(mono, from, to, 660.0);
        EXPECT_GT(fundamental, 0.02) << "the note did not sound at its pitch";
        EXPECT_LT(soundsOwnPitch, 0.1 * fundamental) << "the sound kept its own pitch";
        if (c.secondHarmonic) {
            EXPECT_GT(second, 0.3 * fundamental) << "the sound's second harmonic is missing from the export";
        } else {
            EXPECT_LT(second, 0.02 * fundamental) << "a silent sound added harmonics";
        }
        // The contents are destroyed first, then the struct itself, and the pointer is cleared so
        // that the note left in the list does not point at freed memory.
        DLNoteDataDestroy(body);
        delete body;
        note.part.body = nullptr;
    }
}
