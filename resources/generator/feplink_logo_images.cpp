// The FepLink logo generator: a build-time program drawing the editor's three pictures with cairo into the
// FepLink.vst3 bundle's Contents/Resources: the logo, the logo while the pointer is over its active area,
// and the logo when no ARA document exists, each 768 x 445 points at twice that size in pixels. Drawn
// with cairo paths only (no font), so every run writes the same bytes. Single-threaded.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kScale = 2;
constexpr double kWidth = 768;
constexpr double kHeight = 445;
constexpr double kPi = 3.14159265358979323846;

enum class Role { kLogo, kHover, kMissingARA };

void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void Draw(cairo_t* cr, Role role) {
    cairo_set_source_rgb(cr, 0.09, 0.10, 0.12);
    cairo_paint(cr);
    // The active area: x from 25 to width - 24, y from 7 to height - 6.
    RoundedRectangle(cr, 25, 7, kWidth - 49, kHeight - 13, 18);
    if (role == Role::kHover) {
        cairo_set_source_rgb(cr, 0.16, 0.20, 0.27);
    } else {
        cairo_set_source_rgb(cr, 0.13, 0.15, 0.18);
    }
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, role == Role::kHover ? 5 : 3);
    cairo_set_source_rgb(cr, 0.35, 0.55, 0.85);
    cairo_stroke(cr);
    // Two linked rings.
    const double ringRadius = 90;
    cairo_set_line_width(cr, 22);
    for (int ring = 0; ring < 2; ++ring) {
        const double centre = kWidth / 2 + (ring == 0 ? -55 : 55);
        cairo_arc(cr, centre, kHeight / 2, ringRadius, 0, 2 * kPi);
        if (role == Role::kMissingARA) {
            cairo_set_source_rgb(cr, 0.45, 0.45, 0.47);
        } else if (ring == 0) {
            cairo_set_source_rgb(cr, 0.35, 0.55, 0.85);
        } else {
            cairo_set_source_rgb(cr, 0.95, 0.62, 0.20);
        }
        cairo_stroke(cr);
    }
    if (role == Role::kMissingARA) {
        cairo_set_line_width(cr, 18);
        cairo_set_source_rgb(cr, 0.85, 0.22, 0.20);
        cairo_move_to(cr, kWidth / 2 - 190, kHeight / 2 + 130);
        cairo_line_to(cr, kWidth / 2 + 190, kHeight / 2 - 130);
        cairo_stroke(cr);
    }
}

bool WritePicture(Role role, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth) * kScale,
                                                          static_cast<int>(kHeight) * kScale);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    Draw(cr, role);
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bundle Resources folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const struct {
        Role role;
        const char* name;
    } pictures[] = {{Role::kLogo, "FepLink4KLogo_768#2x.png"},
                    {Role::kHover, "FepLink4KLogo_768_EditHover#2x.png"},
                    {Role::kMissingARA, "FepLink4KLogo_768_MissingARA#2x.png"}};
    for (const auto& picture : pictures) {
        if (!WritePicture(picture.role, folder + picture.name)) {
            std::fprintf(stderr, "cannot write %s%s\n", folder.c_str(), picture.name);
            return 1;
        }
    }
    return 0;
}
