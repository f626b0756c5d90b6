// GLDrawText: the single-line path (longest fitting prefix, alignments, baseline shifts), the wrapped path
// over the process-wide simple layout (ellipsis at a space when the text does not fit), measuring, the
// precomposed copy for the system-font languages and their doubled bold. Main thread, GL context current.
#include "gui/toolkit/gl_draw_text.h"

#include <GL/gl.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/icon_glyph_stand_ins.h"
#include "platform/backing_scale.h"
#include "platform/message_text.h"
#include "platform/mouse_tracking.h"

namespace {

// The one simple layout every wrapped text is laid out with; made on first use, freed at exit.
FTSimpleLayout& GuiTextLayout() {
    // Settings stay in this shared layout between calls, so DrawPass runs SetUpLayout before it
    // measures or draws wrapped text.
    static std::unique_ptr<FTSimpleLayout> layout = std::make_unique<FTSimpleLayout>();
    return *layout;
}

// UTF-16 to the wide characters FTGL takes; a lone surrogate becomes U+FFFD.
std::wstring ToWide(const std::u16string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        // Joins a high and a low surrogate into one character and skips the second unit: D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            wide.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            wide.push_back(static_cast<wchar_t>(unit));
        }
    }
    return wide;
}

// Composes a letter and its combining marks into one character where Unicode has one. If ICU
// fails, the text is used as it came. The normalizer belongs to ICU and must not be deleted.
std::u16string Precomposed(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return text;
    icu::UnicodeString source(text.data(), static_cast<int32_t>(text.size()));
    icu::UnicodeString result = nfc->normalize(source, status);
    if (U_FAILURE(status)) return text;
    return std::u16string(result.getBuffer(), static_cast<size_t>(result.length()));
}

// Width in backing pixels of the first length characters; -1 measures the whole string.
float BBoxWidth(FTFont* font, const std::wstring& text, int length) {
    const FTBBox box = font->BBox(text.c_str(), length);
    return box.Upper().Xf() - box.Lower().Xf();
}

// Alpha sits in the top byte but goes to GL last: 0x80FF0000 is red 255 with alpha 128.
void SetColour(uint32_t colour) {
    glColor4ub(static_cast<GLubyte>(colour >> 16), static_cast<GLubyte>(colour >> 8), static_cast<GLubyte>(colour),
               static_cast<GLubyte>(colour >> 24));
}

// Takes points, but the fonts measure in backing pixels, so the line length is converted.
void SetUpLayout(FTFont* font, int32_t left, int32_t right) {
    FTSimpleLayout& layout = GuiTextLayout();
    layout.SetLineLength(static_cast<float>(ToBackingX(right - left)));
    layout.SetFont(font);
    layout.SetLineSpacing(1.2f);
}

// Compares pointers, so a font counts as an icon font only while one of these globals holds it;
// SelectGuiContext changes the last three.
bool IsIconFont(const FTFont* font) {
    return font == FontIcon16 || font == FontIcon10 || font == FontIcon13 || font == FontIconLarge ||
           font == FontIconSmall || font == FontIconMedium;
}

// Pixels added to the baseline, where y grows downwards: -1 raises the text.
int32_t ShiftFor(FTFont* font) {
    if (font == FontIconLarge) return -1;
    if (font == FontIconSmall || font == FontIconMedium) return 0;
    return FontBaselineShift;
}

// One pass of GLDrawText; false when nothing was drawn and no further pass should run.
bool DrawPass(FTFont* font, const std::wstring& text, Rect32* rect, uint32_t flags, uint32_t colour) {
    const int32_t left = ToBackingX(rect->left);
    const int32_t right = ToBackingX(rect->right);
    const int32_t top = ToBackingY(rect->top);
    const int32_t bottom = ToBackingY(rect->bottom);
    const float faceSize = static_cast<float>(font->FaceSize());

    // Measuring comes before the empty checks, so an empty text or a rectangle without width still
    // gets an extent. The texture state is saved because FTGL may create glyph textures while it
    // measures.
    if ((flags & kTextMeasureOnly) != 0) {
        glPushAttrib(GL_TEXTURE_BIT);
        float width = 0;
        float height = faceSize;
        if ((flags & kTextWrap) != 0) {
            SetUpLayout(font, rect->left, rect->right);
            const FTBBox box = GuiTextLayout().BBox(text.c_str());
            width = box.Upper().Xf() - box.Lower().Xf();
            height = static_cast<float>(static_cast<int32_t>(box.Upper().Yf() - box.Lower().Yf() + 0.5f + 11.0f));
        } else {
            width = BBoxWidth(font, text, -1);
        }
        glPopAttrib();
        // Rounds in pixels, then again in points: left 20, width 50.4 and scale 2 give (20 + 50) /
        // 2 + 0.5, cut to 35.
        rect->right = static_cast<int32_t>((left + static_cast<int32_t>(width + 0.5f)) / BackingScaleX + 0.5f);
        rect->bottom = static_cast<int32_t>((top + height) / BackingScaleY + 0.5f);
        return true;
    }
    if (rect->right <= rect->left || text.empty()) return false;

    float baseline = faceSize + static_cast<float>(top);
    glPushAttrib(GL_TEXTURE_BIT);
    if ((flags & kTextWrap) == 0) {
        int n = static_cast<int>(text.size());
        int32_t w = static_cast<int32_t>(BBoxWidth(font, text, n) + 0.5f);
        // Drops one character at a time from the end and measures again. The final w belongs to
        // the prefix that is drawn, so the alignments below place the shortened text.
        while (w > right - left && n > 0) {
            --n;
            w = n > 0 ? static_cast<int32_t>(BBoxWidth(font, text, n) + 0.5f) : 0;
        }
        if (n > 0) {
            int32_t x = left;
            if ((flags & kTextAlignRight) != 0) x = right - w;
            // Centring overrides right alignment when both flags are set, while the wrapped path
            // prefers right.
            if ((flags & kTextCentreHorizontally) != 0) x = static_cast<int32_t>(((right + left) - w) * 0.5 + 0.5);
            if ((flags & kTextCentreVertically) != 0) {
                // The descender is negative, which lifts the baseline: top 0, bottom 40, face size
                // 20 and descender -4 give 30 - 4 + 0.5, cut to 26.
                baseline = static_cast<float>(
                    static_cast<int32_t>((bottom + top + faceSize) * 0.5f + font->Descender() + 0.5f));
            } else if ((flags & kTextAlignBottom) != 0) {
                baseline = static_cast<float>(static_cast<int32_t>(font->Descender() + bottom));
            }
            baseline += static_cast<float>(ShiftFor(font));
            glPushMatrix();
            // Glyphs are built with y upwards and the view counts y downwards, so the axis is
            // flipped and the baseline negated to match.
            glScalef(1, -1, 1);
            SetColour(colour);
            font->Render(text.c_str(), n, FTPoint(x, -baseline, 0), FTPoint(), FTGL::RENDER_ALL);
            glPopMatrix();
        }
    } else {
        SetUpLayout(font, rect->left, rect->right);
        FTSimpleLayout& layout = GuiTextLayout();
        const FTBBox box = layout.BBox(text.c_str());
        const int32_t h =
            static_cast<int32_t>((box.Upper().Yf() - box.Lower().Yf() + 0.5f + 11.0f) / BackingScaleY + 0.5f);
        const int32_t avail = rect->bottom - rect->top;
        // The face size in points, so that the fit test compares one unit; the test is signed, so a
        // rectangle lower than one line does not fit either.
        const float f = faceSize / BackingScaleY;
        std::wstring drawn = text;
        bool draw = true;
        // Fitting needs one face size to spare: with 100 points available and a face size of 12, a
        // text up to 88 high fits.
        if (static_cast<float>(avail) - f < static_cast<float>(h)) {
            const int32_t length = static_cast<int32_t>(text.size());
            // Estimates how many characters fit from the share of the height: 200 characters, h
            // 150, avail 100 and f 10 keep 200 / 150 x 90 = 120. A negative result skips the
            // search, so nothing is drawn.
            const int32_t keep = static_cast<int32_t>(static_cast<double>(length) / h * (avail - f) + 0.5);
            int32_t k = keep == length ? keep - 1 : keep;
            if (k > length) k = length;
            draw = false;
            for (; k >= 1; --k) {
                // Cuts only at a space, which the ellipsis replaces: "one two three" with k = 8
                // becomes "one two" and the ellipsis. Without a space in reach, nothing is drawn.
                if (text[static_cast<size_t>(k - 1)] == L' ') {
                    drawn = text.substr(0, static_cast<size_t>(k));
                    drawn.back() = static_cast<wchar_t>(0x2026);
                    draw = true;
                    break;
                }
            }
        } else if (avail > h) {
            const int32_t d = ToBackingY(avail - h);
            if ((flags & kTextCentreVertically) != 0) {
                baseline += static_cast<float>(d / 2);
            } else if ((flags & kTextAlignBottom) != 0) {
                baseline += static_cast<float>(d);
            }
        }
        if (draw) {
            FTGL::TextAlignment alignment = FTGL::ALIGN_LEFT;
            if ((flags & kTextAlignRight) != 0) {
                alignment = FTGL::ALIGN_RIGHT;
            } else if ((flags & kTextCentreHorizontally) != 0) {
                alignment = FTGL::ALIGN_CENTER;
            }
            // Set for every drawing, because the shared layout still has the alignment of the text
            // before.
            layout.SetAlignment(alignment);
            glPushMatrix();
            // Moves to the first line's baseline before flipping y, so the layout can render from
            // the origin.
            glTranslatef(static_cast<float>(left), baseline, 0);
            glScalef(1, -1, 1);
            SetColour(colour);
            layout.Render(drawn.c_str(), -1, FTPoint(), FTGL::RENDER_ALL);
            glPopMatrix();
        }
    }
    glPopAttrib();
    return true;
}

}  // namespace

void GLDrawText(FTFont* font, const char16_t* text, Rect32* rect, uint32_t flags, uint32_t colour) {
    if (font == nullptr) return;
    std::u16string source(text != nullptr ? text : u"");
    const int32_t language = GetUILanguage();
    if (!source.empty() &&
        (language == kUILanguageJapanese || language == kUILanguageKorean || language == kUILanguageChinese)) {
        source = Precomposed(source);
    }
    std::wstring wide = ToWide(source);
    // Icon characters are exchanged before any measuring, so widths are those of the glyphs drawn.
    if (IsIconFont(font)) {
        for (wchar_t& character : wide) {
            character = static_cast<wchar_t>(IconGlyphFor(static_cast<uint32_t>(character)));
        }
    }
    const bool measuring = (flags & kTextMeasureOnly) != 0;
    // Bold system fonts are drawn twice, the second time one point to the right, to thicken the
    // strokes. Measuring takes one pass, so its result goes into the caller's rectangle.
    const int passes = !measuring && UseSystemFonts != 0 && IsBoldFont(font) ? 2 : 1;
    Rect32 shifted = *rect;
    for (int pass = 0; pass < passes; ++pass) {
        Rect32* target = rect;
        if (pass == 1) {
            shifted.left += 1;
            shifted.right += 1;
            target = &shifted;
        }
        if (!DrawPass(font, wide, target, flags, colour)) return;
    }
}
