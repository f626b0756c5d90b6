// The view layer's UI descriptions: an XML file of the bundle's resources naming bitmaps (name, file,
// scale factor) and templates (name, view class, origin, size, background bitmap), read with expat; and the
// resources folder of the bundle this code was loaded from. User interface thread.
#pragma once

#include <string>

#include "vstgui/vstgui_view.h"

namespace VSTGUI {

// One template of a description, its background bitmap resolved to the bitmap's file and scale factor.
struct UIDescriptionTemplate {
    std::string viewClass;
    CRect size;
    std::string bitmapFile;  // "" when the template names no bitmap or one the description lacks
    double bitmapScaleFactor;
};

// Reads the template called name from the description at path; false when the file cannot be read, is no
// well-formed description, or has no such template.
bool ReadUIDescriptionTemplate(const std::string& path, const std::string& name, UIDescriptionTemplate* result);

// Contents/Resources of the ".vst3" bundle whose module holds this code (from the module's own path).
std::string BundleResourcesFolder();

// The view of a template: made by the creator of its class, at the template's size, with its background;
// nullptr when no creator knows the class.
CView* MakeTemplateView(const UIDescriptionTemplate& description);

}  // namespace VSTGUI
