// Notices to the built-in Sound Palette FepScript (see palette_script_notices.h). Main thread.
#include "scripting/palette_script_notices.h"

void SoundPaletteValidateSelection() {}
