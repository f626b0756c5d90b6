// Draws the skin images (see skin_images.h): flat bars, panels, handles, borders and keys in the
// editor's colours, simple icons for the tools, transport, effects and window buttons (the "On" image of
// a pair in the highlight colour), the Korvo word mark "Logo.png" and the 1024 x 512 credits box.
// Single-threaded.
#include "skin_images.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "gui/toolkit/skin_image_names.h"

namespace {

// Components run from 0 to 1, as cairo takes them, so the highlight's 8-bit values are divided by
// 255.
struct Colour {
    double r, g, b;
};

// The editor's colours: the dark ground, the panel grey, the light blue of selections and highlights.
constexpr Colour kGround{0.10, 0.10, 0.12};
constexpr Colour kPanel{0.20, 0.21, 0.24};
constexpr Colour kPanelLight{0.30, 0.31, 0.35};
constexpr Colour kHighlight{138 / 255.0, 194 / 255.0, 242 / 255.0};
constexpr Colour kInk{0.86, 0.87, 0.90};
constexpr Colour kRecord{0.85, 0.18, 0.16};

// The size test comes first because the unsigned subtraction would wrap for a text shorter than
// the ending, and substr would then throw.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Needs no size test: substr cuts the count down to what the text has, so a shorter text just
// compares unequal.
bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The source colour stays set after a fill or stroke, so shapes drawn later keep it until the next
// call.
void SetColour(cairo_t* cr, Colour colour, double alpha = 1.0) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

// Only adds the path; the caller fills or strokes it. The radius must be at most half the shorter
// side.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // Without a new sub-path, cairo would join the first arc to whatever point the path had
    // reached before.
    cairo_new_sub_path(cr);
    // y grows downwards, so -90 degrees points up: the arcs run clockwise from the top right
    // corner, and cairo adds the straight edges between them.
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

// A flat panel filling the image with a one-pixel rim.
void FlatPanel(cairo_t* cr, int w, int h, Colour fill, double radius) {
    // The half-pixel inset puts the one-pixel rim exactly on the outermost pixels: at w = 48 the
    // path runs from 0.5 to 47.5 and its stroke covers 0 to 1 and 47 to 48.
    RoundedRect(cr, 0.5, 0.5, w - 1.0, h - 1.0, radius);
    SetColour(cr, fill);
    // Keeps the path, which a plain fill would clear, for the rim stroke below.
    cairo_fill_preserve(cr);
    SetColour(cr, kPanelLight);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
}

// A bar shaded from top to bottom.
void ShadedBar(cairo_t* cr, int w, int h, Colour top, Colour bottom) {
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(shade, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only gives up the one from the
    // create call.
    cairo_pattern_destroy(shade);
}

// Icon shapes, drawn in a 48-unit square.
void Triangle(cairo_t* cr, double x, double y, double size) {
    cairo_move_to(cr, x, y);
    // The factor 0.87 is about half the square root of 3, which makes the sides nearly equal.
    // Play's triangle, at x = 17 with size 24, has its tip near (37.9, 24).
    cairo_line_to(cr, x + size * 0.87, y + size / 2);
    cairo_line_to(cr, x, y + size);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void CurvedArrow(cairo_t* cr, bool forward) {
    cairo_save(cr);
    if (!forward) {
        // Mirrors the drawing about the middle of the square: x becomes 48 - x, so the arrow tip
        // at 35 lands at 13. The restore at the end keeps the mirroring from later shapes.
        cairo_translate(cr, 48, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_set_line_width(cr, 4);
    // With y downwards, the angles from pi to 2 pi trace the upper half of the circle, from (13,
    // 28) to (35, 28), where the arrow head sits.
    cairo_arc(cr, 24, 28, 11, M_PI, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 29, 26);
    cairo_line_to(cr, 41, 26);
    cairo_line_to(cr, 35, 35);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The icon for an image name without its "On" and ".png".
void IconShape(cairo_t* cr, std::string_view base) {
    // The first match wins, so the order of the tests matters: a name containing "Play" gets the
    // triangle whatever else it holds, and the two exact Record names must come before the general
    // "Record" prefix. The colour is the one the caller set, except in the Record branches, which
    // set their own.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 4);
    if (Contains(base, "Play")) {
        Triangle(cr, 17, 12, 24);
    } else if (Contains(base, "Stop")) {
        cairo_rectangle(cr, 14, 14, 20, 20);
        cairo_fill(cr);
    } else if (Contains(base, "Pause")) {
        cairo_rectangle(cr, 14, 12, 7, 24);
        cairo_rectangle(cr, 27, 12, 7, 24);
        cairo_fill(cr);
    } else if (Contains(base, "ToStart")) {
        cairo_rectangle(cr, 12, 12, 4, 24);
        cairo_fill(cr);
        cairo_move_to(cr, 36, 12);
        cairo_line_to(cr, 17, 24);
        cairo_line_to(cr, 36, 36);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (Contains(base, "Forward")) {
        Triangle(cr, 8, 14, 20);
        Triangle(cr, 24, 14, 20);
    } else if (Contains(base, "Repeat")) {
        // Stops 0.3 radians short on both sides of the rightmost point, leaving a gap that tells
        // the loop from a closed ring.
        cairo_arc(cr, 24, 24, 11, 0.3, 2 * M_PI - 0.3);
        cairo_stroke(cr);
        if (EndsWith(base, "No")) {
            cairo_move_to(cr, 10, 38);
            cairo_line_to(cr, 38, 10);
            cairo_stroke(cr);
        }
    } else if (base == "RecordMIDI" || base == "RecordAudio") {
        // The input kinds (Input panel rows, the armed record button): a small record dot over a
        // keyboard of three keys for MIDI, over a swelling wave for audio.
        SetColour(cr, kRecord);
        cairo_arc(cr, 13, 12, 7, 0, 2 * M_PI);
        cairo_fill(cr);
        SetColour(cr, kInk);
        if (base == "RecordMIDI") {
            cairo_set_line_width(cr, 2.5);
            cairo_rectangle(cr, 10, 22, 30, 18);
            cairo_move_to(cr, 20, 22);
            cairo_line_to(cr, 20, 40);
            cairo_move_to(cr, 30, 22);
            cairo_line_to(cr, 30, 40);
            cairo_stroke(cr);
            // The black keys are 6 wide and centred on the dividing lines at 20 and 30, covering
            // 17 to 23 and 27 to 33.
            cairo_rectangle(cr, 17, 22, 6, 10);
            cairo_rectangle(cr, 27, 22, 6, 10);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, 6, 32);
            // The amplitude grows from 2.25 at the first step to 11 at the last, so the wave stays
            // between y = 21 and 43 while x runs from 7 to 42, about four periods.
            for (int i = 1; i <= 36; ++i) cairo_line_to(cr, 6 + i, 32 + (2 + i * 0.25) * std::sin(i * 0.7));
            cairo_stroke(cr);
        }
    } else if (StartsWith(base, "Record")) {
        SetColour(cr, kRecord);
        cairo_arc(cr, 24, 24, Contains(base, "Large") ? 16 : 11, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (base == "Home") {
        cairo_move_to(cr, 10, 24);
        cairo_line_to(cr, 24, 11);
        cairo_line_to(cr, 38, 24);
        cairo_move_to(cr, 15, 22);
        cairo_line_to(cr, 15, 37);
        cairo_line_to(cr, 33, 37);
        cairo_line_to(cr, 33, 22);
        cairo_stroke(cr);
    } else if (base == "Copy") {
        cairo_rectangle(cr, 12, 12, 18, 18);
        cairo_rectangle(cr, 19, 19, 18, 18);
        cairo_stroke(cr);
    } else if (base == "Delete" || base == "CloseWindow") {
        cairo_move_to(cr, 14, 14);
        cairo_line_to(cr, 34, 34);
        cairo_move_to(cr, 34, 14);
        cairo_line_to(cr, 14, 34);
        cairo_stroke(cr);
    } else if (base == "Undo" || base == "Redo") {
        CurvedArrow(cr, base == "Redo");
    } else if (base == "Minimize") {
        cairo_move_to(cr, 12, 32);
        cairo_line_to(cr, 36, 32);
        cairo_stroke(cr);
    } else if (base == "Maximize" || base == "FullScreen") {
        cairo_rectangle(cr, 12, 12, 24, 24);
        cairo_stroke(cr);
    } else if (base == "Restore") {
        // The whole front window, then only the top and right edges of the one behind it, so no
        // hidden lines show.
        cairo_rectangle(cr, 12, 18, 18, 18);
        cairo_move_to(cr, 18, 12);
        cairo_line_to(cr, 36, 12);
        cairo_line_to(cr, 36, 30);
        cairo_stroke(cr);
    } else if (Contains(base, "SlideUp") || Contains(base, "MakeLouder") || Contains(base, "HighPass")) {
        cairo_move_to(cr, 12, 34);
        cairo_line_to(cr, 24, 14);
        cairo_line_to(cr, 36, 34);
        cairo_stroke(cr);
    } else if (Contains(base, "SlideDown") || Contains(base, "MakeQuieter") || Contains(base, "LowPass")) {
        cairo_move_to(cr, 12, 14);
        cairo_line_to(cr, 24, 34);
        cairo_line_to(cr, 36, 14);
        cairo_stroke(cr);
    } else if (Contains(base, "Vibrato") || Contains(base, "Pitch")) {
        cairo_move_to(cr, 8, 24);
        for (int i = 1; i <= 32; ++i) cairo_line_to(cr, 8 + i, 24 + 8 * std::sin(i * 0.45));
        cairo_stroke(cr);
    } else {
        // Every other tool, effect and repair: a ring with as many spokes as the name has capitals, so
        // the icons tell each other apart.
        int capitals = 0;
        for (char c : base) capitals += (c >= 'A' && c <= 'Z') ? 1 : 0;
        cairo_arc(cr, 24, 24, 12, 0, 2 * M_PI);
        cairo_stroke(cr);
        // One spoke more than the capitals counted, so the division below is by at least 1 even
        // for a name without capitals. Two capitals give three spokes, at 0, 120 and 240 degrees.
        for (int spoke = 0; spoke < capitals + 1; ++spoke) {
            const double angle = spoke * 2 * M_PI / (capitals + 1);
            cairo_move_to(cr, 24, 24);
            cairo_line_to(cr, 24 + 8 * std::cos(angle), 24 + 8 * std::sin(angle));
        }
        cairo_stroke(cr);
    }
}

// Expects a coordinate system of 48 x 48 units; DrawSkin scales the context to that. The tinted
// square goes first so that the icon lies on top of it.
void Icon(cairo_t* cr, std::string_view base, bool on) {
    if (on) {
        RoundedRect(cr, 2, 2, 44, 44, 8);
        SetColour(cr, kHighlight, 0.35);
        cairo_fill(cr);
    }
    SetColour(cr, on ? kHighlight : kInk);
    IconShape(cr, base);
}

// Strokes the letters of "KORVO" in a 5 x 8 unit grid per letter, scaled by unit from (x, y).
void WordMark(cairo_t* cr, double x, double y, double unit) {
    auto line = [&](double x0, double y0, double x1, double y1) {
        cairo_move_to(cr, x + x0 * unit, y + y0 * unit);
        cairo_line_to(cr, x + x1 * unit, y + y1 * unit);
    };
    auto ring = [&](double cx) {
        // The scaling turns a unit circle into an ellipse 4.4 units wide and 8 high. It is undone
        // before the caller strokes, so the pen keeps an even width; the path survives the
        // restore.
        cairo_save(cr);
        cairo_translate(cr, x + cx * unit, y + 4 * unit);
        cairo_scale(cr, 2.2 * unit, 4 * unit);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    line(0, 0, 0, 8);  // K
    line(4, 0, 0, 4.5);
    line(1.5, 3, 4.5, 8);
    ring(8.5);  // O
    line(13, 0, 13, 8);  // R
    // The curve starts at the current point, which the stem has left at its foot, so the pen first
    // returns to the top.
    cairo_move_to(cr, x + 13 * unit, y);
    cairo_curve_to(cr, x + 18 * unit, y, x + 18 * unit, y + 4.5 * unit, x + 13 * unit, y + 4.5 * unit);
    line(14.5, 4.5, 17, 8);
    line(19, 0, 21.5, 8);  // V
    line(21.5, 8, 24, 0);
    ring(28);  // O
}

void Logo(cairo_t* cr, int w, int h) {
    (void)w;
    cairo_set_line_width(cr, 9);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, kInk);
    // At 10 pixels a unit the letters are 80 high; in the 100-pixel image they run from y = 10 to
    // 90 and end at x = 24 + 302 = 326, just before the pitch line.
    WordMark(cr, 24, (h - 8 * 10) / 2.0, 10);
    cairo_stroke(cr);
    // A small rising pitch line beside the word.
    SetColour(cr, kHighlight);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, 330, 70);
    cairo_curve_to(cr, 345, 20, 360, 90, 380, 30);
    cairo_stroke(cr);
}

// The credits box: the image is 1024 x 512 but the frame lays the credits text over a 636 x 420 box at
// its top-left corner, so everything is drawn inside that box and the rest stays transparent. The word
// mark sits above the text (which starts 110 points down) and the note bars below it (it ends near 355).
void Credits(cairo_t* cr, int w, int h) {
    (void)w;
    (void)h;
    constexpr int kBoxWidth = 636;
    constexpr int kBoxHeight = 420;
    FlatPanel(cr, kBoxWidth, kBoxHeight, kGround, 24);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    constexpr double kUnit = 8;
    // The width in units of the path WordMark builds, needed for centring: 241.6 pixels, so the
    // word starts at x = 197.2. Change it together with the letters.
    constexpr double kMarkWidth = 30.2 * kUnit;
    WordMark(cr, (kBoxWidth - kMarkWidth) / 2.0, 24, kUnit);
    cairo_stroke(cr);
    // A short run of note bars under the text, rising left to right.
    for (int bar = 0; bar < 6; ++bar) {
        SetColour(cr, kHighlight, 0.95 - bar * 0.07);
        // Bars 76 wide every 92 pixels leave gaps of 16. The last starts at x = 508 and y = 370,
        // so it ends at 584, inside the box and still below the text. Radius 6 is half the height,
        // giving round ends.
        RoundedRect(cr, 48 + bar * 92, 390 - bar * 4, 76, 12, 6);
        cairo_fill(cr);
    }
}

void Starburst(cairo_t* cr, int w, int h) {
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    // White throughout; only the opacity falls, from full at the centre to half at 30% of the
    // radius and nothing at the rim. In the 32-pixel image the half point is 4.8 pixels out.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, w / 2.0);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0.3, 1, 1, 1, 0.5);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_arc(cr, cx, cy, w / 2.0, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    (void)h;
}

struct SkinSize {
    int width;
    int height;
};

// The image's size in pixels: twice its size in points.
SkinSize SizeOf(std::string_view name) {
    if (name == "Logo.png") return {400, 100};
    if (name == "QuendalCredits.png") return {1024, 512};
    if (name == "Starburst_Small.png") return {32, 32};
    if (name == "Starburst_Large.png") return {128, 128};
    if (StartsWith(name, "MenuItem")) return {64, 44};
    if (name == "MenuEdge.png") return {16, 64};
    if (StartsWith(name, "MenuArrow")) return {24, 24};
    if (StartsWith(name, "ScrollHandle")) return {24, 32};
    if (StartsWith(name, "LoadingBar")) return {256, 24};
    if (name == "SliderTrough.png") return {64, 16};
    if (StartsWith(name, "SliderGrip")) return {24, 24};
    if (StartsWith(name, "WhiteKey")) return {96, 28};
    if (StartsWith(name, "BlackKey")) return {60, 16};
    if (name == "SelectionBand.png") return {32, 32};
    if (name == "FepMix.png") return {64, 44};
    if (StartsWith(name, "MixesPane") && Contains(name, "Button")) return {40, 40};
    return {48, 48};
}

// Draws one skin image into a w x h surface.
void DrawSkin(cairo_t* cr, std::string_view name, int w, int h) {
    // Drops ".png"; the name must end in an extension of four characters.
    std::string_view base = name.substr(0, name.size() - 4);
    // Must be read before the suffix is cut off below. The test is case-sensitive, so a name
    // ending in "tion" does not count as on.
    const bool on = EndsWith(base, "On") || EndsWith(base, "OnHL") || base == "ToolbarActive";
    if (EndsWith(base, "OnHL")) {
        base.remove_suffix(4);
    } else if (EndsWith(base, "On")) {
        base.remove_suffix(2);
    }
    if (name == "Logo.png") return Logo(cr, w, h);
    if (name == "QuendalCredits.png") return Credits(cr, w, h);
    if (StartsWith(name, "Starburst")) return Starburst(cr, w, h);
    // Whole-name tests matter here: a name that only begins with "Menu" or "MixesPane" must go on
    // to its own drawing further down.
    if (base == "Menu" || base == "Tooltip" || StartsWith(base, "Toolbar") || base == "MixesPane" ||
        base == "InstrumentsPane" || base == "Window" || base == "OpenDrop") {
        return FlatPanel(cr, w, h, on ? kPanelLight : kPanel, 6);
    }
    if (base == "MenuItem" || base == "FepMix") return ShadedBar(cr, w, h, on ? kHighlight : kPanelLight, kPanel);
    if (base == "MenuEdge" || base == "WindowBorder" || base == "Border") {
        return FlatPanel(cr, w, h, kGround, 2);
    }
    if (StartsWith(base, "MenuArrow")) {
        SetColour(cr, on ? kHighlight : kInk);
        // Drawn directly in pixels of the 24 x 24 image, without the icon scaling: y runs from 6
        // to 18, centred in the height.
        return Triangle(cr, 8, 6, 12);
    }
    if (StartsWith(base, "ScrollHandle") || StartsWith(base, "SliderGrip")) {
        RoundedRect(cr, 1, 1, w - 2, h - 2, 6);
        SetColour(cr, on ? kHighlight : kInk, 0.85);
        return cairo_fill(cr);
    }
    if (base == "LoadingBar" || base == "SliderTrough") return ShadedBar(cr, w, h, kGround, kPanel);
    if (base == "LoadingBarProgress") return ShadedBar(cr, w, h, kHighlight, kPanelLight);
    if (base == "LoadingBarStop") {
        SetColour(cr, kRecord);
        // Only the last 24 pixels are painted, x = 232 to 256; the rest stays transparent, as a
        // new image surface starts out.
        cairo_rectangle(cr, w - 24, 0, 24, h);
        return cairo_fill(cr);
    }
    if (base == "SelectionBand") {
        cairo_rectangle(cr, 0, 0, w, h);
        SetColour(cr, kHighlight, 0.3);
        return cairo_fill(cr);
    }
    if (StartsWith(base, "WhiteKey") || StartsWith(base, "BlackKey")) {
        const bool white = StartsWith(base, "WhiteKey");
        // Keys mark their pressed state with the ending "Down", not with "On".
        const bool down = EndsWith(base, "Down");
        RoundedRect(cr, 0.5, 0.5, w - 1.0, h - 1.0, 3);
        if (white) {
            SetColour(cr, down ? kHighlight : Colour{0.95, 0.95, 0.95});
        } else {
            SetColour(cr, down ? kHighlight : Colour{0.05, 0.05, 0.06});
        }
        cairo_fill_preserve(cr);
        SetColour(cr, kGround);
        cairo_set_line_width(cr, 1);
        return cairo_stroke(cr);
    }
    std::string icon(base);
    // "Playback" has to go before the icon is chosen, since it contains "Play" and would give
    // every such name the triangle. The size test keeps a name that is nothing but the prefix from
    // becoming empty.
    for (const char* prefix : {"MixesPane", "Playback"}) {
        if (StartsWith(icon, prefix) && icon.size() > std::string_view(prefix).size()) {
            icon = icon.substr(std::string_view(prefix).size());
        }
    }
    // Leaves the bare name that the exact tests in IconShape need: "MixesPaneDeleteButton" has
    // become "DeleteButton" and now becomes "Delete".
    if (EndsWith(icon, "Button")) icon.resize(icon.size() - 6);
    cairo_save(cr);
    cairo_scale(cr, w / 48.0, h / 48.0);
    Icon(cr, icon, on);
    cairo_restore(cr);
}

bool WriteSkin(std::string_view name, const std::string& folder) {
    const SkinSize size = SizeOf(name);
    // Cairo's create calls return an object in an error state rather than null, so their results
    // go unchecked here and a failure shows up in the status of the PNG write.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    DrawSkin(cr, name, size.width, size.height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Joined without a separator, which is why the folder must end in "/".
    const std::string path = folder + std::string(name);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    // Released before the result is returned, so a failed write leaks nothing.
    cairo_surface_destroy(surface);
    if (!written) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written;
}

}  // namespace

bool WriteSkinImages(const std::string& folder) {
    for (const char* name : kSkinImageNames) {
        // Images written before a failure stay in the folder.
        if (!WriteSkin(name, folder)) return false;
    }
    return true;
}
