// The main view's fonts: the face choice by interface language, the creation order with its failure
// steps and fallbacks, the font ids and the face files that stand in for the interface's named faces.
// Main thread, main view's GL context current.
#include "gui/toolkit/gui_fonts.h"

#include <sys/stat.h>

#include <array>
#include <string_view>

#include "gui/toolkit/gui_context.h"
#include "platform/backing_scale.h"
#include "platform/folders.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"
#include "platform/text_conversion.h"

// Turns face names into font files and makes FTGL fonts from them, for the main view and for each
// menu window. GLLoadViewFonts picks faces by interface language, fills the slots below and then
// points the drawing set at some of them; GLLoadMenuFonts fills a context record instead. Both go
// through MakeFont, which asks FontFacePath for the file. The slots below own the main view's
// fonts, while the drawing set and the main context record only borrow them, so FreeGuiFonts
// deletes through the slots and merely empties the others.
FTFont* FontText10 = nullptr;
FTFont* FontBold10 = nullptr;
FTFont* FontText11 = nullptr;
FTFont* FontText12 = nullptr;
FTFont* FontItalic12 = nullptr;
FTFont* FontText13 = nullptr;
FTFont* FontItalic13 = nullptr;
FTFont* FontBold13 = nullptr;
FTFont* FontBold13Alt = nullptr;
FTFont* FontBoldItalic15 = nullptr;
FTFont* FontText16 = nullptr;
FTFont* FontItalic16 = nullptr;
FTFont* FontBold16 = nullptr;
FTFont* FontBold30 = nullptr;
FTFont* FontBold36 = nullptr;
FTFont* FontBold72 = nullptr;
FTFont* FontIcon16 = nullptr;
FTFont* FontIcon10 = nullptr;
FTFont* FontIcon13 = nullptr;

// These point at fonts owned elsewhere, so they must never be deleted through these names.
FTFont* FontRegular = nullptr;
FTFont* FontSmall = nullptr;
FTFont* FontBold = nullptr;
FTFont* FontIconLarge = nullptr;
FTFont* FontIconSmall = nullptr;
FTFont* FontIconMedium = nullptr;
FTFont* FontFallback = nullptr;
FTFont* FontFallbackSmall = nullptr;

// Stays 0 until GLLoadMenuFonts first runs.
float MenuFontPixelSize = 0;
uint8_t UseSystemFonts = 0;
int32_t FontBaselineShift = 2;

namespace {

// FreeType's FT_LOAD_FORCE_AUTOHINT | FT_LOAD_TARGET_MONO.
constexpr FT_Int kGlyphLoadFlags = 0x20020;

constexpr std::u16string_view kSystemFontFolder = u"/System/Library/Fonts/";

struct FaceStandIn {
    std::u16string_view name;
    const char* path;
};

// The system files that stand in for the faces the interface names.
constexpr std::array<FaceStandIn, 10> kFaceStandIns{{
    {u"Lato-Regular.ttf", "/usr/share/fonts/truetype/lato/Lato-Regular.ttf"},
    {u"Lato-Black.ttf", "/usr/share/fonts/truetype/lato/Lato-Black.ttf"},
    {u"Lato-Italic.ttf", "/usr/share/fonts/truetype/lato/Lato-Italic.ttf"},
    {u"Lato-BoldItalic.ttf", "/usr/share/fonts/truetype/lato/Lato-BoldItalic.ttf"},
    {u"Font Awesome 6 Pro-Solid-900.otf", "/usr/share/fonts/opentype/font-awesome/FontAwesome.otf"},
    {u"HelveticaNeue.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {u"LucidaGrande.ttc", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
    {u"Hiragino Sans GB.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
    {u"Hiragino Sans GB W3.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
    {u"AppleSDGothicNeo.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
}};
constexpr FaceStandIn kChineseStandIn{u"PingFang.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};

// Follows symbolic links, and a directory of that name does not count.
bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

const char* StandInFor(std::u16string_view name) {
    for (const FaceStandIn& standIn : kFaceStandIns) {
        if (standIn.name == name) return standIn.path;
    }
    if (name == kChineseStandIn.name) return kChineseStandIn.path;
    return nullptr;
}

// Makes a texture font of the face at size pixels; the font (possibly in error) or none when the
// face cannot be opened at all. error receives FreeType's error code.
FTFont* MakeFont(const char16_t* face, uint32_t size, FT_Error* error) {
    const std::string path = FontFacePath(face);
    auto* font = new FTTextureFont(path.c_str());
    *error = font->Error();
    if (*error == 0) {
        font->GlyphLoadFlags(kGlyphLoadFlags);
        // At 72 dots per inch a point is one pixel, so size is the pixel height already scaled for
        // the display.
        font->FaceSize(size, 72);
        *error = font->Error();
    }
    // Catches both a face that did not open and one that refused the size. The code was copied out
    // before the delete, so callers get either a usable font or null with the reason in error.
    if (*error != 0) {
        delete font;
        return nullptr;
    }
    return font;
}

// The offset is added in points before scaling: base 13 with offset 2 converts 15 points to
// backing pixels.
uint32_t SizeFor(int32_t base, int32_t offset) { return static_cast<uint32_t>(ToBackingX(base + offset)); }

// Makes one font or throws the step with its error.
void MakeOrThrow(FTFont** slot, const char16_t* face, uint32_t size, uint32_t step) {
    FT_Error error = 0;
    *slot = MakeFont(face, size, &error);
    // The slot is already null here, and fonts made by earlier steps stay in theirs; FreeGuiFonts
    // copes with such a partial set.
    if (*slot == nullptr) throw QDTextException{step, static_cast<uint32_t>(error)};
}

// Makes a font of a system-font language's regular or bold face, retrying with the first-choice
// fallback and then the general fallback; face becomes the face that worked.
FTFont* MakeWithFallbacks(const char16_t** face, const char16_t* firstFallback, uint32_t size,
                          FT_Error* error) {
    FTFont* font = MakeFont(*face, size, error);
    if (font != nullptr) return font;
    for (const char16_t* fallback : {firstFallback, u"/System/Library/Fonts/HelveticaNeue.ttc"}) {
        font = MakeFont(fallback, size, error);
        // Set as soon as a fallback is tried, replacing the shift chosen for the language's own
        // face, such as 3 for Korean.
        FontBaselineShift = 1;
        if (font != nullptr) {
            *face = fallback;
            return font;
        }
    }
    // error now holds the code of the last fallback tried, not that of the first face.
    return nullptr;
}

}  // namespace

std::string FontFacePath(const char16_t* faceName) {
    std::u16string_view name(faceName);
    if (name.starts_with(kSystemFontFolder)) {
        const char* standIn = StandInFor(name.substr(kSystemFontFolder.size()));
        return standIn != nullptr ? standIn : UnicodeToText(faceName, 0);
    }
    char16_t resourcePath[kFolderPathCapacity];
    GetResourcePath(resourcePath, faceName);
    std::string path = UnicodeToText(resourcePath, 0);
    if (FileExists(path)) return path;
    const char* standIn = StandInFor(name);
    return standIn != nullptr ? standIn : path;
}

bool GLLoadViewFonts() {
    const int32_t language = GetUILanguage();
    if (language == kUILanguageJapanese || language == kUILanguageKorean || language == kUILanguageChinese) {
        UseSystemFonts = 1;
    }
    const char16_t* regular = u"Lato-Regular.ttf";
    const char16_t* bold = u"Lato-Black.ttf";
    const char16_t* italic = u"Lato-Italic.ttf";
    const char16_t* boldItalic = u"Lato-BoldItalic.ttf";
    const char16_t* icon = u"Font Awesome 6 Pro-Solid-900.otf";
    const char16_t* firstFallback = u"";
    // Points added to nearly every nominal size, so the slot names are not the real sizes:
    // FontText13 is made at 15 points here, 13 for Japanese, 14 for Korean and 16 for Chinese.
    int32_t o = 2;
    // Set again on each load, since an earlier load may have left another language's or a
    // fallback's shift.
    FontBaselineShift = 2;
    if (language == kUILanguageJapanese) {
        regular = u"/System/Library/Fonts/Hiragino Sans GB.ttc";
        firstFallback = u"/System/Library/Fonts/Hiragino Sans GB W3.ttc";
        o = 0;
        FontBaselineShift = 0;
    } else if (language == kUILanguageKorean) {
        regular = u"/System/Library/Fonts/AppleSDGothicNeo.ttc";
        firstFallback = regular;
        o = 1;
        FontBaselineShift = 3;
    } else if (language == kUILanguageChinese) {
        regular = u"/System/Library/Fonts/PingFang.ttc";
        firstFallback = regular;
        o = 3;
        FontBaselineShift = 3;
    }
    if (language == kUILanguageJapanese || language == kUILanguageKorean || language == kUILanguageChinese) {
        // These languages use one face for all styles, so the bold and italic slots differ from
        // the regular ones only in size.
        bold = italic = boldItalic = regular;
    }

    FT_Error error = 0;
    if (UseSystemFonts != 0) {
        // This font comes first because the call rewrites regular to the face that loaded, and the
        // later regular sizes then use that face directly.
        FontText11 = MakeWithFallbacks(&regular, firstFallback, SizeFor(11, o), &error);
    } else {
        FontText11 = MakeFont(regular, SizeFor(11, o), &error);
    }
    if (FontText11 == nullptr) throw QDTextException{1, static_cast<uint32_t>(error)};
    MakeOrThrow(&FontText12, regular, SizeFor(12, o), 2);
    // Step numbers are not unique: 10 covers both italic fonts made here, and 9 covers the eight
    // fonts from FontBold13Alt on.
    MakeOrThrow(&FontItalic12, italic, SizeFor(12, o), 10);
    MakeOrThrow(&FontItalic16, italic, SizeFor(16, o), 10);
    MakeOrThrow(&FontText13, regular, SizeFor(13, o), 3);
    MakeOrThrow(&FontText10, regular, SizeFor(10, o), 4);
    MakeOrThrow(&FontBold10, bold, SizeFor(10, o), 11);
    if (UseSystemFonts != 0) {
        FontBold13 = MakeWithFallbacks(&bold, firstFallback, SizeFor(13, o), &error);
        if (FontBold13 == nullptr) throw QDTextException{5, static_cast<uint32_t>(error)};
    } else {
        FontBold13 = MakeFont(bold, SizeFor(13, o), &error);
        // FreeType's code is not passed on in this branch, so step 5 with error 0 means the bold
        // face failed without fallbacks being tried.
        if (FontBold13 == nullptr) throw QDTextException{5, 0};
    }
    MakeOrThrow(&FontIcon16, icon, SizeFor(16, o), 6);
    MakeOrThrow(&FontIcon10, icon, SizeFor(10, o), 7);
    MakeOrThrow(&FontIcon13, icon, SizeFor(13, o), 8);
    MakeOrThrow(&FontBold13Alt, bold, SizeFor(13, o), 9);
    MakeOrThrow(&FontItalic13, italic, SizeFor(13, o), 9);
    // The one size without the language offset: 15 points in every language.
    MakeOrThrow(&FontBoldItalic15, boldItalic, SizeFor(15, 0), 9);
    MakeOrThrow(&FontText16, regular, SizeFor(16, o), 9);
    MakeOrThrow(&FontBold16, bold, SizeFor(16, o), 9);
    MakeOrThrow(&FontBold30, bold, SizeFor(30, o), 9);
    MakeOrThrow(&FontBold36, bold, SizeFor(36, o), 9);
    MakeOrThrow(&FontBold72, bold, SizeFor(72, o), 9);

    // Reached only once every font exists, so a throw above leaves the drawing set and the main
    // record as they were.
    FontRegular = FontText13;
    FontSmall = FontText10;
    FontBold = FontBold13;
    FontIconLarge = FontIcon16;
    FontIconSmall = FontIcon10;
    FontIconMedium = FontIcon13;
    // The main view has no fallback fonts, so users of the drawing set must expect null in these
    // two.
    FontFallback = nullptr;
    FontFallbackSmall = nullptr;
    if (GuiContext* main = GuiContextRecord(3); main != nullptr) {
        main->fonts = {FontText13, FontText10, FontBold13, FontIcon16, FontIcon10, FontIcon13, nullptr, nullptr};
        // Records the scale these fonts were sized for.
        main->backingScale = BackingScaleX;
    }
    return true;
}

bool GLLoadMenuFonts(GuiContext* context) {
    const int32_t language = GetUILanguage();
    const bool systemFaces =
        language == kUILanguageJapanese || language == kUILanguageKorean || language == kUILanguageChinese;
    if (systemFaces) UseSystemFonts = 1;
    const char16_t* regular = u"Lato-Regular.ttf";
    const char16_t* bold = u"Lato-Black.ttf";
    if (language == kUILanguageJapanese) {
        regular = bold = u"/System/Library/Fonts/Hiragino Sans GB.ttc";
    } else if (language == kUILanguageKorean) {
        regular = bold = u"/System/Library/Fonts/AppleSDGothicNeo.ttc";
    } else if (language == kUILanguageChinese) {
        regular = bold = u"/System/Library/Fonts/PingFang.ttc";
    }
    const char16_t* icon = u"Font Awesome 6 Pro-Solid-900.otf";
    const char16_t* fallback = u"/System/Library/Fonts/LucidaGrande.ttc";
    // Text is 14 points for the system faces and 15 for Lato, while icons are sized from 14 points
    // in every language.
    const int32_t s = ToBackingX(systemFaces ? 14 : 15);
    const int32_t s14 = ToBackingX(14);
    // Takes numerator twelfths of a size and rounds half up: 15 with 10 gives 12.5 and so 13, and
    // 14 with 16 gives 18.67 and so 19.
    const auto scaled = [](int32_t size, int32_t numerator) {
        return static_cast<uint32_t>(static_cast<double>(size) * numerator / 12 + 0.5);
    };
    // The slots are overwritten without deleting what they hold, so a record that already has
    // fonts must be freed first.
    GuiFontSet& fonts = context->fonts;
    const struct {
        FTFont** slot;
        const char16_t* face;
        uint32_t size;
    } steps[] = {
        {&fonts.regular, regular, static_cast<uint32_t>(s)},
        {&fonts.bold, bold, static_cast<uint32_t>(s)},
        {&fonts.small, regular, scaled(s, 10)},
        {&fonts.iconLarge, icon, scaled(s14, 16)},
        {&fonts.iconSmall, icon, scaled(s14, 10)},
        {&fonts.iconMedium, icon, static_cast<uint32_t>(s14)},
        {&fonts.fallback, fallback, static_cast<uint32_t>(s)},
        {&fonts.fallbackSmall, fallback, scaled(s, 10)},
    };
    // Updated before any font is made, so it changes even when the load then fails.
    MenuFontPixelSize = static_cast<float>(s14);
    for (const auto& step : steps) {
        FT_Error error = 0;
        *step.slot = MakeFont(step.face, step.size, &error);
        // The failed slot is now null, later slots keep their previous contents and the recorded
        // backing scale is unchanged.
        if (*step.slot == nullptr) return false;
    }
    context->backingScale = BackingScaleX;
    return true;
}

void ReloadMenuFonts(GuiContext* context) {
    // Must come before the load, which would otherwise overwrite the only pointers to the old
    // fonts.
    FreeContextFonts(context);
    GLLoadMenuFonts(context);
}

void DeleteFont(FTFont** slot) {
    delete *slot;
    *slot = nullptr;
}

void FreeGuiFonts() {
    // Only the owning slots are deleted. Texture fonts release their GL textures when destroyed,
    // so the main view's context must be current.
    for (FTFont** slot : {&FontText10, &FontBold10, &FontText11, &FontText12, &FontItalic12, &FontText13,
                          &FontItalic13, &FontBold13, &FontBold13Alt, &FontBoldItalic15, &FontText16,
                          &FontItalic16, &FontBold16, &FontBold30, &FontBold36, &FontBold72, &FontIcon16,
                          &FontIcon10, &FontIcon13}) {
        DeleteFont(slot);
    }
    // Emptied without deleting: these may name fonts just destroyed above, and a second delete
    // would free them twice.
    for (FTFont** slot : {&FontRegular, &FontSmall, &FontBold, &FontIconLarge, &FontIconSmall, &FontIconMedium,
                          &FontFallback, &FontFallbackSmall}) {
        *slot = nullptr;
    }
    // The main record held the same pointers, so it is cleared along with them.
    if (GuiContext* main = GuiContextRecord(3); main != nullptr) main->fonts = {};
}

bool IsBoldFont(const FTFont* font) {
    // Needed because unloaded slots are null too, and a null font would otherwise compare equal to
    // them.
    if (font == nullptr) return false;
    // Compares identity, not style, so a menu window's own bold font answers false.
    return font == FontBold10 || font == FontBold13 || font == FontBold13Alt || font == FontBold16 ||
           font == FontBold36 || font == FontBold72;
}

FTFont* GuiFontById(uint32_t fontId) {
    // Ids 0, 12, 13 and 14 read the drawing set and so follow the view being drawn; the others
    // name the main view's own slots.
    switch (fontId) {
        case 0: return FontSmall;
        case 1: return FontBold10;
        case 2: return FontText13;
        case 3: return FontItalic13;
        case 4: return FontBoldItalic15;
        case 5: return FontBold13;
        case 6: return FontBold13Alt;
        case 7: return FontText16;
        case 8: return FontBold16;
        case 9: return FontBold30;
        case 10: return FontBold36;
        case 11: return FontBold72;
        case 12: return FontIconLarge;
        case 13: return FontIconMedium;
        case 14: return FontFallback;
        case 15: return FontItalic12;
        default: return FontText13;
    }
}
