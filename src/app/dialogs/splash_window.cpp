// The splash window (see splash_window.h): the Toplevel .korvo_splash, made with its words as separate
// Tcl objects (scripting/host/tk_dialogs.h). Main thread only.
#include "app/dialogs/splash_window.h"

#include <cstdlib>
#include <string>

#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/tk_dialogs.h"
#include "scripting/host/tk_interpreter.h"

namespace {

constexpr const char* kWindow = ".korvo_splash";
constexpr const char* kImage = "::korvo::splash_image";

int Measure(const std::string& what) {
    std::string value;
    if (!TkEvaluate({"winfo", what, kWindow}, &value)) return 0;
    return std::atoi(value.c_str());
}

}  // namespace

void ShowSplashWindow() {
    if (TkInterpreter == nullptr) return;
    CloseSplashWindow();
    const std::string w = kWindow;
    TkEvaluate({"toplevel", w}, nullptr);
    TkEvaluate({"wm", "withdraw", w}, nullptr);
    TkEvaluate({"wm", "overrideredirect", w, "1"}, nullptr);
    char16_t imagePath[1024] = {};
    GetResourcePath(imagePath, u"Logo.png");
    if (TkEvaluate({"image", "create", "photo", kImage, "-file", WideToUtf8(imagePath)}, nullptr)) {
        TkEvaluate({"label", w + ".image", "-image", kImage, "-borderwidth", "0"}, nullptr);
    } else {
        TkEvaluate({"label", w + ".image", "-text", "Korvo", "-padx", "48", "-pady", "32"}, nullptr);
    }
    TkEvaluate({"pack", w + ".image"}, nullptr);
    TkEvaluate({"update", "idletasks"}, nullptr);
    // Centred on the screen.
    const int x = (Measure("screenwidth") - Measure("reqwidth")) / 2;
    const int y = (Measure("screenheight") - Measure("reqheight")) / 2;
    TkEvaluate({"wm", "geometry", w, "+" + std::to_string(x > 0 ? x : 0) + "+" + std::to_string(y > 0 ? y : 0)},
               nullptr);
    // In front of every other window: topmost before it is mapped, raised once shown.
    TkEvaluate({"wm", "attributes", w, "-topmost", "1"}, nullptr);
    TkEvaluate({"wm", "deiconify", w}, nullptr);
    TkEvaluate({"raise", w}, nullptr);
}

void CloseSplashWindow() {
    if (TkInterpreter == nullptr) return;
    TkEvaluate({"destroy", kWindow}, nullptr);
    TkEvaluate({"image", "delete", kImage}, nullptr);
}
