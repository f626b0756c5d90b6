// Names of new Feps and FepLists: a project file name that neither a FepList entry nor a file uses yet,
// and a FepList file name that no file uses yet. Paths are
// built in a static buffer of 1024 units, overwritten by the next call. Main thread.
#pragma once

// Without a path: "Fep n.fep" in the Feps folder for the first n (1, 2, ...) whose name no entry has
// (under _wcsicoll) and whose file does not exist. With a path: the path itself when it begins with
// '/' and its file does not exist; otherwise its name (an extension other than ".fep" or ".odl" stays
// part of the name), then "name 2", "name 3", ... until neither an entry nor a file has it, placed in
// the path's folder (for a path beginning with '/'), in the Sound Palettes folder (a built-in palette
// name #name#, numbered inside the hashes as #name 2#), or in the Feps folder; ".fep" is appended.
// Never null.
const char16_t* MakeUniqueFepFileName(const char16_t* path);

// Without a path: "FepList n.feplist" in the FepLists folder for the first n (1, 2, ...) whose file does
// not exist. With a path: the path itself when it begins with '/' and its file does not exist;
// otherwise its name without extension, then "name 2", "name 3", ..., in the path's folder (for a path
// beginning with '/') or in the FepLists folder, with ".feplist", until no file has it. Never null;
// the same static buffer as MakeUniqueFepFileName. Only the disk is consulted, not the FepList.
const char16_t* MakeUniqueFepListFileName(const char16_t* path);
