// The skin textures: the drawing set (one texture name per skin image, which every drawing function
// reads), loading the skin images from the resource folder with the integrity test of the logo and the
// credits box, the menu windows' copies of the menu texture set, and freeing them. Main thread, with the
// shared GL context current on the window whose textures load (CurrentGuiContextIndex).
#pragma once

#include <array>
#include <cstdint>

#include "gui/toolkit/skin_image_names.h"

struct GuiContext;

// The drawing set, in the order of kSkinImageNames; 0 where an image is not loaded.
extern std::array<uint32_t, kSkinImageCount> SkinTextures;

// The fingerprints (FileWordChecksum) of the "Logo.png" and "QuendalCredits.png" the build draws.
extern const uint32_t kLogoFingerprint;
extern const uint32_t kCreditsFingerprint;

// The drawing set's slot of a skin image's file name; none for a name not in the list.
uint32_t* SkinTextureSlot(const char* name);

// Loads the skin image name from the resource folder into *slot. A missing file empties the slot and
// answers false. With an expected fingerprint other than 0, a file whose fingerprint differs throws
// QDTextureException (its full path, code 1, detail 0). Otherwise answers GLTextureFromPNGFile, whose
// exceptions pass on.
bool LoadTextureFile(const char* name, uint32_t* slot, uint32_t expectedFingerprint);

// Loads every skin image in order into the drawing set; false at the first that fails. On success the
// main view's record (context 3) gets the names of the menu texture set.
bool LoadGuiTextures();
// Loads the menu texture set but the StereoPass pair into a menu window's record, that window current;
// false at the first that fails.
bool LoadMenuWindowTextures(GuiContext* context);
// Deletes the textures of a menu window's record (slots 21 to 53 and 56 to 95).
void FreeMenuWindowTextures(GuiContext* context);
// Deletes every texture of the drawing set and the background texture; the main view's record forgets
// its copies.
void FreeGuiTextures();
