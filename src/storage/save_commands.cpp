// The naming and save commands of the FepList (see save_commands.h).
// Main thread.
#include "storage/save_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "document/feps/fep_cut_array.h"
#include "document/feps/fep_cuts.h"
#include "document/tracks/track_table.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"
#include "storage/fep_list.h"
#include "storage/fep_list_entries.h"
#include "document/feps/fep_list_marks.h"
#include "storage/fep_list_save.h"
#include "storage/file_command_hooks.h"
#include "storage/project_save.h"

namespace {

// Carries out the save commands on a FepList entry: each resolves the given index, checks the
// entry and passes its track to DLSaveProject. SaveFepAs is the centre, either renaming the Fep
// and moving it to the new path or, with copyOnly, just writing a file. SaveFepCopy uses that
// second form, then adds the written file to the list and fills the new entry through
// TakeOverFromSource. The commands share the FepListEntries array, so an index kept across an
// insertion has to be found again by fepId.
constexpr const char16_t* kCopySuffix = u" - Copy";
// Three units for the spaced hyphen and four for the word.
constexpr size_t kCopySuffixLength = 7;
// Units of the file name a Fep takes from a path, the terminator included.
constexpr size_t kTakenNameUnits = 128;
// The shortest shared folder path compared.
constexpr size_t kSharedFolderMinimum = 5;

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Whether text ends with suffix, ASCII letters compared without case.
bool EndsWithIgnoringCase(const std::u16string& text, const char16_t* suffix, size_t suffixLength) {
    // Also keeps the subtraction below from wrapping around.
    if (text.size() < suffixLength) return false;
    const size_t from = text.size() - suffixLength;
    for (size_t k = 0; k < suffixLength; ++k) {
        if (LowerAscii(text[from + k]) != LowerAscii(suffix[k])) return false;
    }
    return true;
}

// The position just after the last '/' of path (0 without one).
size_t NameStart(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? 0 : slash + 1;
}

// path's file name without its extension.
std::u16string FileStem(const std::u16string& path) {
    std::u16string name = path.substr(NameStart(path));
    const size_t dot = name.rfind(u'.');
    // A leading dot does not start an extension: ".fep" stays whole, while "a.b.fep" gives "a.b".
    if (dot != std::u16string::npos && dot > 0) name.resize(dot);
    return name;
}

// Whether some entry carries name (under _wcsicoll).
bool SomeEntryIsNamed(const std::u16string& name) {
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (_wcsicoll(FepListEntries[i].name, name.c_str()) == 0) return true;
    }
    return false;
}

// The folder (with its final '/') a copy of the entry goes to.
std::u16string CopyFolder(const FepListEntry& entry) {
    if (entry.documentPath[0] != 0) {
        const std::u16string path = entry.documentPath;
        // A path without a '/' gives an empty folder.
        return path.substr(0, NameStart(path));
    }
    char16_t feps[kFepPathCapacity] = {};
    GetFepsPath(feps, u"");
    return feps;
}

// Format numbers without a case fall back to .wav, so the result is never null.
const char16_t* ExportExtension(int32_t format) {
    switch (format) {
        case 2: return u".mp3";
        case 3: return u".flac";
        case 4: return u".ogg";
        case 5: return u".aif";
        default: return u".wav";
    }
}

// The copy takes over the source's view, range, source fields and FepCut records.
void TakeOverFromSource(int32_t copy, const FepListEntry& source) {
    FepListEntry& entry = FepListEntries[copy];
    entry.viewScale = source.viewScale;
    entry.duration = source.duration;
    entry.selStart = source.selStart;
    entry.selEnd = source.selEnd;
    WideCopy(entry.sourcePath, kFepPathCapacity, source.sourcePath);
    WideCopy(entry.sourceCopyName, kFepPathCapacity, source.sourceCopyName);
    entry.sourceSampleRate = source.sourceSampleRate;
    entry.sourceChannels = source.sourceChannels;
    entry.sourceBitsPerSample = source.sourceBitsPerSample;
    entry.scrollA[0] = source.scrollA[0];
    entry.scrollA[1] = source.scrollA[1];
    entry.currentCut = source.currentCut;
    // Just these two bits pass to the copy; its other flags are cleared.
    entry.flags = static_cast<uint16_t>(source.flags & (kFepShowCuts | kFepPanelFlag));

    const int32_t cuts = source.cutCount;
    // Without room for the records the copy is left with no cuts, and currentCut, already taken
    // over above, must go back to 0.
    if (!FepCutArrayResize(copy, cuts)) {
        entry.cutCount = 0;
        entry.currentCut = 0;
        return;
    }
    FepListEntry& sized = FepListEntries[copy];
    sized.cutCount = static_cast<uint8_t>(cuts);
    // currentCut counts from 1, with 0 for none, so it may equal cutCount but not exceed it.
    if (sized.currentCut > sized.cutCount) sized.currentCut = 0;
    for (int32_t k = 0; k < cuts; ++k) {
        FepCutEntry& cut = sized.cuts[k];
        const FepCutEntry& from = source.cuts[k];
        // Initialised for the copy's own index before the fields are filled in. What is not copied
        // below, such as the cut's track, keeps its initial value and does not refer to the
        // source's track.
        FepCutEntryInit(&cut, copy);
        WideCopy(cut.name, kFepCutNameCapacity, from.name);
        cut.viewScale = from.viewScale;
        cut.duration = from.duration;
        cut.selStart = from.selStart;
        cut.selEnd = from.selEnd;
        cut.startKey[0] = from.startKey[0];
        cut.startKey[1] = from.startKey[1];
        cut.tags = from.tags;
        for (int32_t axis = 0; axis < 2; ++axis) {
            cut.scrollA[axis] = from.scrollA[axis];
            cut.scrollB[axis] = from.scrollB[axis];
        }
        cut.flags = 0;
    }
}

}  // namespace

// Refuses a path that another entry with a track already uses, compared exactly; entries without a
// track do not block it. The entry itself is left out, so setting its present path again succeeds.
int32_t FepListSetEntryPath(const char16_t* path, int32_t index) {
    const int32_t resolved = FepListResolveIndex(index);
    if (resolved < 0 || path == nullptr) return 0;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (static_cast<int32_t>(i) == resolved) continue;
        const FepListEntry& other = FepListEntries[i];
        if (other.track >= 0 && WideCompare(other.documentPath, path) == 0) return 0;
    }
    WideCopy(FepListEntries[resolved].documentPath, kFepPathCapacity, path);
    return 1;
}

// Saves nothing itself: it works out a proposed name and opens the panel. True means the panel was
// requested.
bool SaveFepAsPanel(int32_t index, bool forCut) {
    const int32_t fep = FepListResolveIndex(index);
    if (fep < 0) return false;
    const FepListEntry& entry = FepListEntries[fep];
    const FepCutEntry* cut = nullptr;
    if (forCut) {
        if (entry.currentCut == 0 || entry.currentCut > entry.cutCount) return false;
        cut = &entry.cuts[entry.currentCut - 1];
        if (cut->track < 0) return false;
    } else if (entry.track < 0) {
        return false;
    }
    // Comes after the checks, so a refused call does not stop playback.
    FileCommandStopPlayback();
    char16_t proposed[kFepPathCapacity] = {};
    // A whole Fep with a document path proposes that path unchanged. Otherwise the name gets the
    // export extension: cut "Intro" of Fep "Song" with format 3 proposes "Intro [Song].flac".
    if (!forCut && entry.documentPath[0] != 0) {
        WideCopy(proposed, kFepPathCapacity, entry.documentPath);
    } else {
        if (cut != nullptr) {
            fb_swprintf(proposed, kFepPathCapacity, u"%s [%s]", cut->name, entry.name);
        } else {
            WideCopy(proposed, kFepPathCapacity, entry.name);
        }
        WideAppend(proposed, kFepPathCapacity, ExportExtension(FileCommandExportFormat()));
    }
    FileCommandShowSaveAsPanel(kSavePanelSaveAs, fep, forCut, proposed);
    return true;
}

int32_t SaveFepAs(const char16_t* path, int32_t index, bool copyOnly) {
    const int32_t fep = FepListResolveIndex(index);
    if (fep < 0 || path == nullptr || FepListEntries[fep].track < 0) return 0;
    const int32_t track = FepListEntries[fep].track;
    // Names, document path and changed mark stay as they are when just a copy is written.
    if (copyOnly) return DLSaveProject(path, fep, false, false, false, track, true, 0);

    // The Fep takes its name from the file: "/x/Song.fep" gives "Song", cut to 127 units to leave
    // room for the terminator. The track name is set before the save because it is part of the
    // stored track body.
    const std::u16string name = FileStem(path).substr(0, kTakenNameUnits - 1);
    WideCopy(DLTracks[track].name, kTrackNameUnits, name.c_str());
    WideCopy(FepListEntries[fep].name, kFepNameCapacity, name.c_str());
    FepListSave(nullptr, true);
    const int32_t saved = DLSaveProject(path, fep, false, false, false, track, true, 0);
    // Path and changed mark follow the file only once it has been written.
    if (saved != 0) {
        FepListSetEntryPath(path, fep);
        FepListSetChanged(fep, false, -1);
    }
    return saved;
}

// Leaves out empty when the entry does not exist. "Song" becomes "Song - Copy", or "Song - Copy 2"
// if that is taken; "Song - Copy 3" becomes "Song - Copy 4".
void MakeCopyName(char16_t* out, int32_t index) {
    if (out == nullptr) return;
    out[0] = 0;
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) return;
    const std::u16string folder = CopyFolder(*entry);
    const std::u16string name = entry->name;

    size_t prefix = name.size();
    while (prefix > 0 && name[prefix - 1] >= u'0' && name[prefix - 1] <= u'9') --prefix;
    const bool hasDigits = prefix < name.size();
    int64_t number = 0;
    // Capped at every digit, so a long run of digits cannot overflow.
    for (size_t k = prefix; k < name.size(); ++k) number = std::min<int64_t>(number * 10 + (name[k] - u'0'), 1000000000);
    // A copy name without a number counts as the first, so the next one tried ends in 2.
    if (number < 1) number = 1;
    std::u16string base = name.substr(0, prefix);
    // Drops the unit before the digits, which is the space in "Song - Copy 3", so that the suffix
    // test sees the end of "Copy".
    if (hasDigits && !base.empty()) base.pop_back();

    std::u16string stem;
    std::u16string candidate;
    if (prefix > kCopySuffixLength && EndsWithIgnoringCase(base, kCopySuffix, kCopySuffixLength)) {
        stem = base.substr(0, base.size() - kCopySuffixLength);
        candidate = stem + kCopySuffix + u" " + Utf8ToWide(std::to_string(number + 1));
    } else {
        // A name made of digits alone has an empty base, so the whole name serves as stem: "123"
        // leads to "123 - Copy" and then "123 - Copy 2".
        stem = prefix == 0 ? name : base;
        candidate = name + kCopySuffix;
        number = 0;
    }
    // The number grows on each pass and the list is finite, so a free name is reached.
    while (SomeEntryIsNamed(candidate)) {
        ++number;
        candidate = stem + kCopySuffix + u" " + Utf8ToWide(std::to_string(number + 1));
    }
    const std::u16string path = folder + candidate + u".fep";
    WideCopy(out, kFepPathCapacity, path.c_str());
}

int32_t SaveFepCopy(const char16_t* path, int32_t index) {
    const int32_t fep = FepListResolveIndex(index);
    if (fep < 0 || path == nullptr) return 0;
    const std::u16string given = path;
    // The given extension is replaced: "/a/b.mp3" is written as "/a/b.fep".
    const std::u16string copyPath = given.substr(0, NameStart(given)) + FileStem(given) + u".fep";
    const int32_t saved = SaveFepAs(copyPath.c_str(), fep, true);
    if (saved == 0) return saved;
    // Noted before the insertion, which may move entries; the source is then looked up by this id
    // instead of its old index.
    const uint32_t sourceId = FepListEntries[fep].fepId;
    const int32_t copy = FepListAddFep(copyPath.c_str(), 0, false, 0, true, false);
    // The file exists by now, so from here on the save's result is returned even if the list part
    // cannot be completed.
    if (copy < 0) return saved;
    int32_t source = -1;
    for (uint32_t i = 0; i < FepListCount; ++i) {
        if (FepListEntries[i].fepId == sourceId) source = static_cast<int32_t>(i);
    }
    if (source < 0) return saved;

    FepListEntry& entry = FepListEntries[copy];
    const std::u16string unedited = copyPath + u".unedited";
    const FepListEntry& from = FepListEntries[source];
    // The source's unedited file is preferred while it still exists; otherwise the copy just
    // written serves as the unedited state.
    const char16_t* original = from.uneditedPath[0] != 0 && FileExists(from.uneditedPath) ? from.uneditedPath
                                                                                          : copyPath.c_str();
    // The length must stay below the capacity to leave room for the terminator, and CopyFile
    // returns null on success. If either fails the copy has no unedited path.
    if (unedited.size() < static_cast<size_t>(kFepPathCapacity) && CopyFile(original, unedited.c_str()) == nullptr) {
        WideCopy(entry.uneditedPath, kFepPathCapacity, unedited.c_str());
    } else {
        entry.uneditedPath[0] = 0;
    }
    TakeOverFromSource(copy, FepListEntries[source]);
    FepListSave(nullptr, true);
    return saved;
}

// Returns 0 solely when the project write fails. An index that resolves to nothing counts as
// success, and an entry without a track has nothing to write but is still marked unchanged.
int32_t SaveFepIfAllowed(int32_t index) {
    const int32_t fep = FepListResolveIndex(index);
    if (fep < 0) return 1;
    FepListEntry& entry = FepListEntries[fep];
    if (entry.track >= 0) {
        char16_t path[kFepPathCapacity] = {};
        if (entry.documentPath[0] != 0) {
            WideCopy(path, kFepPathCapacity, entry.documentPath);
        } else {
            // An entry without a path goes to the Feps folder under its own name; a second buffer
            // takes the result because path is also the input.
            WideCopy(path, kFepPathCapacity, entry.name);
            WideAppend(path, kFepPathCapacity, u".fep");
            char16_t inFeps[kFepPathCapacity] = {};
            GetFepsPath(inFeps, path);
            WideCopy(path, kFepPathCapacity, inFeps);
        }
        if (DLSaveProject(path, fep, false, false, false, entry.track, true, 0) == 0) return 0;
    }
    FepListSetChanged(fep, false, -1);
    return 1;
}

bool FepIsInSharedFolder(int32_t index) {
    const FepListEntry* entry = FepListEntryAt(index);
    if (entry == nullptr) return false;
    const std::u16string path = entry->documentPath;
    const size_t start = NameStart(path);
    // The final '/' is removed for the comparison: "/a/b/x.fep" gives "/a/b". A file in a
    // subfolder does not match.
    const std::u16string folder = start == 0 ? std::u16string() : path.substr(0, start - 1);
    char16_t shared[kFepPathCapacity] = {};
    GetSharedFolderPath(shared, nullptr);
    // Two empty paths would compare equal, so the minimum length rules out a match between missing
    // or very short folders.
    return std::max(folder.size(), WideLength(shared)) >= kSharedFolderMinimum && folder == shared;
}
