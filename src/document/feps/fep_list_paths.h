// The files of FepList entries: a Fep's project file, its source audio and the source copy kept beside
// the document, a new project file name for a source, and showing these files in the file manager.
// Results built here live in static buffers of 1024 units, overwritten by the next call of the same
// function. Main thread.
#pragma once

#include <cstdint>

// The entry's documentPath when it begins with '/'; otherwise the Feps folder joined with the entry's
// name and ".fep" (in a static buffer). For a FepCut's id, its Fep's file. Null when not found.
const char16_t* FepFilePathById(uint32_t id);

// Whether the project file of the entry at index exists; false for a bad index.
bool FepDocumentFileExists(int32_t index);

// The entry's sourcePath (pointing into the list); null when not found.
const char16_t* FepSourcePathById(uint32_t id);

// The full path of the entry's source copy (static buffer): empty when sourceCopyName is empty; the
// Feps folder joined with sourceCopyName when documentPath does not begin with '/'; otherwise the
// folder of documentPath joined with sourceCopyName. Null for id 0x7fffffff or when not found.
const char16_t* FepListSourcePath(uint32_t id);

// The name part of path with ".fep", in the Feps folder, made unique against the FepList's names and the
// folder's files (MakeUniqueFepFileName); at most
// capacity units with the terminator (at most 1024 are used).
void FepNewFepPath(const char16_t* path, char16_t* out, int32_t capacity);

// Shows FepListPath in the file manager, or opens the FepLists folder when it is empty.
void FepListRevealFile();
// Shows the entry's (-1 = CurrentFep) document file, or opens the Feps folder when it has none.
void FepRevealFile(int32_t index);
