// The built-in harmonic editor script (see harmonic_editor.h).
#include "scripting/harmonic_editor.h"

void HarmonicEditorRefresh() {}
