// The build step that draws the interface's images with cairo and writes them as PNG files into the
// Resources folder given as the only argument: the pointer cursors as pairs, "name.png" of 32 x 32 pixels
// and "name_x2.png" of 64 x 64, each picture drawn once in a 32-unit square and scaled; then the skin
// images (skin_images.h). The drawing uses no clock, random number or font, so every run writes the same
// pixels. Also writes the scripting module's object tree page, "FepScript Object Tree.pdf", in the
// system's fonts. Single-threaded.
#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "skin_images.h"

namespace {

// A picture drawn in a 32 x 32 unit square, y downwards.
using Picture = void (*)(cairo_t* cr);

// Fills the current path black inside a white rim, so the cursor shows on light and dark ground.
void InkPath(cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

// Strokes the current path black over a wider white stroke.
void InkLine(cairo_t* cr, double width) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width + 2.0);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// The usual pointer arrow with its tip at (x, y), size units tall.
void Arrow(cairo_t* cr, double x, double y, double size) {
    const double s = size / 16.0;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x, y + 15 * s);
    cairo_line_to(cr, x + 4 * s, y + 11.5 * s);
    cairo_line_to(cr, x + 6.5 * s, y + 16 * s);
    cairo_line_to(cr, x + 8.5 * s, y + 15 * s);
    cairo_line_to(cr, x + 6.5 * s, y + 10.5 * s);
    cairo_line_to(cr, x + 11 * s, y + 10.5 * s);
    cairo_close_path(cr);
    InkPath(cr);
}

// A double-headed arrow through (cx, cy) at angle (radians), half as long as half.
void DoubleArrow(cairo_t* cr, double cx, double cy, double angle, double half) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, -half, 0);
    cairo_line_to(cr, -half + 5, -4.5);
    cairo_line_to(cr, -half + 5, -1.5);
    cairo_line_to(cr, half - 5, -1.5);
    cairo_line_to(cr, half - 5, -4.5);
    cairo_line_to(cr, half, 0);
    cairo_line_to(cr, half - 5, 4.5);
    cairo_line_to(cr, half - 5, 1.5);
    cairo_line_to(cr, -half + 5, 1.5);
    cairo_line_to(cr, -half + 5, 4.5);
    cairo_close_path(cr);
    cairo_restore(cr);
    InkPath(cr);
}

// A single arrow head and shaft from (x0, y0) to the tip (x1, y1).
void PointingArrow(cairo_t* cr, double x0, double y0, double x1, double y1) {
    const double angle = std::atan2(y1 - y0, x1 - x0);
    const double length = std::hypot(x1 - x0, y1 - y0);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, -1.5);
    cairo_line_to(cr, length - 5, -1.5);
    cairo_line_to(cr, length - 5, -4.5);
    cairo_line_to(cr, length, 0);
    cairo_line_to(cr, length - 5, 4.5);
    cairo_line_to(cr, length - 5, 1.5);
    cairo_line_to(cr, 0, 1.5);
    cairo_close_path(cr);
    cairo_restore(cr);
    InkPath(cr);
}

// A pencil whose point is at (x, y), lying towards the lower right.
void Pencil(cairo_t* cr, double x, double y) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, M_PI / 4);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 6, -3);
    cairo_line_to(cr, 22, -3);
    cairo_line_to(cr, 22, 3);
    cairo_line_to(cr, 6, 3);
    cairo_close_path(cr);
    cairo_restore(cr);
    InkPath(cr);
}

// A small badge drawn in the lower right quarter: a white disc with a black rim.
void Badge(cairo_t* cr) {
    cairo_arc(cr, 23, 23, 7.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// A magnifying glass with its lens centred at (cx, cy).
void Magnifier(cairo_t* cr, double cx, double cy) {
    cairo_move_to(cr, cx + 4.5, cy + 4.5);
    cairo_line_to(cr, cx + 11, cy + 11);
    InkLine(cr, 3);
    cairo_arc(cr, cx, cy, 6.5, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Detail(cairo_t* cr) {
    // A fine pen whose nib touches (4, 24).
    cairo_move_to(cr, 4, 24);
    cairo_line_to(cr, 8, 16);
    cairo_line_to(cr, 20, 4);
    cairo_line_to(cr, 24, 8);
    cairo_line_to(cr, 12, 20);
    cairo_close_path(cr);
    InkPath(cr);
}

void Split(cairo_t* cr) {
    // A blade whose edge ends at (3, 25), with a split mark.
    cairo_move_to(cr, 3, 25);
    cairo_line_to(cr, 20, 4);
    cairo_line_to(cr, 25, 8);
    cairo_close_path(cr);
    InkPath(cr);
    cairo_move_to(cr, 12, 28);
    cairo_line_to(cr, 28, 28);
    InkLine(cr, 1.5);
}

void SideArrows(cairo_t* cr) { DoubleArrow(cr, 15, 15, 0, 11); }

void Select(cairo_t* cr) { Arrow(cr, 7, 3, 20); }

void WestEast(cairo_t* cr) { DoubleArrow(cr, 15, 15, 0, 13); }

void NorthSouth(cairo_t* cr) { DoubleArrow(cr, 15, 15, M_PI / 2, 13); }

void NorthWestSouthEast(cairo_t* cr) { DoubleArrow(cr, 15, 15, M_PI / 4, 13); }

void SouthWestNorthEast(cairo_t* cr) { DoubleArrow(cr, 15, 15, -M_PI / 4, 13); }

void LineWestEast(cairo_t* cr) {
    // A line held at (10, 5) with arrows to both sides below it.
    cairo_move_to(cr, 10, 1);
    cairo_line_to(cr, 10, 22);
    InkLine(cr, 2);
    DoubleArrow(cr, 10, 14, 0, 9);
}

void LineEast(cairo_t* cr) {
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 1, 22);
    InkLine(cr, 2);
    PointingArrow(cr, 3, 14, 16, 14);
}

void Adjust(cairo_t* cr) {
    // An up-and-down adjuster whose upper tip is at (16, 1).
    DoubleArrow(cr, 16, 12, M_PI / 2, 11);
    cairo_move_to(cr, 10, 12);
    cairo_line_to(cr, 22, 12);
    InkLine(cr, 1.5);
}

// The pointer arrow with its tip at (1, 1) and a badge holding `marks` dots: the four adjust cursors.
void AdjustMarked(cairo_t* cr, int marks) {
    Arrow(cr, 1, 1, 16);
    Badge(cr);
    for (int mark = 0; mark < marks; ++mark) {
        cairo_arc(cr, 23 + 3.5 * std::cos(mark * M_PI / 2), 23 + 3.5 * std::sin(mark * M_PI / 2), 1.4, 0,
                  2 * M_PI);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    }
}

void Adjust1(cairo_t* cr) { AdjustMarked(cr, 1); }
void Adjust2(cairo_t* cr) { AdjustMarked(cr, 2); }
void Adjust3(cairo_t* cr) { AdjustMarked(cr, 3); }
void Adjust4(cairo_t* cr) { AdjustMarked(cr, 4); }

void Cross(cairo_t* cr) {
    // Cross hairs meeting at (6, 6).
    cairo_move_to(cr, 6, 0.5);
    cairo_line_to(cr, 6, 11.5);
    cairo_move_to(cr, 0.5, 6);
    cairo_line_to(cr, 11.5, 6);
    InkLine(cr, 1.2);
}

void PencilDot(cairo_t* cr) {
    Pencil(cr, 2, 2);
    cairo_arc(cr, 2, 2, 1.5, 0, 2 * M_PI);
    InkPath(cr);
}

void Eraser(cairo_t* cr) {
    // An eraser block whose working corner is at (2, 2).
    cairo_save(cr);
    cairo_translate(cr, 2, 2);
    cairo_rotate(cr, M_PI / 4);
    cairo_rectangle(cr, 0, -4, 18, 8);
    cairo_restore(cr);
    InkPath(cr);
    cairo_save(cr);
    cairo_translate(cr, 2, 2);
    cairo_rotate(cr, M_PI / 4);
    cairo_rectangle(cr, 1.5, -2.5, 5, 5);
    cairo_restore(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void FepScript(cairo_t* cr) {
    Arrow(cr, 12, 1, 16);
    Badge(cr);
    // A page with script lines.
    for (int line = 0; line < 3; ++line) {
        cairo_move_to(cr, 19, 20 + line * 3);
        cairo_line_to(cr, 27 - line * 2, 20 + line * 3);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void ZoomTime(cairo_t* cr) {
    Magnifier(cr, 8, 12);
    cairo_move_to(cr, 4.5, 12);
    cairo_line_to(cr, 11.5, 12);
    cairo_move_to(cr, 4.5, 12);
    cairo_line_to(cr, 6.5, 10);
    cairo_move_to(cr, 4.5, 12);
    cairo_line_to(cr, 6.5, 14);
    cairo_move_to(cr, 11.5, 12);
    cairo_line_to(cr, 9.5, 10);
    cairo_move_to(cr, 11.5, 12);
    cairo_line_to(cr, 9.5, 14);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void ZoomPitch(cairo_t* cr) {
    Magnifier(cr, 8, 12);
    cairo_move_to(cr, 8, 8.5);
    cairo_line_to(cr, 8, 15.5);
    cairo_move_to(cr, 8, 8.5);
    cairo_line_to(cr, 6, 10.5);
    cairo_move_to(cr, 8, 8.5);
    cairo_line_to(cr, 10, 10.5);
    cairo_move_to(cr, 8, 15.5);
    cairo_line_to(cr, 6, 13.5);
    cairo_move_to(cr, 8, 15.5);
    cairo_line_to(cr, 10, 13.5);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void Dot(cairo_t* cr) {
    cairo_arc(cr, 2, 2, 1.5, 0, 2 * M_PI);
    InkPath(cr);
}

void Circle(cairo_t* cr) {
    cairo_arc(cr, 5, 5, 4, 0, 2 * M_PI);
    InkLine(cr, 1.2);
}

void VerticalLine(cairo_t* cr) {
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 1, 15);
    InkLine(cr, 1.2);
}

void HorizontalLine(cairo_t* cr) {
    cairo_move_to(cr, 1, 1);
    cairo_line_to(cr, 15, 1);
    InkLine(cr, 1.2);
}

void DrawPitch(cairo_t* cr) {
    Pencil(cr, 1, 1);
    // A pitch curve beside the pencil.
    cairo_move_to(cr, 4, 28);
    cairo_curve_to(cr, 9, 20, 13, 32, 18, 26);
    InkLine(cr, 1.5);
}

void EditUnpitched(cairo_t* cr) {
    Pencil(cr, 1, 1);
    // A noise band: uneven vertical strokes.
    const double heights[] = {4, 7, 3, 6, 5};
    for (int i = 0; i < 5; ++i) {
        cairo_move_to(cr, 4 + i * 3, 30);
        cairo_line_to(cr, 4 + i * 3, 30 - heights[i]);
    }
    InkLine(cr, 1.5);
}

void Cutter(cairo_t* cr) {
    // A knife whose point is at (0, 0).
    cairo_move_to(cr, 0.5, 0.5);
    cairo_line_to(cr, 18, 12);
    cairo_line_to(cr, 14, 16);
    cairo_close_path(cr);
    InkPath(cr);
    cairo_move_to(cr, 17, 15);
    cairo_line_to(cr, 26, 24);
    InkLine(cr, 4);
}

void Joiner(cairo_t* cr) {
    // Two bars pulled together at (10, 3).
    PointingArrow(cr, 1, 3, 9, 3);
    PointingArrow(cr, 19, 3, 11, 3);
    cairo_move_to(cr, 4, 12);
    cairo_line_to(cr, 9, 12);
    cairo_move_to(cr, 11, 12);
    cairo_line_to(cr, 16, 12);
    InkLine(cr, 3);
}

void DrawSample(cairo_t* cr) {
    Pencil(cr, 1, 1);
    cairo_move_to(cr, 3, 27);
    for (int i = 1; i <= 16; ++i) cairo_line_to(cr, 3 + i, 27 + 3.5 * std::sin(i * 0.9));
    InkLine(cr, 1.2);
}

void ReplaceSound(cairo_t* cr) {
    Arrow(cr, 0.5, 0.5, 16);
    Badge(cr);
    // Two turning arrows.
    cairo_arc(cr, 23, 23, 4, M_PI, 1.5 * M_PI);
    cairo_move_to(cr, 27, 23);
    cairo_arc(cr, 23, 23, 4, 0, 0.5 * M_PI);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void Clone(cairo_t* cr) {
    Arrow(cr, 0.5, 0.5, 16);
    Badge(cr);
    cairo_rectangle(cr, 18.5, 18.5, 6, 6);
    cairo_rectangle(cr, 21.5, 21.5, 6, 6);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

void Pattern(cairo_t* cr) {
    Arrow(cr, 0.5, 0.5, 16);
    Badge(cr);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) cairo_rectangle(cr, 19 + i * 3, 19 + j * 3, 2, 2);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_fill(cr);
}

void RemoveSound(cairo_t* cr) {
    Arrow(cr, 0.5, 0.5, 16);
    Badge(cr);
    cairo_move_to(cr, 19.5, 23);
    cairo_line_to(cr, 26.5, 23);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Smooth(cairo_t* cr) {
    Arrow(cr, 0.5, 0.5, 16);
    Badge(cr);
    cairo_move_to(cr, 18, 25);
    cairo_curve_to(cr, 21, 18, 25, 28, 28, 21);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

struct CursorPicture {
    const char* name;  // file name without ".png"
    Picture draw;
};

const CursorPicture kCursors[] = {
    {"ptr_qdmdetail", Detail},
    {"ptr_qdmsplit", Split},
    {"ptr_qdmsidearrows", SideArrows},
    {"ptr_qdmselect", Select},
    {"ptr_qdmosxwearrows", WestEast},
    {"ptr_qdmosxnsarrows", NorthSouth},
    {"ptr_qdmosxnwsearrows", NorthWestSouthEast},
    {"ptr_qdmosxswnearrows", SouthWestNorthEast},
    {"ptr_qdlinewesteast_osx", LineWestEast},
    {"ptr_qdlineeast_osx", LineEast},
    {"ptr_adjust_osx", Adjust},
    {"ptr_fepscript_osx", FepScript},
    {"ptr_zoom_time", ZoomTime},
    {"ptr_zoom_pitch", ZoomPitch},
    {"ptr_qddot_osx", Dot},
    {"ptr_qdcircle_osx", Circle},
    {"ptr_qdvline_osx", VerticalLine},
    {"ptr_qdhline_osx", HorizontalLine},
    {"ptr_qddrawpitch_osx", DrawPitch},
    {"ptr_qdeditunpitched_osx", EditUnpitched},
    {"ptr_qdcutter_osx", Cutter},
    {"ptr_qdjoiner_osx", Joiner},
    {"ptr_qddrawsample_osx", DrawSample},
    {"ptr_qdreplacesound_osx", ReplaceSound},
    {"ptr_qdclone_osx", Clone},
    {"ptr_qdpattern_osx", Pattern},
    {"ptr_qdremovesound_osx", RemoveSound},
    {"ptr_qdsmooth_osx", Smooth},
    {"ptr_adjust1_osx", Adjust1},
    {"ptr_adjust2_osx", Adjust2},
    {"ptr_adjust3_osx", Adjust3},
    {"ptr_adjust4_osx", Adjust4},
    {"ptr_cross", Cross},
    {"ptr_qdpdot", PencilDot},
    {"ptr_qdperase", Eraser},
};

// Draws the picture at scale (32 x scale pixels square) into path. False on a cairo failure.
bool WritePicture(Picture draw, int scale, const std::string& path) {
    const int side = 32 * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// The types of the scripting module, listed on the object tree page in the order a script reaches
// them: the module's object, the project's views and lists, then what a Fep holds.
constexpr const char* kObjectTreeRows[][2] = {
    {"Quendal", "the module's object: the open views and the running script"},
    {"View", "a window onto one FepList"},
    {"Feplist", "the open list of Feps"},
    {"FepGroup", "a group of Feps of the list"},
    {"FepcutGroup", "the cuts of a list"},
    {"Fep", "one Fep: its notes, bars and slices"},
    {"Note", "one note of a Fep"},
    {"NoteGroup", "a group of notes"},
    {"Bar", "one bar of a Fep"},
    {"BarRange", "a run of bars"},
    {"Slice", "one slice of a Fep"},
    {"SliceRange", "a run of slices"},
    {"TimeRange", "a stretch of time"},
    {"IndexedRange", "a run of indexed items"},
    {"Harmonic", "one harmonic of a note"},
    {"HarmonicGroup", "the harmonics of a note"},
    {"Layer", "one layer of a note"},
    {"LayerGroup", "the layers of a note"},
    {"LayerSlice", "one slice of a layer"},
    {"LayerSliceGroup", "the slices of a layer"},
    {"Iterator", "walks over any group or range"},
};

// Writes the one-page object tree of the scripting module as a PDF into path. False on a cairo failure.
bool WriteObjectTreePage(const std::string& path) {
    constexpr double kWidth = 595;
    constexpr double kHeight = 842;
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), kWidth, kHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "FepScript Object Tree");
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 50, 70);
    cairo_show_text(cr, "FepScript Object Tree");
    cairo_set_font_size(cr, 11);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_move_to(cr, 50, 95);
    cairo_show_text(cr, "Every object a FepScript reaches is one of these types of the module quendal.");
    double y = 130;
    for (const auto& row : kObjectTreeRows) {
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_move_to(cr, 60, y);
        cairo_show_text(cr, (std::string("quendal.") + row[0]).c_str());
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_move_to(cr, 260, y);
        cairo_show_text(cr, row[1]);
        y += 24;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <Resources folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    for (const CursorPicture& cursor : kCursors) {
        for (int scale : {1, 2}) {
            const std::string path = folder + cursor.name + (scale == 2 ? "_x2.png" : ".png");
            if (!WritePicture(cursor.draw, scale, path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    if (!WriteObjectTreePage(folder + "FepScript Object Tree.pdf")) {
        std::fprintf(stderr, "cannot write the object tree page\n");
        return 1;
    }
    return WriteSkinImages(folder) ? 0 : 1;
}
