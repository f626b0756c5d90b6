// Unique names for new project files: candidates are numbered until neither a FepList entry nor a file
// on disk uses them. Relies on document/feps/fep_list_queries.h (names in the list), document/feps/fep_name_kinds.h
// (palette names), the platform folders, path strings, file tests and the formatter. Main thread.
// See document/feps/fep_naming.h.
#include "document/feps/fep_naming.h"

#include <cstddef>
#include <cstdint>

#include "document/feps/fep_list_queries.h"
#include "document/feps/fep_list_table.h"
#include "document/feps/fep_name_kinds.h"
#include "platform/collation.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "platform/path_strings.h"
#include "platform/wide_format.h"
#include "platform/wide_string.h"

namespace {

// Each candidate path is built in place here, so when a loop stops the buffer already holds the
// result and its address is returned. The early returns copy the given path into it too, so a
// caller gets the same pointer whichever way the name was found.
char16_t uniqueNameBuffer[kFepPathCapacity];

// Units of a name with its extension, and of a numbered candidate.
constexpr size_t kNameUnits = kSplitPathPartCapacity * 2;

// Where the numbered candidates go.
enum class CandidateFolder { GivenFolder, SoundPalettes, Feps };

// The candidate's file: its folder, the name and ".fep".
void CandidatePath(char16_t* out, CandidateFolder place, const char16_t* folder, const char16_t* name) {
    // The folder split from a path keeps its closing '/', so the name is appended with no
    // separator. The other two places ignore the folder argument, which may then be null.
    if (place == CandidateFolder::GivenFolder) {
        WideCopy(out, kFepPathCapacity, folder);
        WideAppend(out, kFepPathCapacity, name);
    } else if (place == CandidateFolder::SoundPalettes) {
        GetSoundPalettesPath(out, name);
    } else {
        GetFepsPath(out, name);
    }
    WideAppend(out, kFepPathCapacity, u".fep");
}

// Both tests are needed: a new Fep has an entry but no file until it is saved, and a file on disk
// need not be in the FepList. Nothing is reserved, so repeating a call before the entry or file
// exists gives the same name again.
bool NameIsFree(const char16_t* name, const char16_t* path) {
    return FepListFindByName(name) < 0 && FileExists(path) == 0;
}

}  // namespace

const char16_t* MakeUniqueFepFileName(const char16_t* path) {
    char16_t candidate[kNameUnits];
    if (path == nullptr) {
        for (int32_t n = 1;; ++n) {
            fb_swprintf(candidate, kNameUnits, u"Fep %d", n);
            CandidatePath(uniqueNameBuffer, CandidateFolder::Feps, nullptr, candidate);
            if (NameIsFree(candidate, uniqueNameBuffer)) {
                return uniqueNameBuffer;
            }
        }
    }

    char16_t folder[kSplitPathPartCapacity];
    char16_t name[kNameUnits];
    char16_t extension[kSplitPathPartCapacity];
    _wsplitpath(path, nullptr, folder, name, extension);
    // A dot inside a title would otherwise cost part of the name: "Mix 1.2" splits into "Mix 1"
    // and ".2" and is joined again here.
    if (_wcsicoll(extension, u".fep") != 0 && _wcsicoll(extension, u".odl") != 0) {
        WideAppend(name, kNameUnits, extension);
    }
    bool isAbsolute = path[0] == u'/';
    // This path is returned exactly as given, extension included, and the FepList is not
    // consulted.
    if (isAbsolute && FileExists(path) == 0) {
        WideCopy(uniqueNameBuffer, kFepPathCapacity, path);
        return uniqueNameBuffer;
    }

    // A palette keeps its delimiters around the numbered name: #Strings#, #Strings 2#.
    bool isPalette = IsHashDelimitedName(name, true);
    char16_t open = 0;
    char16_t close = 0;
    if (isPalette) {
        size_t length = WideLength(name);
        open = name[0];
        close = name[length - 1];
        if (close != u'[') {
            close = u'#';  // a loop name keeps ']...['; every other palette name is put back in '#...#'
        }
        // The palette test guarantees at least three units, so cutting the last one and skipping
        // the first leaves a name that is not empty.
        name[length - 1] = 0;
    }
    const char16_t* bareName = isPalette ? name + 1 : name;
    // An absolute path wins over the palette test, so a palette given with a folder stays in that
    // folder. Folders in a relative path are dropped.
    CandidateFolder place = isAbsolute  ? CandidateFolder::GivenFolder
                            : isPalette ? CandidateFolder::SoundPalettes
                                        : CandidateFolder::Feps;
    // The first round tries the name without a number, since the file may be free under ".fep": if
    // "/a/Song.odl" exists, "/a/Song.fep" is tried, then "/a/Song 2.fep". For "]World[" the second
    // round gives "]World 2[".
    for (int32_t n = 1;; ++n) {
        if (isPalette && n == 1) {
            fb_swprintf(candidate, kNameUnits, u"%c%s%c", open, bareName, close);
        } else if (isPalette) {
            fb_swprintf(candidate, kNameUnits, u"%c%s %d%c", open, bareName, n, close);
        } else if (n == 1) {
            WideCopy(candidate, kNameUnits, bareName);
        } else {
            fb_swprintf(candidate, kNameUnits, u"%s %d", bareName, n);
        }
        CandidatePath(uniqueNameBuffer, place, folder, candidate);
        if (NameIsFree(candidate, uniqueNameBuffer)) {
            return uniqueNameBuffer;
        }
    }
}

const char16_t* MakeUniqueFepListFileName(const char16_t* path) {
    // Both start empty because an empty name later selects the "FepList n" form, as for a null or
    // empty path.
    char16_t folder[kFepPathCapacity] = {};
    char16_t name[kNameUnits] = {};
    const bool absolute = path != nullptr && path[0] == u'/';
    if (absolute && FileExists(path) == 0) {
        WideCopy(uniqueNameBuffer, kFepPathCapacity, path);
        return uniqueNameBuffer;
    }
    if (path != nullptr && path[0] != 0) {
        const char16_t* base = path;
        for (const char16_t* c = path; *c != 0; ++c) {
            if (*c == u'/') base = c + 1;
        }
        if (absolute) {
            WideCopy(folder, kFepPathCapacity, path);
            // Cuts just after the last '/': for "/a/b.feplist" the base starts at 3, leaving
            // "/a/".
            folder[base - path] = 0;
        }
        WideCopy(name, kNameUnits, base);
        char16_t* dot = nullptr;
        for (char16_t* c = name; *c != 0; ++c) {
            if (*c == u'.') dot = c;
        }
        // Only the last dot ends the name, whatever extension follows, and a leading dot is kept
        // so that ".set" does not become empty.
        if (dot != nullptr && dot != name) *dot = 0;
    }
    char16_t candidate[kNameUnits];
    for (int32_t n = 1;; ++n) {
        if (name[0] == 0) {
            fb_swprintf(candidate, kNameUnits, u"FepList %d.feplist", n);
        } else if (n == 1) {
            fb_swprintf(candidate, kNameUnits, u"%s.feplist", name);
        } else {
            fb_swprintf(candidate, kNameUnits, u"%s %d.feplist", name, n);
        }
        if (absolute) {
            WideCopy(uniqueNameBuffer, kFepPathCapacity, folder);
            WideAppend(uniqueNameBuffer, kFepPathCapacity, candidate);
        } else {
            GetFepListsPath(uniqueNameBuffer, candidate);
        }
        if (FileExists(uniqueNameBuffer) == 0) return uniqueNameBuffer;
    }
}
