// UI descriptions read with expat, and the bundle's resources folder; see vstgui_description.h.
// User interface thread.
#include "vstgui/vstgui_description.h"

#include <dlfcn.h>
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace VSTGUI {

namespace {

struct Bitmap {
    std::string file;
    double scaleFactor = 1.0;
};

// Passed to OnStart as expat's user data for the whole parse. The template keeps only its bitmap's
// name until parsing ends, so a bitmap element may come before or after the template that uses it.
struct ParseState {
    std::string wanted;
    std::map<std::string, Bitmap> bitmaps;
    bool found = false;
    std::string bitmapName;
    UIDescriptionTemplate result{};
};

// Expat passes attributes as name, value, name, value and a closing null, hence the step of two.
// Returns null when the name is absent.
const char* Attribute(const XML_Char** attributes, const char* name) {
    for (int i = 0; attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
    }
    return nullptr;
}

// "x, y" into two numbers; false when the text is not of that form.
bool ReadPair(const char* text, double* a, double* b) {
    // The spaces around the comma match any run of white space or none, so "10,20" and "10 , 20"
    // both read as 10 and 20.
    return text != nullptr && std::sscanf(text, "%lf , %lf", a, b) == 2;
}

void OnStart(void* data, const XML_Char* element, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    if (std::strcmp(element, "bitmap") == 0) {
        const char* name = Attribute(attributes, "name");
        const char* path = Attribute(attributes, "path");
        const char* scale = Attribute(attributes, "scale-factor");
        if (name != nullptr && path != nullptr) {
            state->bitmaps[name] = Bitmap{path, scale != nullptr ? std::atof(scale) : 1.0};
        }
    } else if (std::strcmp(element, "template") == 0 && !state->found) {
        const char* name = Attribute(attributes, "name");
        const char* viewClass = Attribute(attributes, "class");
        double x = 0, y = 0, width = 0, height = 0;
        // A matching template without a class or a readable size leaves found false, so a later
        // one of the same name can still be taken.
        if (name == nullptr || state->wanted != name || viewClass == nullptr ||
            !ReadPair(Attribute(attributes, "size"), &width, &height)) {
            return;
        }
        // The origin is optional: without it x and y stay 0.
        ReadPair(Attribute(attributes, "origin"), &x, &y);
        const char* bitmap = Attribute(attributes, "bitmap");
        state->found = true;
        state->bitmapName = bitmap != nullptr ? bitmap : "";
        // Origin "10, 20" with size "300, 200" gives the edges 10, 20, 310, 220.
        state->result = UIDescriptionTemplate{viewClass, CRect{x, y, x + width, y + height}, "", 1.0};
    }
}

// Never called; its address lets dladdr identify the module this code is linked into.
void Anchor() {}

}  // namespace

// *result is written only on success. Malformed XML gives false even when it follows the wanted
// template, because the file is parsed to its end.
bool ReadUIDescriptionTemplate(const std::string& path, const std::string& name, UIDescriptionTemplate* result) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate("UTF-8"), XML_ParserFree);
    if (!parser) return false;
    ParseState state;
    state.wanted = name;
    XML_SetUserData(parser.get(), &state);
    XML_SetStartElementHandler(parser.get(), OnStart);
    char buffer[4096];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        // A file of exactly 4096 bytes takes a second, empty read, which tells expat that the
        // document is complete.
        const bool last = got < sizeof buffer;
        if (XML_Parse(parser.get(), buffer, static_cast<int>(got), last) != XML_STATUS_OK) return false;
        if (last) break;
    }
    if (!state.found) return false;
    // A name with no bitmap element leaves the file empty and the scale 1.0; the read still
    // succeeds.
    const auto bitmap = state.bitmaps.find(state.bitmapName);
    if (bitmap != state.bitmaps.end()) {
        state.result.bitmapFile = bitmap->second.file;
        state.result.bitmapScaleFactor = bitmap->second.scaleFactor;
    }
    *result = state.result;
    return true;
}

std::string BundleResourcesFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Anchor), &info) == 0 || info.dli_fname == nullptr) return "";
    // <bundle>/Contents/x86_64-linux/<name>.so -> <bundle>/Contents/Resources
    return (std::filesystem::path(info.dli_fname).parent_path().parent_path() / "Resources").string();
}

CView* MakeTemplateView(const UIDescriptionTemplate& description) {
    const IViewCreator* creator = UIViewFactory::getViewCreator(description.viewClass);
    if (creator == nullptr) return nullptr;
    CView* view = creator->create();
    creator->apply(view);
    // Only containers get the background; for another view class the bitmap is ignored.
    if (auto* container = dynamic_cast<CViewContainer*>(view); container != nullptr && !description.bitmapFile.empty()) {
        auto bitmap = std::make_shared<CBitmap>(description.bitmapFile);
        bitmap->setScaleFactor(description.bitmapScaleFactor);
        container->setBackground(bitmap);
    }
    return view;
}

}  // namespace VSTGUI
