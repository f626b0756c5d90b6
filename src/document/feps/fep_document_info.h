// A document's summary as its FepList entry keeps it: the track headers of project files (a Fep's or FepCut's duration,
// keys, name, tags, source copy name, fingerprint and tempo), so that an entry shows them without its document being
// loaded; the name the panel shows of an entry, naming the current Fep after a path, renaming Feps, and starting,
// naming and emptying the FepList itself. Relies on storage/fep_list.h. Main thread; callers that may race with list
// changes hold FepListMutex.
#pragma once

#include <cstdint>

// Stores a project file's header into fep (-1 = CurrentFep) for the Fep itself (cutIndex < 0) or its
// FepCut cutIndex; key sets are 32-bit (low half the first stored field). Nothing for an invalid entry or
// a cutIndex at or past the entry's cut count. The Fep takes duration and both key sets always, the name
// only when it has none (at most 127 characters), the video file name only when it has none (at most
// 1023 characters), each tempo copy only when non-zero. A FepCut takes duration, keysStart, tags and the
// extra value (its fingerprint) always, the name only when non-empty, the tempo only when tempo1 is
// non-zero. Null texts count as empty. The panels are asked to refresh.
void FepStoreDocumentInfo(int32_t fep, int32_t cutIndex, uint32_t keysStart, uint32_t keysEnd, const char16_t* name,
                          uint32_t tags, const char16_t* videoName, int64_t extra, float duration, float tempo1,
                          float tempo2);

// The name the FepList panel shows of the entry (-1 = CurrentFep): its name, without the enclosing '#'
// of a built-in palette's name ("#Strings#" shows "Strings"). Returns a buffer of this file that the next
// call overwrites; "" for a bad index.
const char16_t* FepDisplayName(int32_t fep);

// Names the current track after the text, leaving out every '%' and '\' and stopping at 127
// characters (the rest of the name cleared), and gives the current entry the same name. Returns the
// current entry's track; -1 without a current entry (the track's name is still set when there is one).
int32_t FepRenameCurrentFromPath(const char16_t* path);

// Renames the entry (-1 = CurrentFep) and its project file through the prompt "Name Fep:" ("Name
// Palette:" for a palette), which starts from the displayed name and comes back until the name is 1 to
// 125 characters long without the characters NameHasInvalidChars refuses ("Please enter a name between
// 1 and 125 characters long which does not include the following characters: <>:/\|?*#[]" each time).
// A palette's name is wrapped in '#'. The project file is renamed to that name with ".fep" in its folder
// (made unique); when that fails nothing changes. Then the entry's path and name and its loaded track's
// name change, the FepList is saved and, for a palette, the Sound Palette script's selection checked.
// False on Cancel, for a bad index or a failed rename.
// An entry with a video file retitles the video window with the new name.
bool FepRenameInteractive(int32_t fep);

// Saves the FepList, refreshes the scripts' FepList objects and removes entry 0 until the list is empty.
void FepListClear();

// Starts a new, empty FepList. Without a path the prompt "Name FepList:" (from a numbered free name)
// comes back until the name is 1 to 63 characters long without '/' or control characters ("Please
// enter a name between 1 and 63 characters long" each time); the list is then cleared and its file is
// that name with ".feplist" in the FepLists folder, made unique. With a path: an absolute one whose file
// exists is refused (false, the path emptied); otherwise the list is cleared and its file is the path
// itself (absolute) or a unique name after it, which is copied back into path (1024 units). The empty
// FepList file and the status file are then written, after layer 0 of the current track is marked
// for the instruments panel. False on Cancel.
bool FepListCreateNamed(char16_t* path);

// Renames the FepList file through the prompt "Name FepList:" with the same limits as
// FepListCreateNamed; the new file, in the same folder with ".feplist", is made unique. When the file
// cannot be renamed nothing changes (false). Then the panels are refreshed and the status file written.
// False on Cancel.
bool FepListRenameInteractive();
