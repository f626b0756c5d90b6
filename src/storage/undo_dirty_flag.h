// The current document's changed-since-last-undo-step word as the interface clears it when a new
// document replaces the old one. Relies on storage/fep_list_lookup.h. Main thread.
#pragma once

// Clears the changed-since-last-undo-step word of the current track's owner (a spare word when no
// entry owns it).
void ClearUndoDirtyFlag();
