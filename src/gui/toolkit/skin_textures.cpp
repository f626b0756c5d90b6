// The skin textures (see skin_textures.h). Main thread, with the shared GL context current.
#include "gui/toolkit/skin_textures.h"

#include <cstring>

#include "gui/toolkit/background_texture.h"
#include "gui/toolkit/gui_context.h"
#include "gui/toolkit/png_textures.h"
#include "gui/toolkit/texture_exception.h"
#include "platform/file_operations.h"
#include "platform/folders.h"
#include "storage/file_word_checksum.h"

// Loads the skin's PNG images into textures and keeps their names where drawing code finds them.
// LoadGuiTextures fills this table first and then copies the menu set's names into context 3,
// which therefore owns nothing. Menu windows load textures of their own into their records.
// Freeing follows that ownership: the table's textures are deleted once and context 3 is only
// zeroed.
std::array<uint32_t, kSkinImageCount> SkinTextures{};

// A changed Logo.png needs its new checksum here, or loading it throws.
const uint32_t kLogoFingerprint = 0x455c2571u;
const uint32_t kCreditsFingerprint = 0xd7bb8852u;

namespace {

// The fingerprint a skin image is checked against; 0 for images without an integrity test.
uint32_t ExpectedFingerprint(const char* name) {
    if (std::strcmp(name, "Logo.png") == 0) return kLogoFingerprint;
    if (std::strcmp(name, "QuendalCredits.png") == 0) return kCreditsFingerprint;
    return 0;
}

// index counts within the menu set, so the first slot is added before comparing.
bool IsStereoPassSlot(size_t index) {
    const size_t slot = kMenuTextureFirstSlot + index;
    return slot == kMenuStereoPassSlot || slot == kMenuStereoPassOnSlot;
}

}  // namespace

uint32_t* SkinTextureSlot(const char* name) {
    for (size_t index = 0; index < kSkinImageCount; ++index) {
        if (std::strcmp(kSkinImageNames[index], name) == 0) return &SkinTextures[index];
    }
    return nullptr;
}

bool LoadTextureFile(const char* name, uint32_t* slot, uint32_t expectedFingerprint) {
    char16_t wideName[kFolderPathCapacity] = {};
    // Going through unsigned char keeps bytes above 127 from sign-extending; the zeroed buffer
    // supplies the terminator.
    for (size_t index = 0; name[index] != 0 && index + 1 < kFolderPathCapacity; ++index) {
        wideName[index] = static_cast<char16_t>(static_cast<unsigned char>(name[index]));
    }
    char16_t path[kFolderPathCapacity];
    GetResourcePath(path, wideName);
    if (FileExists(path) == 0) {
        *slot = 0;
        return false;
    }
    if (expectedFingerprint != 0 && FileWordChecksum(path) != expectedFingerprint) {
        throw MakeTextureException(path, 1, 0);
    }
    return GLTextureFromPNGFile(path, slot);
}

bool LoadGuiTextures() {
    for (size_t index = 0; index < kSkinImageCount; ++index) {
        const char* name = kSkinImageNames[index];
        // A failure leaves the earlier images loaded and context 3 untouched.
        if (!LoadTextureFile(name, &SkinTextures[index], ExpectedFingerprint(name))) return false;
    }
    GuiContext* main = GuiContextRecord(3);
    for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
        // The slot pointer is used unchecked, so each menu texture name must also be in
        // kSkinImageNames.
        main->textures[slot] = *SkinTextureSlot(kMenuTextureNames[slot]);
    }
    return true;
}

bool LoadMenuWindowTextures(GuiContext* context) {
    for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
        if (IsStereoPassSlot(slot)) continue;
        const char* name = kMenuTextureNames[slot];
        if (!LoadTextureFile(name, &context->textures[slot], ExpectedFingerprint(name))) return false;
    }
    return true;
}

void FreeMenuWindowTextures(GuiContext* context) {
    for (size_t slot = 0; slot < kMenuTextureCount; ++slot) {
        if (!IsStereoPassSlot(slot)) DeleteTexture(&context->textures[slot]);
    }
}

void FreeGuiTextures() {
    for (uint32_t& texture : SkinTextures) DeleteTexture(&texture);
    DeleteBackgroundTexture();
    GuiContext* main = GuiContextRecord(3);
    // These names are copies of textures deleted above, so they are cleared, not deleted again.
    for (uint32_t& texture : main->textures) texture = 0;
}
