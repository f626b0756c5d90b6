// Notes whose stored pitch waits to be refreshed after their bodies changed; the idle pump refreshes
// them on every tick. Main thread.
#pragma once

// Refreshes the stored pitch of each note of the track that is marked as pending.
// No operation marks notes as pending, so there is nothing to refresh.
void DLRefreshPendingNotePitches();
