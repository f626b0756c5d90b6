// The built-in sound library in a temporary home with a fixture Resources folder: the shipped files,
// the user's copies of them, the rebuild of the palette's sound entries from the category Feps of the
// FepList, the names and glyphs sounds are shown with, the cleaning of a sound's note groups and the
// tests of built-in category names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/feps/fep_cuts.h"
#include "document/track_fixture.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "render/effects/effect_key.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "sounds/sound_display_names.h"
#include "sounds/sound_groups.h"
#include "sounds/sound_library.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "support/shown_messages.h"
#include "support/test_files.h"

namespace {

// Missing parent folders are made first, since a fresh home or resource folder has none of them.
// Binary mode keeps the bytes as given, which matters where copies are compared byte for byte, and
// the stream is closed before the function returns.
void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, with no failure of its own.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One FepCut of a listed category Fep: its name, its fingerprint and the notes of its track.
struct CutRow {
    std::u16string name;
    // 0 stands for a FepCut that has not been saved yet; a rebuild gives it an entry only if
    // cleaning its groups makes it be saved.
    uint64_t fingerprint = 0;
    std::vector<FixtureNote> notes = {};
};

}  // namespace

// Starts each test with an empty palette and FepList, a resource folder holding one small text
// file per named category, and no user copies. Tests then add the listed Feps they need with List
// and ListTheOthers.
class SoundLibrary : public TrackTableFixture {
protected:
    void SetUp() override {
        TrackTableFixture::SetUp();
        DLFreeSoundPalette();
        FepListReset();
        ClearShownMessages();
        resources = FreshTestFolder("sound_library_resources");
        setenv("KORVO_RESOURCES", resources.c_str(), 1);
        for (uint32_t slot = 0; slot < kBuiltInCategorySlots; ++slot) {
            // The table has slots with an empty name, which must be skipped. Writing the name into
            // the text makes the shipped files differ from one another.
            const char16_t* name = kBuiltInCategoryNames[slot];
            if (name[0] != 0) WriteText(ResourceFile(name), "shipped " + WideToUtf8(name));
        }
        // With a null file name the path calls give the folder itself. Both folders are removed so
        // that a copy written by an earlier test cannot be taken for the user's; removing a folder
        // that does not exist is no error.
        char16_t folder[kFolderPathCapacity];
        GetSoundPalettesPath(folder, nullptr);
        std::filesystem::remove_all(WideToUtf8(folder));
        GetLoopsPath(folder, nullptr);
        std::filesystem::remove_all(WideToUtf8(folder));
    }
    // The base fixture goes last, because the list entries reset here still refer to its tracks by
    // number.
    void TearDown() override {
        unsetenv("KORVO_RESOURCES");
        DLFreeSoundPalette();
        FepListReset();
        TrackTableFixture::TearDown();
    }

    // Loop categories wear their brackets reversed, as in "]Hip Hop[". Only the first unit is
    // read, so an empty name is simply not a loop.
    static bool IsLoopName(const char16_t* name) { return name[0] == u']'; }

    // "#Kicks#" gives "/Sound Palettes/#Kicks#.fep" under the resource folder, and "]Hip Hop["
    // gives "/Loops/]Hip Hop[.fep".
    std::string ResourceFile(const char16_t* name) const {
        return resources + (IsLoopName(name) ? "/Loops/" : "/Sound Palettes/") + WideToUtf8(name) + ".fep";
    }

    // Makes the same split between loops and other sounds as ResourceFile, but asks the library's
    // own folder functions for the path.
    static std::string UserCopy(const char16_t* name) {
        const std::u16string file = std::u16string(name) + u".fep";
        char16_t path[kFolderPathCapacity];
        if (IsLoopName(name)) {
            GetLoopsPath(path, file.c_str());
        } else {
            GetSoundPalettesPath(path, file.c_str());
        }
        return WideToUtf8(path);
    }

    // Lists a loaded category Fep named `name` whose document is `path` (the resource when empty).
    int32_t List(const char16_t* name, const std::vector<CutRow>& cuts = {}, std::string path = "") {
        if (path.empty()) path = ResourceFile(name);
        const int32_t own = AddTrack(FixtureTrack{}, false);
        // The index is the count before it is raised. The resize takes no size, so the count has
        // to go up first, and the reference to the entry is taken only afterwards because a resize
        // may move the array.
        const auto index = static_cast<int32_t>(FepListCount);
        ++FepListCount;
        EXPECT_TRUE(FepListResize());
        EXPECT_TRUE(FepListEntryInit(static_cast<uint32_t>(index)));
        FepListEntry& fep = FepListEntries[index];
        WideCopy(fep.name, kFepNameCapacity, name);
        WideCopy(fep.documentPath, kFepPathCapacity, Utf8ToWide(path).c_str());
        fep.track = own;
        fep.fepperState = 100;
        // One element more than needed, so that a Fep without cuts still asks for a block of
        // nonzero size. The zeroed memory is filled in cut by cut below.
        fep.cuts = static_cast<FepCutEntry*>(std::calloc(cuts.size() + 1, sizeof(FepCutEntry)));
        for (const CutRow& row : cuts) {
            FixtureTrack table;
            table.notes = row.notes;
            const int32_t t = AddTrack(table, false);
            // Ties the FepCut's track to the Fep's own track, which is why that one is added
            // first.
            DLTracks[t].audioTrack = static_cast<uint16_t>(own);
            FepCutEntry& cut = fep.cuts[fep.cutCount++];
            FepCutEntryInit(&cut, index);
            WideCopy(cut.name, kFepCutNameCapacity, row.name.c_str());
            // The name goes to both the FepCut and its track, so the two agree as they are set up
            // here.
            WideCopy(DLTracks[t].name, kTrackNameUnits, row.name.c_str());
            cut.track = t;
            cut.fingerprint = static_cast<int64_t>(row.fingerprint);
        }
        return index;
    }

    // Every category but the named ones is listed without FepCuts.
    void ListTheOthers(const std::vector<std::u16string>& named) {
        // Names are compared exactly here, case and punctuation included. A Fep listed by hand
        // under an old spelling therefore does not keep the current name from being listed too.
        for (uint32_t slot = 0; slot < kBuiltInCategorySlots; ++slot) {
            const char16_t* name = kBuiltInCategoryNames[slot];
            if (name[0] == 0 || std::find(named.begin(), named.end(), name) != named.end()) continue;
            List(name);
        }
    }

    std::string resources;
};

TEST_F(SoundLibrary, AMissingShippedFileIsReported) {
    // SetUp has already emptied the user folders, so no copy is left that could stand in for the
    // removed file.
    std::filesystem::remove(ResourceFile(u"#Toms#"));
    EXPECT_FALSE(DLLoadPaletteFep(u"#Toms#", false)) << "a missing shipped category was taken as listed";
    EXPECT_EQ(LastShownMessage(), std::u16string(kMissingInstallationFileText));
    EXPECT_EQ(FepListCount, 0u) << "a missing shipped category was listed";
}

TEST_F(SoundLibrary, AUserCopyGoesOnlyWhenItHoldsTheShippedBytes) {
    const std::string shipped = ReadText(ResourceFile(u"#Kicks#"));
    std::string edited = shipped;
    // Keeping the length means that comparing sizes alone would pass this copy as identical; only
    // the bytes tell them apart.
    edited.back() = 'X';  // the same length, other bytes: the user's edits
    const struct {
        const char* what;
        const char16_t* name;
        std::string copy;
        bool kept;
    } cases[] = {
        {"an identical copy", u"#Kicks#", shipped, false},
        {"an edited copy of the same length", u"#Snares#", edited, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The shipped file is rewritten with the Kicks text for both categories, so that the
        // #Snares# copy differs from its shipped file in the last byte only.
        WriteText(ResourceFile(c.name), shipped);
        WriteText(UserCopy(c.name), c.copy);
        const int32_t index = List(c.name, {}, UserCopy(c.name));
        ASSERT_TRUE(DLLoadPaletteFep(c.name, false));
        EXPECT_EQ(std::filesystem::exists(UserCopy(c.name)), c.kept) << "the user copy's fate";
        const std::string listed = WideToUtf8(FepListEntries[index].documentPath);
        // When the copy is deleted, the entry that was opened from it must be pointed at the
        // shipped file, or it would name a file that is gone.
        EXPECT_EQ(listed, c.kept ? UserCopy(c.name) : ResourceFile(c.name)) << "the listed entry's file";
    }
}

TEST_F(SoundLibrary, TheRebuildMakesOneNamedSortedEntryPerSound) {
    FixtureNote note;
    note.end = 0.2f;
    note.frames = 20;
    // The cuts stand out of display order, so the sort has work to do. "Not Yet Saved" has
    // fingerprint 0 and no note group to clean, so it stays unsaved and must get no entry.
    const int32_t kicks = List(u"#Kicks#", {{u"TubeKick_05_801", 11}, {u"36_909Kick_820", 12},
                                            {u"Fm_TubeSubKick_02_801 3", 13}, {u"Not Yet Saved", 0, {note}}});
    const int32_t hats = List(u"#Hi Hats & Cymbals#", {{u"42_909CHiHat_820", 21}});
    List(u"#Primary#", {{u"Primary Sound", 31}});
    const int32_t hipHop = List(u"]Hip Hop[", {{u"74_RockWitMeBeat_03_595", 41}});
    ListTheOthers({u"#Kicks#", u"]Hip Hop["});
    // No listed FepCut has fingerprint 99, so the rebuild has to drop this entry. The effect entry
    // added next has a plain type as its key and must survive.
    ASSERT_NE(DLAddPaletteEntry(u"Stale Sound", 0, 0, SoundKeyFromFingerprint(99), 0, 1, 7, kPaletteKeyAfterLast,
                                kPaletteInsertAfter),
              nullptr);
    ASSERT_NE(DLAddPaletteEntry(u"Echo", 0, 0, 12, 0, 0, 0, kPaletteKeyAfterLast, kPaletteInsertAfter), nullptr);

    ASSERT_TRUE(DLBuildSoundPalette());
    EXPECT_EQ(WideToUtf8(FepListEntries[hats].name), "#Hi-Hats & Cymbals#") << "the old category name stayed";
    // Four Feps are listed by hand and ListTheOthers adds the 18 remaining names of the table: 22,
    // which the rebuild must leave unchanged.
    EXPECT_EQ(FepListCount, 20u + 2u) << "a listed category was listed again";

    struct Expected {
        std::string name;
        uint64_t fingerprint;
        int32_t fep;
        uint32_t category;
    };
    // Names are sorted within their category Fep, not across the palette: "Hi-Hat 909 - Closed"
    // comes after the kicks. The sort uses the shown name, so fingerprint 13, listed third, comes
    // first as "Kick 1".
    const std::vector<Expected> expected = {
        {"Kick 1", 13, kicks, 7},
        {"Kick 3", 11, kicks, 7},
        {"Kick 909 1", 12, kicks, 7},
        {"Hi-Hat 909 - Closed", 21, hats, 7},
        {"Hip Hop 1 - 74 BPM", 41, hipHop, 8},
    };
    std::vector<const PaletteEntry*> sounds;
    for (uint32_t i = 0; i < PaletteCount; ++i) {
        if (EffectKeyType(PaletteTable[i].key) == kEffectTypeSound) sounds.push_back(&PaletteTable[i]);
    }
    EXPECT_NE(PaletteFindByType(12), nullptr) << "an effect entry went with the old sounds";
    // Must stop the test on a mismatch, because the loop below indexes sounds by the positions in
    // expected.
    ASSERT_EQ(sounds.size(), expected.size()) << "the stale sound stayed, or the Primary one or an unsaved cut came in";
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(WideToUtf8(sounds[i]->name), expected[i].name) << "name or order";
        EXPECT_EQ(sounds[i]->key, SoundKeyFromFingerprint(expected[i].fingerprint));
        // An entry refers to the category Fep, not to the FepCut it was made from; SoundIsBuiltIn
        // depends on this link.
        EXPECT_EQ(sounds[i]->sourceFepId, FepListEntries[expected[i].fep].fepId);
        EXPECT_EQ(sounds[i]->category, expected[i].category);
        EXPECT_EQ((sounds[i]->flags & kPaletteLoop) != 0, expected[i].category == 8) << "the loop flag";
        EXPECT_EQ(sounds[i]->iconGlyph, DLInstrumentIconGlyph(sounds[i]->name));
    }
}

TEST_F(SoundLibrary, ACutWhoseGroupsNeededCleaningIsSavedAndGetsItsEntry) {
    FixtureNote drum;
    drum.end = 0.2f;
    drum.frames = 20;
    drum.percussion = true;
    FixtureNote tone = drum;
    tone.percussion = false;
    const int32_t snares = List(u"#Snares#", {{u"Fresh Snare", 0, {drum, tone}}});
    const int32_t cutTrack = FepListEntries[snares].cuts[0].track;
    // The group lists the percussion note 0 before the pitched note 1. Cleaning has to swap them,
    // and that change is what gets the unsaved FepCut saved during the rebuild.
    AppendGroupNode(cutTrack, 1, 0, {0, 1});
    ListTheOthers({u"#Snares#"});

    ASSERT_TRUE(DLBuildSoundPalette());
    const FepCutEntry& cut = FepListEntries[snares].cuts[0];
    ASSERT_NE(cut.fingerprint, 0) << "the cleaned FepCut was not saved";
    EXPECT_EQ(DLTracks[cutTrack].groupHead->members[0], 1u) << "the pitched note was not put first";
    EXPECT_TRUE(std::filesystem::exists(ResourceFile(u"#Snares#")));
    // The fingerprint is stored signed but keys are made from the unsigned value, hence the cast.
    // The key can only be formed now, since the saving has just set the fingerprint.
    const PaletteEntry* entry = PaletteEntryFind(SoundKeyFromFingerprint(static_cast<uint64_t>(cut.fingerprint)));
    ASSERT_NE(entry, nullptr) << "the saved FepCut got no entry";
    EXPECT_EQ(WideToUtf8(entry->name), "Fresh Snare");
}

TEST(SoundNames, DisplayNamesAndGlyphs) {
    char16_t shown[kPaletteNameCapacity];
    DLSampleDisplayName(shown, u"#kicks#", u"36_909KICK_820");
    EXPECT_EQ(WideToUtf8(shown), "Kick 909 1") << "the table is matched without regard to case";
    // The lookup needs both category and name to match: this name has a row under #Kicks#, so
    // under #Snares# it comes back unchanged.
    DLSampleDisplayName(shown, u"#Snares#", u"36_909Kick_820");
    EXPECT_EQ(WideToUtf8(shown), "36_909Kick_820") << "a row of another category renamed a sound";
    DLSampleDisplayName(shown, u"#Toms#", u"50_Tube808HiConga_801");
    EXPECT_EQ(WideToUtf8(shown), "Conga 808 - Hi ") << "the table's text is taken as it stands";

    // Several names share a word yet need different glyphs: "Double Bass", "Bass Guitar - C2",
    // "Acoustic Guitar" and "Guitars" give four. A null name is allowed and gives the same glyph
    // as "Whoosh".
    const struct {
        const char16_t* name;
        uint16_t glyph;
    } glyphs[] = {
        {u"Double Bass", 0xF8ED},   {u"Bass Guitar - C2", 0xF8BE}, {u"Acoustic Guitar", 0xF7A6},
        {u"Guitars", 0xF8BF},       {u"Hi-Hat 808", 0xF8E2},       {u"Whoosh", 0xF8D5},
        {u"Kick 909 1", 0xF569},    {u"Oboe", 0xF8AD},             {u"Voice Alien 1", 0xF8EB},
        {u"Piano Grand", 0xF8D4},   {nullptr, 0xF8D5},
    };
    for (const auto& g : glyphs) {
        SCOPED_TRACE(g.name != nullptr ? WideToUtf8(g.name) : "null");
        EXPECT_EQ(DLInstrumentIconGlyph(g.name), g.glyph);
    }
}

TEST_F(SoundLibrary, SoundGroupsAreCleaned) {
    FixtureNote pitched;
    pitched.end = 0.2f;
    FixtureNote percussion = pitched;
    percussion.percussion = true;
    const struct {
        const char* what;
        std::vector<bool> pitchedNotes;
        std::vector<uint32_t> strengths;
        // A member with the top bit set, such as 0x80000005, is a nested group and not a note. In
        // the first case it is dropped, pitched note 1 leads although its strength is only 5, then
        // come note 2 with 30 and note 0 with 10: {1, 2, 0}.
        std::vector<uint32_t> members;
        std::vector<uint32_t> after;
        // Whether the cleaning must report a change. In the third case the pitched note already
        // leads, so the stronger percussion note behind it (9 against 1) does not move it.
        bool changed;
    } cases[] = {
        {"nested groups dropped, the pitched note first, the rest by strength", {false, true, false},
         {10, 5, 30}, {0, 0x80000005u, 1, 2}, {1, 2, 0}, true},
        {"all percussion: ordered from the first member", {false, false, false}, {10, 50, 30}, {0, 1, 2},
         {1, 2, 0}, true},
        {"already clean", {true, false}, {1, 9}, {0, 1}, {0, 1}, false},
        {"one member", {false}, {1}, {0}, {0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the Fep of the previous case, so that a single #Toms# is listed at a time.
        FepListReset();
        std::vector<FixtureNote> notes;
        for (bool p : c.pitchedNotes) notes.push_back(p ? pitched : percussion);
        const int32_t fep = List(u"#Toms#", {{u"Group", 0, notes}});
        const int32_t t = FepListEntries[fep].cuts[0].track;
        // The strength is the volume of the note's part, set once List has made the track, because
        // the fixture notes above carry none.
        for (uint32_t n = 0; n < c.strengths.size(); ++n) NoteAt(t, n).part.volume = c.strengths[n];
        NoteGroupNode* group = AppendGroupNode(t, 1, 0, c.members);
        EXPECT_EQ(DLNormaliseSoundGroups(fep, 0), c.changed);
        // The group is cleaned in place, so the same node is read again; its member count shrinks
        // with a dropped member, from 4 to 3 in the first case.
        EXPECT_EQ(std::vector<uint32_t>(group->members, group->members + group->memberCount), c.after);
    }
    EXPECT_FALSE(DLNormaliseSoundGroups(99, 0)) << "a missing Fep reported a change";
}

TEST_F(SoundLibrary, BuiltInCategoriesAreKnownByName) {
    for (const char16_t* name : {u"#Classic#", u"#hi-hats & cymbals#", u"]World Music["}) {
        EXPECT_TRUE(IsBuiltInCategoryName(name)) << WideToUtf8(name);
    }
    // The brackets belong to the name, so "Classic" does not match "#Classic#", and the table's
    // empty slots must not make an empty name count as built in.
    for (const char16_t* name : {u"", u"#Primary#", u"#My Sounds#", u"Classic"}) {
        EXPECT_FALSE(IsBuiltInCategoryName(name)) << WideToUtf8(name);
    }
    const int32_t builtIn = List(u"#Claps#", {{u"39_909Clap_820", 5}});
    const int32_t own = List(u"#My Claps#", {{u"Clap", 6}});
    EXPECT_TRUE(FepIsBuiltInCategory(FepListEntries[builtIn].fepId));
    EXPECT_FALSE(FepIsBuiltInCategory(FepListEntries[builtIn].cuts[0].fepId)) << "a FepCut counted as a category";
    EXPECT_FALSE(FepIsBuiltInCategory(FepListEntries[own].fepId));
    PaletteEntry* sound = DLAddPaletteEntry(u"Clap 909", 0, 0, SoundKeyFromFingerprint(5), 0, 1, 7,
                                            kPaletteKeyAfterLast, kPaletteInsertAfter);
    ASSERT_NE(sound, nullptr);
    // Set by hand because no rebuild runs here. SoundIsBuiltIn gets from the key to the palette
    // entry, and from there to the category through this id.
    sound->sourceFepId = FepListEntries[builtIn].fepId;
    EXPECT_TRUE(SoundIsBuiltIn(SoundKeyFromFingerprint(5)));
    // Fingerprint 6 belongs to the cut in #My Claps#, but no palette entry was added for it, so
    // there is no source Fep to ask.
    EXPECT_FALSE(SoundIsBuiltIn(SoundKeyFromFingerprint(6))) << "a key without entry counted as built in";
}
