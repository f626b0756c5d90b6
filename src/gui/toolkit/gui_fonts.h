// The interface's texture fonts: the main view's fonts in their named slots, the drawing set the text
// routines read, the font ids the panels address fonts by, and the face chosen by the interface language.
// Fonts are FTGL texture fonts over FreeType; each lives in the GL context current when it was made.
// Main thread, with the main view's context current.
#pragma once

#include <FTGL/ftgl.h>

#include <cstdint>
#include <string>

// Thrown when a main-view font cannot be made: step names the font, error is FreeType's error code
// (0 when the failure was not retried).
struct QDTextException {
    uint32_t step;
    uint32_t error;
};

// The eight fonts of one GL context, in the order of the drawing set.
struct GuiFontSet {
    FTFont* regular;
    FTFont* small;
    FTFont* bold;
    FTFont* iconLarge;
    FTFont* iconSmall;
    FTFont* iconMedium;
    FTFont* fallback;
    FTFont* fallbackSmall;
};

struct GuiContext;

// The main view's fonts (none until GLLoadViewFonts).
extern FTFont* FontText10;
extern FTFont* FontBold10;
extern FTFont* FontText11;
extern FTFont* FontText12;
extern FTFont* FontItalic12;
extern FTFont* FontText13;
extern FTFont* FontItalic13;
extern FTFont* FontBold13;
extern FTFont* FontBold13Alt;
extern FTFont* FontBoldItalic15;
extern FTFont* FontText16;
extern FTFont* FontItalic16;
extern FTFont* FontBold16;
extern FTFont* FontBold30;
extern FTFont* FontBold36;
extern FTFont* FontBold72;
extern FTFont* FontIcon16;
extern FTFont* FontIcon10;
extern FTFont* FontIcon13;

// The drawing set: the fonts of the view being drawn (the main view's unless a menu window is drawn).
extern FTFont* FontRegular;
extern FTFont* FontSmall;
extern FTFont* FontBold;
extern FTFont* FontIconLarge;
extern FTFont* FontIconSmall;
extern FTFont* FontIconMedium;
extern FTFont* FontFallback;
extern FTFont* FontFallbackSmall;

// Set once the interface language is Japanese, Korean or Chinese; never cleared.
extern uint8_t UseSystemFonts;
// The baseline shift in pixels of the faces chosen for the main view (GLDrawText's single lines).
extern int32_t FontBaselineShift;

// Makes the main view's fonts for the interface language and fills the drawing set; true, or throws
// QDTextException. Japanese, Korean and Chinese fall back to other faces when the regular or the bold
// face cannot be loaded.
bool GLLoadViewFonts();

// The menu windows' icon size in pixels (14 points at the backing scale the menu fonts were made for).
extern float MenuFontPixelSize;

// Makes a menu window's eight fonts into its context record (that window's GL context current): the
// interface language's regular and bold faces, the icon face and the fallback face; false at the first font
// that fails (the fonts made so far stay in the record), else records BackingScaleX and answers true.
bool GLLoadMenuFonts(GuiContext* context);

// Frees a menu window's fonts and makes them again (after its backing scale changed).
void ReloadMenuFonts(GuiContext* context);

// Deletes every font of the main view once and empties the drawing set.
void FreeGuiFonts();

// Deletes the font in the slot and empties the slot; an empty slot is left alone.
void DeleteFont(FTFont** slot);

// True for FontBold10, FontBold13, FontBold13Alt, FontBold16, FontBold36 and FontBold72.
bool IsBoldFont(const FTFont* font);

// The font held by the slot of a font id (0-15); any id above 15 gives FontText13.
FTFont* GuiFontById(uint32_t fontId);

// The file a face name stands for: the Resources folder's file of that name, else the system's copy of the
// face; the macOS system faces named by the interface become the system faces that stand in for them.
// The path is in the 8-bit system encoding. The icon face's missing glyphs: icon_glyph_stand_ins.h.
std::string FontFacePath(const char16_t* faceName);
