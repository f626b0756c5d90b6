// The test display's hands and eyes (see road_display.h): Xlib for windows and pixels, XTest for input.
#include "roads/road_display.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include "support/wait_until.h"

namespace {

// Windows of the program come and go while a road looks at them: a request about a window that is
// gone fails, and the caller sees an empty answer instead of the process ending.
int IgnoreGoneWindows(Display* /*display*/, XErrorEvent* /*error*/) { return 0; }

// The one connection of this process, opened on first use and kept to the end.
Display* Connection() {
    static Display* display = [] {
        XSetErrorHandler(IgnoreGoneWindows);
        return XOpenDisplay(nullptr);
    }();
    return display;
}

unsigned long WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1) pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// The window's title: _NET_WM_NAME (UTF-8, as SDL sets it), else WM_NAME (as Tk sets it).
// Whether the window belongs to the process: Tk puts _NET_WM_PID on some of its top-level windows only,
// so a window without it counts as anyone's.
bool PidMatches(Display* display, Window window, int pid, bool ownRequired) {
    if (pid == 0) return true;
    const unsigned long owner = WindowPid(display, window);
    return (owner == 0 && !ownRequired) || owner == static_cast<unsigned long>(pid);
}

std::string WindowTitle(Display* display, Window window) {
    std::string title;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (netName != None && utf8 != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            if (format == 8) title.assign(reinterpret_cast<const char*>(data), count);
            XFree(data);
        }
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

Window FindBelow(Display* display, Window parent, const std::string& title, int pid, bool ownRequired) {
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return 0;
    Window found = 0;
    // Topmost first, so a dialog raised over an older one of the same title is the one found.
    for (unsigned int i = count; i-- > 0 && found == 0;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
        if (attributes.map_state != IsViewable) continue;
        if (WindowTitle(display, children[i]) == title &&
            PidMatches(display, children[i], pid, ownRequired)) {
            found = children[i];
        } else {
            found = FindBelow(display, children[i], title, pid, ownRequired);
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// Adds the titles of the shown, titled windows at or below parent (a titled window's own children are
// not searched: they are its insides).
void CollectTitles(Display* display, Window parent, int pid, std::vector<std::string>* titles) {
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parentOut, &children, &count) == 0) return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
        if (attributes.map_state != IsViewable || attributes.override_redirect) continue;
        const std::string title = WindowTitle(display, children[i]);
        if (title.empty()) {
            CollectTitles(display, children[i], pid, titles);
        } else if (PidMatches(display, children[i], pid, false)) {
            titles->push_back(title);
        }
    }
    if (children != nullptr) XFree(children);
}

KeyCode ModifierCode(KeySym symbol) { return XKeysymToKeycode(Connection(), symbol); }

void HoldModifiers(uint32_t modifiers, bool down) {
    Display* display = Connection();
    if ((modifiers & kRoadCtrl) != 0) XTestFakeKeyEvent(display, ModifierCode(XK_Control_L), down, CurrentTime);
    if ((modifiers & kRoadAlt) != 0) XTestFakeKeyEvent(display, ModifierCode(XK_Alt_L), down, CurrentTime);
    if ((modifiers & kRoadShift) != 0) XTestFakeKeyEvent(display, ModifierCode(XK_Shift_L), down, CurrentTime);
}

// The key that gives symbol, and whether it needs Shift: a key with the symbol on its first level
// first, else one with it on its second (capitals, most punctuation). XKeysymToKeycode alone may answer
// a keypad key whose first level is another symbol.
KeyCode KeyFor(KeySym symbol, bool* shifted) {
    Display* display = Connection();
    int low = 0;
    int high = 0;
    XDisplayKeycodes(display, &low, &high);
    for (int level = 0; level < 2; ++level) {
        for (int code = low; code <= high; ++code) {
            if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(code), 0, level) == symbol) {
                *shifted = level == 1;
                return static_cast<KeyCode>(code);
            }
        }
    }
    return 0;
}

void PressSymbol(KeySym symbol, uint32_t modifiers) {
    Display* display = Connection();
    bool shifted = false;
    const KeyCode code = KeyFor(symbol, &shifted);
    if (code == 0) return;
    if (shifted) modifiers |= kRoadShift;
    HoldModifiers(modifiers, true);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    HoldModifiers(modifiers, false);
    XSync(display, False);
}

// delayMs: how long after the event before it the server carries this one out.
void MoveTo(RoadWindow window, int x, int y, unsigned long delayMs = CurrentTime) {
    Display* display = Connection();
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, delayMs);
    XSync(display, False);
}

}  // namespace

int RoadPicture::DifferingPixels(const RoadPicture& other, int x0, int y0, int x1, int y1) const {
    if (other.width != width || other.height != height) return (x1 - x0) * (y1 - y0);
    int differing = 0;
    for (int y = y0; y < y1 && y < height; ++y) {
        for (int x = x0; x < x1 && x < width; ++x) differing += At(x, y) != other.At(x, y);
    }
    return differing;
}

bool RoadDisplayReady(std::string* why) {
    if (std::getenv("DISPLAY") == nullptr) {
        *why = "no DISPLAY for the program";
        return false;
    }
    if (Connection() == nullptr) {
        *why = "the display cannot be opened";
        return false;
    }
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(Connection(), &event, &error, &major, &minor)) {
        *why = "the display has no XTest extension";
        return false;
    }
    return true;
}

RoadWindow FindRoadWindow(const std::string& title, int pid, bool ownRequired) {
    Display* display = Connection();
    return FindBelow(display, DefaultRootWindow(display), title, pid, ownRequired);
}

std::vector<std::string> RoadShownWindowTitles(int pid) {
    Display* display = Connection();
    std::vector<std::string> titles;
    CollectTitles(display, DefaultRootWindow(display), pid, &titles);
    return titles;
}

bool RoadWindowFrame(RoadWindow window, int* x, int* y, int* width, int* height) {
    Display* display = Connection();
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return false;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool RoadHasKeyboard(RoadWindow window) {
    Display* display = Connection();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // Walk up from the focus window: Tk gives it to a field inside the top-level window.
    while (focus != 0 && focus != PointerRoot && focus != DefaultRootWindow(display)) {
        if (focus == window) return true;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0) return false;
        if (children != nullptr) XFree(children);
        focus = parent;
    }
    return false;
}

bool RoadPointerGrabbed() {
    Display* display = Connection();
    const int result = XGrabPointer(display, DefaultRootWindow(display), False, 0, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (result == GrabSuccess) XUngrabPointer(display, CurrentTime);
    XSync(display, False);
    return result == AlreadyGrabbed;
}

void RoadPointTo(RoadWindow window, int x, int y) { MoveTo(window, x, y); }

void RoadClick(RoadWindow window, int x, int y, int button, uint32_t modifiers) {
    Display* display = Connection();
    MoveTo(window, x, y);
    HoldModifiers(modifiers, true);
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    HoldModifiers(modifiers, false);
    XSync(display, False);
}

void RoadDrag(RoadWindow window, int fromX, int fromY, int toX, int toY, int stepMs) {
    Display* display = Connection();
    MoveTo(window, fromX, fromY);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    // Several steps, each a little later than the one before, as a hand moves: a program that reads
    // the pointer on its own ticks sees the drag begin, go on and end.
    constexpr int kSteps = 12;
    for (int step = 1; step <= kSteps; ++step) {
        MoveTo(window, fromX + (toX - fromX) * step / kSteps, fromY + (toY - fromY) * step / kSteps,
               static_cast<unsigned long>(stepMs));
    }
    XTestFakeButtonEvent(display, 1, False, static_cast<unsigned long>(stepMs + 10));
    XSync(display, False);
}

void RoadHoldModifiers(uint32_t modifiers, bool down) {
    HoldModifiers(modifiers, down);
    XSync(Connection(), False);
}

void RoadWheel(RoadWindow window, int x, int y, int steps, uint32_t modifiers) {
    Display* display = Connection();
    MoveTo(window, x, y);
    HoldModifiers(modifiers, true);
    const unsigned button = steps > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(steps); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    HoldModifiers(modifiers, false);
    XSync(display, False);
}

void RoadKey(const std::string& keyName, uint32_t modifiers) {
    const KeySym symbol = XStringToKeysym(keyName.c_str());
    if (symbol != NoSymbol) PressSymbol(symbol, modifiers);
}

void RoadType(const std::string& text) {
    for (const char c : text) {
        // Printable ASCII characters are their own key symbols.
        if (c >= 0x20 && c < 0x7f) PressSymbol(static_cast<KeySym>(c), kRoadNoModifiers);
    }
}

namespace {

// The picture of the rectangle of a drawable; empty when it cannot be read.
RoadPicture GrabRectangle(Window window, int x, int y, int width, int height) {
    RoadPicture picture;
    if (width <= 0 || height <= 0) return picture;
    XImage* image = XGetImage(Connection(), window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    // The test display's 24-bit screen comes as 32-bit little-endian pixels, copied row by row: roads
    // poll pictures while they wait, and a library call per pixel adds to what they take from the
    // program's cores.
    const bool packed = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int row = 0; row < picture.height; ++row) {
        uint32_t* out = &picture.pixels[static_cast<size_t>(row) * picture.width];
        if (packed) {
            std::memcpy(out, image->data + static_cast<size_t>(row) * image->bytes_per_line,
                        static_cast<size_t>(picture.width) * 4);
            for (int column = 0; column < picture.width; ++column) out[column] &= 0xFFFFFF;
            continue;
        }
        for (int column = 0; column < picture.width; ++column) {
            out[column] = static_cast<uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return picture;
}

}  // namespace

RoadPicture GrabRoadWindow(RoadWindow window) {
    XWindowAttributes attributes{};
    if (window == 0 || XGetWindowAttributes(Connection(), window, &attributes) == 0) return RoadPicture{};
    return GrabRectangle(window, 0, 0, attributes.width, attributes.height);
}

RoadPicture GrabRoadScreenArea(int x, int y, int width, int height) {
    Display* display = Connection();
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    const int left = std::max(0, x);
    const int top = std::max(0, y);
    const int right = std::min(screenWidth, x + width);
    const int bottom = std::min(screenHeight, y + height);
    return GrabRectangle(DefaultRootWindow(display), left, top, right - left, bottom - top);
}

RoadPicture GrabRoadScreen() { return GrabRoadWindow(DefaultRootWindow(Connection())); }

void RoadCloseWindow(RoadWindow window) {
    Display* display = Connection();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

void SaveRoadPicture(const RoadPicture& picture, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    for (uint32_t pixel : picture.pixels) {
        const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8), static_cast<char>(pixel)};
        out.write(rgb, 3);
    }
}

RoadPicture PictureWhenStill(RoadWindow window, double seconds) {
    RoadPicture last = GrabRoadWindow(window);
    auto stillSince = std::chrono::steady_clock::now();
    RoadPicture still;
    WaitUntil(seconds, [&] {
        RoadPicture now = GrabRoadWindow(window);
        if (now.width == 0) return true;
        if (now.DifferingPixels(last, 0, 0, now.width, now.height) > 0) {
            last = std::move(now);
            stillSince = std::chrono::steady_clock::now();
            return false;
        }
        if (std::chrono::steady_clock::now() - stillSince < std::chrono::milliseconds(200)) return false;
        still = std::move(now);
        return true;
    });
    return still;
}
