// The menus' shortcut display and text width (see menu_text.h). Relies on the drawing set's fonts
// (gui/toolkit/gui_fonts.h) and GLMeasureText (gui/toolkit/text_measure.h). Main thread.
#include "gui/toolkit/menu_text.h"

#include "gui/toolkit/gui_fonts.h"
#include "gui/toolkit/text_measure.h"

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c; }

// Whether text starts with prefix, ignoring ASCII case.
bool StartsWith(const char16_t* text, const char16_t* prefix) {
    for (size_t i = 0; prefix[i] != 0; ++i) {
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    }
    return true;
}

size_t Length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

struct Replacement {
    const char16_t* prefix;
    const char16_t* shown;
};

// Modifier prefixes, longest first, and their glyphs.
constexpr Replacement kModifiers[] = {
    {u"Ctrl+Shift+", u"\u21E7\u2318"}, {u"Ctrl+Alt+", u"\u2325\u2318"}, {u"Ctrl+", u"\u2318"},
    {u"Shift+", u"\u21E7"},            {u"Alt+", u"\u2325"},
};
// Key names shown as glyphs, each tested as a prefix of its own length.
constexpr Replacement kKeys[] = {
    {u"Left", u"\u2190"}, {u"Up", u"\u2191"},  {u"Right", u"\u2192"},
    {u"Down", u"\u2193"}, {u"Del", u"\u232B"}, {u"Enter", u"\u21B5"},
};

}  // namespace

void ShortcutText(char16_t* destination, const char16_t* source) {
    size_t n = 0;
    auto append = [&](const char16_t* text) {
        for (size_t i = 0; text[i] != 0 && n + 1 < static_cast<size_t>(kShortcutTextUnits); ++i) {
            destination[n++] = text[i];
        }
    };
    destination[0] = 0;
    if (source == nullptr || source[0] == 0) return;
    const char16_t* key = source;
    for (const Replacement& modifier : kModifiers) {
        if (StartsWith(source, modifier.prefix)) {
            append(modifier.shown);
            key = source + Length(modifier.prefix);
            break;
        }
    }
    const char16_t* shownKey = key;
    for (const Replacement& name : kKeys) {
        if (StartsWith(key, name.prefix)) {
            shownKey = name.shown;
            break;
        }
    }
    append(shownKey);
    destination[n] = 0;
}

int32_t MenuTextWidth(const char16_t* text, int32_t kind) {
    int32_t width = 0;
    int32_t height = 0;
    GLMeasureText(kind == 4 ? FontBold16 : FontRegular, text, &width, &height, 0, false);
    return width;
}
