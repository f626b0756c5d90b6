// Notices to the built-in Sound Palette FepScript. Main thread.
#pragma once

// Lets the Sound Palette FepScript check its selection after a built-in category Fep went away.
// Interim: FepScripts do not run yet.
void SoundPaletteValidateSelection();
