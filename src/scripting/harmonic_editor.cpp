// The built-in harmonic editor script (see harmonic_editor.h).
#include "scripting/harmonic_editor.h"

uint32_t HarmonicEditorRefreshes = 0;

void HarmonicEditorRefresh() {
    // Interim: counted until the script host runs the harmonic editor.
    ++HarmonicEditorRefreshes;
}
