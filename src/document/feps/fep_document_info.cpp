// A document's summary in its FepList entry (see fep_document_info.h). Main thread.
#include "document/feps/fep_document_info.h"

#include <cstring>

#include "document/document_changes.h"
#include "document/feps/fep_cut_hooks.h"
#include "document/feps/fep_display_texts.h"
#include "document/feps/fep_list_paths.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_name_kinds.h"
#include "document/feps/fep_naming.h"
#include "document/panel_refresh.h"
#include "document/tracks/track_table.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

namespace {

// The answer buffer of FepDisplayName.
char16_t displayName[kFepNameCapacity];

// The longest FepList name the prompts accept.
constexpr size_t kLongestFepListName = 63;
// The 63 in this text is typed out by hand, so it has to change together with kLongestFepListName.
constexpr char16_t kFepListNameMessage[] = u"Please enter a name between 1 and 63 characters long";

// Whether the text holds a '/' or a character below 32: a FepList name goes into a path and may not
// leave its folder.
bool LeavesItsFolder(const char16_t* text) {
    for (const char16_t* c = text; *c != 0; ++c) {
        if (*c == u'/' || *c < 32) return true;
    }
    return false;
}

// Asks for a FepList name (starting from text) until one fits; false on Cancel.
bool PromptForFepListName(char16_t* text, uint32_t capacity) {
    for (;;) {
        // text is both the starting value and the answer, so after a refusal the prompt comes back
        // with what the user just typed, ready to be corrected.
        if (!FepCutServicePromptForText(u"Name FepList:", text, capacity)) return false;
        const size_t length = WideLength(text);
        if (length >= 1 && length <= kLongestFepListName && !LeavesItsFolder(text)) return true;
        ShowMessage(0, kFepListNameMessage, 0);
    }
}

// Splits a path into its folder (with the last '/') and its file name without extension.
void SplitListPath(const char16_t* path, char16_t* folder, char16_t* name) {
    // For "/lists/My.set.feplist" the folder becomes "/lists/" and the name "My.set", as only the
    // last extension is cut.
    WideCopy(folder, kFepPathCapacity, path);
    const char16_t* base = path;
    for (const char16_t* c = path; *c != 0; ++c) {
        if (*c == u'/') base = c + 1;
    }
    // The offset is counted in path but applied to its copy, so path must fit in kFepPathCapacity
    // units. Without any '/' base is still path, the offset is 0 and the folder becomes empty.
    folder[base - path] = 0;
    WideCopy(name, kFepNameCapacity, base);
    char16_t* dot = nullptr;
    for (char16_t* c = name; *c != 0; ++c) {
        if (*c == u'.') dot = c;
    }
    // A dot in first place is kept, because cutting there would leave an empty name: ".feplist"
    // stays whole.
    if (dot != nullptr && dot != name) *dot = 0;
}

// Stores a 32-bit key set as the two 16-bit fields an entry keeps, low half first.
void StoreKeySet(uint16_t key[2], uint32_t keys) {
    // In the layout KeySetText reads, the low half holds the major keys and the high half the
    // minor ones. With bits 6 and 23 set, 0x00800040 is stored as key[0] = 0x0040 and key[1] =
    // 0x0080.
    key[0] = static_cast<uint16_t>(keys & 0xFFFFu);
    key[1] = static_cast<uint16_t>(keys >> 16);
}

// The longest Fep name the rename prompt accepts, leaving room for a palette's two '#'.
constexpr size_t kLongestFepName = 125;

}  // namespace

void FepStoreDocumentInfo(int32_t fep, int32_t cutIndex, uint32_t keysStart, uint32_t keysEnd, const char16_t* name,
                          uint32_t tags, const char16_t* videoName, int64_t extra, float duration, float tempo1,
                          float tempo2) {
    FepListEntry* record = FepListEntryAt(fep);
    if (record == nullptr) return;
    if (name == nullptr) name = u"";
    if (videoName == nullptr) videoName = u"";
    // The two targets use different arguments: the Fep itself ignores tags and extra, while a
    // FepCut ignores keysEnd, videoName and tempo2.
    if (cutIndex < 0) {
        record->duration = duration;
        StoreKeySet(record->startKey, keysStart);
        StoreKeySet(record->endKey, keysEnd);
        // Storing the header again therefore never replaces a name the entry already has, whereas
        // a FepCut's name below is overwritten by any non-empty one.
        if (record->name[0] == 0) WideCopy(record->name, kFepNameCapacity, name);
        if (tempo1 != 0.0f) record->tempo = tempo1;
        if (tempo2 != 0.0f) record->tempoCopy = tempo2;
        if (record->sourceCopyName[0] == 0) WideCopy(record->sourceCopyName, kFepPathCapacity, videoName);
        RequestPanelRefresh();
        return;
    }
    // cutIndex cannot be negative here, so the upper bound is enough. The null test covers an
    // entry that has a count but no cut array.
    if (cutIndex >= record->cutCount || record->cuts == nullptr) return;
    FepCutEntry& cutRecord = record->cuts[cutIndex];
    cutRecord.duration = duration;
    StoreKeySet(cutRecord.startKey, keysStart);
    if (name[0] != 0) WideCopy(cutRecord.name, kFepCutNameCapacity, name);
    cutRecord.tags = tags;
    cutRecord.fingerprint = extra;
    if (tempo1 != 0.0f) cutRecord.tempo = tempo1;
    RequestPanelRefresh();
}

const char16_t* FepDisplayName(int32_t fep) {
    // Emptied first, so that a bad index answers "" and not the text left by the previous call.
    displayName[0] = 0;
    const FepListEntry* entry = FepListEntryAt(fep);
    if (entry == nullptr) return displayName;
    const size_t length = WideLength(entry->name);
    // The length test keeps a lone "#" from matching as both first and last character; length - 2
    // would then wrap round to a huge size_t.
    if (length >= 2 && entry->name[0] == u'#' && entry->name[length - 1] == u'#') {
        // "#Strings#" has length 9, so 7 characters are copied from index 1 and the terminator
        // goes to index 7. "##" copies nothing and gives "".
        std::memcpy(displayName, entry->name + 1, sizeof(char16_t) * (length - 2));
        displayName[length - 2] = 0;
        return displayName;
    }
    WideCopy(displayName, kFepNameCapacity, entry->name);
    return displayName;
}

int32_t FepRenameCurrentFromPath(const char16_t* path) {
    DLTrack* track = DLTrackRecord(-1);
    // Zeroed throughout because the whole array is copied into the track below: this supplies the
    // terminator and clears the remainder of an older, longer name.
    char16_t name[kTrackNameUnits] = {};
    size_t length = 0;
    // One unit stays reserved for the terminator. Left-out characters do not count towards the
    // limit, so "50% mix" becomes "50 mix" and uses 6 units. A null path gives an empty name.
    for (const char16_t* c = path; c != nullptr && *c != 0 && length + 1 < kTrackNameUnits; ++c) {
        if (*c == u'%' || *c == u'\\') continue;
        name[length++] = *c;
    }
    if (track != nullptr) std::memcpy(track->name, name, sizeof(name));
    FepListEntry* entry = FepListEntryAt(-1);
    if (entry == nullptr) return -1;
    WideCopy(entry->name, kFepNameCapacity, name);
    return entry->track;
}

bool FepRenameInteractive(int32_t fep) {
    // Turns -1 into a real position, since FepListEntries is indexed directly from here on.
    const int32_t index = FepListResolveIndex(fep);
    if (index < 0) return false;
    const char16_t* oldPath = FepFilePathById(FepListEntries[index].fepId);
    if (oldPath == nullptr) return false;
    char16_t folder[kFepPathCapacity];
    WideCopy(folder, kFepPathCapacity, oldPath);
    char16_t* slash = nullptr;
    for (char16_t* c = folder; *c != 0; ++c) {
        if (*c == u'/') slash = c;
    }
    if (slash != nullptr) {
        // The '/' itself is kept, so the folder and the new file name can be joined below without
        // adding a separator.
        slash[1] = 0;
    } else {
        folder[0] = 0;
    }
    const bool palette = FepListEntryIsPalette(index);
    char16_t text[kFepNameCapacity];
    // Starts from the name without its '#' pair, because a palette's name is wrapped again after
    // the prompt; starting from the stored name would offer characters the check below refuses.
    WideCopy(text, kFepNameCapacity, FepDisplayName(index));
    for (;;) {
        if (!FepCutServicePromptForText(palette ? u"Name Palette:" : u"Name Fep:", text, kFepNameCapacity)) {
            return false;
        }
        const size_t length = WideLength(text);
        // 125 characters plus the two '#' of a palette make 127, which with the terminator still
        // fits an entry's name.
        if (length >= 1 && length <= kLongestFepName && !NameHasInvalidChars(text)) break;
        ShowMessage(0,
                    u"Please enter a name between 1 and 125 characters long which does not include the following "
                    u"characters: <>:/\\|?*#[]",
                    0);
    }
    char16_t name[kFepNameCapacity];
    if (palette) {
        fb_swprintf(name, kFepNameCapacity, u"#%s#", text);
    } else {
        WideCopy(name, kFepNameCapacity, text);
    }
    char16_t wanted[kFepPathCapacity];
    fb_swprintf(wanted, kFepPathCapacity, u"%s%s.fep", folder, name);
    char16_t newPath[kFepPathCapacity];
    WideCopy(newPath, kFepPathCapacity, MakeUniqueFepFileName(wanted));
    char16_t from[kFepPathCapacity];
    WideCopy(from, kFepPathCapacity, oldPath);
    // A non-null answer means failure. The file is renamed before any field is touched, so an
    // early return leaves the entry still matching its file.
    if (RenameFile(from, newPath) != nullptr) return false;
    FepListEntry& entry = FepListEntries[index];
    // newPath may hold a different file name from the typed one in order to be unique, while
    // entry.name keeps the typed name, so the path has to be stored separately.
    WideCopy(entry.documentPath, kFepPathCapacity, newPath);
    WideCopy(entry.name, kFepNameCapacity, name);
    if (entry.sourceCopyName[0] != 0) AnnounceDocumentChange({DocumentChange::FepVideoRenamed, -1, index});
    // An entry without a loaded document has track -1 and therefore no track name to update.
    if (entry.track >= 0 && static_cast<uint32_t>(entry.track) < DLNumTracks) {
        WideCopy(DLTracks[entry.track].name, kTrackNameUnits, name);
    }
    // Saved only after both path and name are in the entry, so the saved list gets the new values.
    FepCutServiceSaveFepList();
    if (palette) AnnounceDocumentChange({DocumentChange::PaletteDocumentsChanged});
    return true;
}

void FepListClear() {
    // Has to come before the loop, while there are still entries to save. The announcement below
    // also goes out with the list still filled.
    FepCutServiceSaveFepList();
    AnnounceDocumentChange({DocumentChange::FepListClearing});
    while (FepListCount > 0) {
        const uint32_t before = FepListCount;
        FepCutServiceRemoveFep(0, false);
        if (FepListCount >= before) break;  // nothing removes entries: stop rather than spin
    }
}

bool FepListCreateNamed(char16_t* path) {
    if (path == nullptr) {
        char16_t folder[kFepPathCapacity];
        char16_t text[kFepNameCapacity];
        // Only the suggested name is used from this split; the folder is dropped, as
        // GetFepListsPath supplies it further down.
        SplitListPath(MakeUniqueFepListFileName(nullptr), folder, text);
        if (!PromptForFepListName(text, kFepNameCapacity)) return false;
        // Cleared only after the prompt, so Cancel leaves the current list as it was, and before
        // FepListPath changes, so the save inside FepListClear still runs under the old list's
        // path.
        FepListClear();
        char16_t fileName[kFepNameCapacity + 16];
        fb_swprintf(fileName, kFepNameCapacity + 16, u"%s.feplist", text);
        char16_t wanted[kFepPathCapacity];
        GetFepListsPath(wanted, fileName);
        WideCopy(FepListPath, kFepPathCapacity, MakeUniqueFepListFileName(wanted));
    } else {
        // Tested before anything is cleared, so a refusal leaves the open list intact. Relative
        // paths skip this test because they are made unique below.
        if (path[0] == u'/' && FileExists(path) != 0) {
            path[0] = 0;
            return false;
        }
        FepListClear();
        if (path[0] == u'/') {
            WideCopy(FepListPath, kFepPathCapacity, path);
        } else {
            WideCopy(FepListPath, kFepPathCapacity, MakeUniqueFepListFileName(path));
        }
        WideCopy(path, kFepPathCapacity, FepListPath);
    }
    AnnounceDocumentChange({DocumentChange::FepListBegun});
    FepCutServiceSaveFepListAs(FepListPath);
    AnnounceDocumentChange({DocumentChange::SessionStatusChanged});
    return true;
}

bool FepListRenameInteractive() {
    char16_t folder[kFepPathCapacity];
    char16_t text[kFepNameCapacity];
    // The extension is split off so that the prompt shows the bare name and ".feplist" is not
    // added twice; the folder keeps the renamed file beside the old one.
    SplitListPath(FepListPath, folder, text);
    if (!PromptForFepListName(text, kFepNameCapacity)) return false;
    char16_t wanted[kFepPathCapacity];
    fb_swprintf(wanted, kFepPathCapacity, u"%s%s.feplist", folder, text);
    char16_t newPath[kFepPathCapacity];
    WideCopy(newPath, kFepPathCapacity, MakeUniqueFepListFileName(wanted));
    if (RenameFile(FepListPath, newPath) != nullptr) return false;
    // Changed only once the rename has succeeded, so after a failure FepListPath still names the
    // old file.
    WideCopy(FepListPath, kFepPathCapacity, newPath);
    RequestPanelRefresh();
    AnnounceDocumentChange({DocumentChange::SessionStatusChanged});
    return true;
}
