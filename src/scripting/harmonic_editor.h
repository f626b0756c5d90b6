// The built-in harmonic editor script as the document model sees it: a refresh request after notes
// were cut by frequency. Main thread.
#pragma once

// When the harmonic editor script runs, asks it to refresh (at most every 100 ms).
// Interim: the script host is not built yet, so no harmonic editor runs to refresh.
void HarmonicEditorRefresh();
