// The untouched copy beside a Fep's project file: "%s.unedited" (the project file's path with
// ".unedited" appended), written when the Fep is made and never edited. Whether the current Fep has
// one, and putting it in place of the project file (the commands that revert to it are app/commands/
// unedited_copy.h). Main thread.
#pragma once

struct FepListEntry;

// True when the current entry exists, shows the Fep itself (no FepCut) and its untouched copy is on
// disk. An empty or missing uneditedPath is set to "%s.unedited" of the document path and tested
// again; when that is missing too, uneditedPath is cleared.
bool CurrentFepHasUneditedCopy();

// Puts the entry's untouched copy in place of its project file through a temporary file beside it
// ("%s.tmp"). False (the project file untouched) when the copy or the rename fails.
bool ReplaceWithUntouchedCopy(const FepListEntry& entry);
