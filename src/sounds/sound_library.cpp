// The built-in sound library (see sound_library.h).
#include "sounds/sound_library.h"

#include <string>

#include "document/feps/fep_cuts.h"
#include "document/feps/fep_name_kinds.h"
#include "platform/app_location.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/mutex.h"
#include "platform/system_string.h"
#include "platform/wide_string.h"
#include "render/effects/effect_key.h"
#include "document/effects/palette_entry.h"
#include "document/effects/palette_table.h"
#include "sounds/sound_display_names.h"
#include "sounds/sound_groups.h"
#include "sounds/sounds_panel.h"
#include "document/tracks/track_content_hash.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "storage/fep_list_locks.h"
#include "storage/fep_list_lookup.h"
#include "storage/project_save.h"

// The order matters: DLBuildSoundPalette tells one-shots from loops by the slot index alone. The
// names also serve as file names, so a changed spelling needs a resource file of the same name.
const char16_t* const kBuiltInCategoryNames[kBuiltInCategorySlots] = {
    u"#Classic#",
    u"#Guitars#",
    u"#Instrument One Shots#",
    u"#Virtual Instruments#",
    u"#Classic Drum Kit#",
    u"#Claps#",
    u"#Hi-hats & Cymbals#",
    u"#Kicks#",
    u"#Percussion One Shots#",
    u"#Snares#",
    u"#Toms#",
    u"#SFX One Shots#",
    u"",
    u"]Downtempo & Ambient[",
    u"]Drum & Bass[",
    u"]Hip Hop[",
    u"]House & Techno[",
    u"]Reggae Dub[",
    u"]Rock & Pop[",
    u"]Soul Jazz Funk Disco[",
    u"]World Music[",
};

const char16_t* const kMissingInstallationFileText =
    u"An important Korvo file is missing from the installation.\n\nPlease run the Korvo installer and try again.";

namespace {

// Index of the first loop name in the table.
constexpr uint32_t kFirstLoopSlot = kBuiltInOneShotCategories + 1;

// Set while DLBuildSoundPalette runs: listing a category Fep asks for a rebuild of its own.
bool RebuildRunning = false;

// Builds the path of the shipped file: "#Kicks#" as a one-shot gives "/Sound Palettes/#Kicks#.fep"
// below the resources folder.
std::u16string ResourcePath(const char16_t* name, bool isLoop) {
    std::u16string path = Utf8ToWide(ResourcesFolderUtf8());
    path += isLoop ? u"/Loops/" : u"/Sound Palettes/";
    path += name;
    path += u".fep";
    return path;
}

// The buffer starts as an empty string, so the result is defined even if the folder call writes
// nothing.
std::u16string UserCopyPath(const char16_t* name, bool isLoop) {
    const std::u16string file = std::u16string(name) + u".fep";
    char16_t path[kFolderPathCapacity];
    path[0] = 0;
    if (isLoop) {
        GetLoopsPath(path, file.c_str());
    } else {
        GetSoundPalettesPath(path, file.c_str());
    }
    return path;
}

// These two names make DLLoadPaletteFep load the Fep on every call, even when it was listed
// before.
bool IsClassicName(const char16_t* name) {
    return _wcsicoll(name, u"#Classic#") == 0 || _wcsicoll(name, u"#Classic Drum Kit#") == 0;
}

// Appends the sound entries of the category Fep at index; false when an entry could not be added.
bool AddCategorySounds(int32_t index, bool loops) {
    // Remembers where this Fep's entries begin, so that the sort at the end leaves the entries of
    // earlier Feps where they are.
    const uint32_t before = PaletteCount;
    bool changed = false;
    // The entry is indexed afresh at each use instead of being held by reference, because cleaning
    // a cut can load its Fep, and a load may move the FepList.
    for (int32_t c = 0; c < FepListEntries[index].cutCount; ++c) {
        // The fingerprint is tested first, so cuts that already have one are neither loaded nor
        // cleaned.
        if (FepListEntries[index].cuts[c].fingerprint == 0 && DLNormaliseSoundGroupsLoaded(index, c)) changed = true;
    }
    if (changed) {
        const FepListEntry& fep = FepListEntries[index];
        // One save after the loop covers all the cuts of the Fep, however many groups changed. It
        // has to come before the entries are made, since their keys are built from the
        // fingerprints it stores.
        DLSaveProject(fep.documentPath, index, true, false, false, fep.track, false, 0);
    }
    // Taken anew after the save, so that the loop reads the fingerprints as they stand now.
    const FepListEntry& fep = FepListEntries[index];
    for (int32_t c = 0; c < fep.cutCount; ++c) {
        const FepCutEntry& cut = fep.cuts[c];
        // Without a fingerprint there is nothing to build the sound key from, so the cut gets no
        // entry.
        if (cut.fingerprint == 0) continue;
        char16_t shown[kPaletteNameCapacity];
        DLSampleDisplayName(shown, fep.name, cut.name);
        const EffectKey key = SoundKeyFromFingerprint(static_cast<uint64_t>(cut.fingerprint));
        PaletteEntry* entry =
            DLAddPaletteEntry(shown, 0, DLInstrumentIconGlyph(shown), key, 0, 1,
                              loops ? kPaletteCategoryLoops : kPaletteCategorySounds, kPaletteKeyAfterLast,
                              kPaletteInsertAfter);
        if (entry == nullptr) return false;
        // This id is the entry's way back to its Fep: SoundIsBuiltIn and the track lookup in
        // sound_lookup.cpp both start from it.
        entry->sourceFepId = fep.fepId;
        if (loops) entry->flags |= kPaletteLoop;
    }
    // Sorts only the range added by this call, so Feps stay in list order and names are ordered
    // within each of them.
    PaletteSortByName(before, PaletteCount);
    return true;
}

}  // namespace

bool DLLoadPaletteFep(const char16_t* name, bool isLoop) {
    if (name == nullptr || name[0] == 0) return false;
    // Looked up before the files are touched, because the result decides whether an entry must be
    // pointed at the shipped file or a new one added. A negative value means the name is not
    // listed.
    int32_t listed = FepListFindByName(name);
    const std::u16string resource = ResourcePath(name, isLoop);
    // The shipped file is required even when the category is already listed, since the comparison
    // with the user's copy needs it too.
    if (FileExists(resource.c_str()) == 0) {
        ShowMessage(0, kMissingInstallationFileText, 0);
        return false;
    }
    const std::u16string copy = UserCopyPath(name, isLoop);
    bool repointed = false;
    // A user copy goes only when it holds exactly the shipped bytes: an edited copy of the same length
    // is the user's work.
    if (FileExists(copy.c_str()) != 0 && CompareFiles(copy.c_str(), resource.c_str()) == 1) {
        // The copy is deleted whether or not the category is listed. An unlisted one is added from
        // the shipped file further down.
        DeleteFileChecked(copy.c_str());
        if (listed >= 0) {
            // The path is overwritten in place inside the shared list, so the lock is held for the
            // length of the copy. The guard releases it at the end of this block.
            MutexGuard guard(&FepListMutex);
            WideCopy(FepListEntries[listed].documentPath, kFepPathCapacity, resource.c_str());
            repointed = true;
        }
    }
    bool added = false;
    if (!repointed && listed < 0) {
        listed = FepListAddFep(resource.c_str(), 0, false, 1, false, false);
        // Still true: false is kept for a missing shipped file, and listed must not be used as an
        // index from here on.
        if (listed < 0) return true;
        added = true;
    }
    // A newly listed category learns its FepCuts (and their fingerprints) only by being loaded once; the
    // FepList keeps them from then on, loaded or not.
    if (IsClassicName(name) || (added && FepListEntries[listed].cutCount == 0)) {
        // Called only for its loading; the track index it gives is not used.
        int32_t track = 0x7fffffff;
        FepIdToTrack(FepListEntries[listed].fepId, &track, 0);
    }
    return true;
}

bool DLBuildSoundPalette() {
    // Listing a category below can call this function again. Without the flag, the nested call
    // would remove and add entries while the outer one is walking the same tables.
    if (RebuildRunning) return true;
    RebuildRunning = true;
    for (uint32_t slot = 0; slot < kBuiltInCategorySlots; ++slot) {
        // The result is ignored on purpose of the loop: a missing file shows its message and the
        // next name is still tried. Slots from kFirstLoopSlot (12 + 1 = 13) on are loops.
        if (kBuiltInCategoryNames[slot][0] != 0) DLLoadPaletteFep(kBuiltInCategoryNames[slot], slot >= kFirstLoopSlot);
    }
    // The old sound entries go before new ones are added, otherwise each rebuild would list every
    // sound again. PaletteCount is read on each turn because removals shrink it, and the index is
    // passed by address so that the call can adjust it.
    for (int32_t i = 0; i < static_cast<int32_t>(PaletteCount); ++i) {
        if (EffectKeyType(PaletteTable[i].key) == kEffectTypeSound) PaletteEntryRemoveAt(&i, true);
    }
    // Two walks over the whole list, so that one-shot entries are all added before the first loop
    // entry.
    for (int pass = 0; pass < 2; ++pass) {
        const bool loops = pass == 1;
        for (int32_t i = 0; i < static_cast<int32_t>(FepListCount); ++i) {
            FepListEntry& fep = FepListEntries[i];
            if (_wcsicoll(fep.name, u"#Primary#") == 0 || _wcsicoll(fep.name, u"#Primary Drum Kit#") == 0) continue;
            // Without the hyphen the name would not match the table in IsBuiltInCategoryName; the
            // new spelling does, since case is ignored there.
            if (_wcsicoll(fep.name, u"#Hi Hats & Cymbals#") == 0) {
                WideCopy(fep.name, kFepNameCapacity, u"#Hi-Hats & Cymbals#");
            }
            const bool isCategory = loops ? FepListEntryIsPalette(i) : FepListIsBuiltInPalette(i, nullptr, false);
            if (!isCategory) continue;
            if (!AddCategorySounds(i, loops)) {
                // The flag must be cleared on this way out too, or every later rebuild would
                // return at once without doing anything.
                RebuildRunning = false;
                return false;
            }
        }
    }
    DLInvalidateSoundsPanel();
    RebuildRunning = false;
    return true;
}

bool IsBuiltInCategoryName(const char16_t* name) {
    if (name == nullptr || name[0] == 0) return false;
    // A linear search ignoring case, so "#KICKS#" matches "#Kicks#".
    for (const char16_t* builtIn : kBuiltInCategoryNames) {
        if (builtIn[0] != 0 && _wcsicoll(name, builtIn) == 0) return true;
    }
    return false;
}

bool FepIsBuiltInCategory(uint32_t fepId) {
    int32_t index = -1;
    int32_t cut = -1;
    FepListFindById(fepId, &index, &cut);
    // A cut index of 0 or more means that the id belongs to a FepCut inside the Fep, which does
    // not count as a category.
    if (index < 0 || static_cast<uint32_t>(index) >= FepListCount || cut >= 0) return false;
    return IsBuiltInCategoryName(FepListEntries[index].name);
}

// Judges by the Fep the entry was made from, not by the sound's own name.
bool SoundIsBuiltIn(EffectKey key) {
    const PaletteEntry* entry = PaletteEntryFind(key);
    return entry != nullptr && FepIsBuiltInCategory(entry->sourceFepId);
}
