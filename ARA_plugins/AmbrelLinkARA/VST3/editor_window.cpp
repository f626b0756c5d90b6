// The editor's child X window: its making in the host's window, the painting of the view's background
// with cairo, the pictures read with libpng, and the translation of the window's pointer events into the
// view's mouse-moved and mouse-down calls; see editor_window.h. User interface thread.
#include "editor_window.h"

#include <X11/Xlib.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <png.h>

#include <cmath>
#include <cstdint>

#include "vstgui/vstgui_description.h"

using namespace VSTGUI;

namespace {

// Where a bitmap is missing or unreadable, the window shows the pictures' dark ground.
constexpr double kGroundRed = 0.09;
constexpr double kGroundGreen = 0.10;
constexpr double kGroundBlue = 0.12;

// The X error handler is the process's: while a window makes requests it catches the errors of its own
// connection and hands every other connection's to the handler that was there before.
int (*previousErrorHandler)(Display*, XErrorEvent*) = nullptr;
Display* trappedDisplay = nullptr;
int trapDepth = 0;
int trappedErrors = 0;

int CatchError(Display* display, XErrorEvent* error) {
    if (display == trappedDisplay) {
        ++trappedErrors;
        return 0;
    }
    return previousErrorHandler != nullptr ? previousErrorHandler(display, error) : 0;
}

// Catches the errors of one connection's requests from its making to its end, which waits until the
// server has handled them all (so whatever was painted is on the screen). Traps nest; the outermost acts.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        if (trapDepth++ > 0) return;
        trappedDisplay = display;
        trappedErrors = 0;
        previousErrorHandler = XSetErrorHandler(&CatchError);
    }
    ~ErrorTrap() {
        if (--trapDepth > 0) return;
        XSync(display_, False);
        XSetErrorHandler(previousErrorHandler);
        trappedDisplay = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The errors so far, after the server has handled every request made.
    int errors() {
        XSync(display_, False);
        return trappedErrors;
    }

private:
    Display* display_;
};

// The buttons and modifier keys of an X event's state. The wheel's buttons 4 and 5 are no buttons held.
CButtonState HeldButtons(unsigned int state) {
    CButtonState buttons = 0;
    if ((state & Button1Mask) != 0) buttons |= kLButton;
    if ((state & Button2Mask) != 0) buttons |= kMButton;
    if ((state & Button3Mask) != 0) buttons |= kRButton;
    if ((state & ShiftMask) != 0) buttons |= kShift;
    if ((state & ControlMask) != 0) buttons |= kControl;
    if ((state & Mod1Mask) != 0) buttons |= kAlt;
    return buttons;
}

// The button an X button press names: 1 to 3 left, middle and right, 8 and 9 the side buttons; 0 for the
// wheel (4 to 7), which presses nothing.
CButtonState PressedButton(unsigned int button) {
    switch (button) {
        case Button1: return kLButton;
        case Button2: return kMButton;
        case Button3: return kRButton;
        case 8: return kButton4;
        case 9: return kButton5;
        default: return 0;
    }
}

// A PNG file as a premultiplied image surface, nullptr when it cannot be read.
cairo_surface_t* ReadPicture(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return nullptr;
    // Cairo's pixels are native 32-bit words of alpha, red, green and blue.
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    image.format = PNG_FORMAT_BGRA;
#else
    image.format = PNG_FORMAT_ARGB;
#endif
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(image.width),
                                                          static_cast<int>(image.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (png_image_finish_read(&image, nullptr, pixels, stride, nullptr) == 0) {
        png_image_free(&image);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    for (uint32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            if (alpha == 255) continue;
            const auto scaled = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
            row[x] = (alpha << 24) | (scaled((pixel >> 16) & 0xFF) << 16) | (scaled((pixel >> 8) & 0xFF) << 8) |
                     scaled(pixel & 0xFF);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

}  // namespace

std::unique_ptr<AmbrelLinkEditorWindow> AmbrelLinkEditorWindow::Open(unsigned long parent, CView* view,
                                                                     Vst::IRunLoop* runLoop) {
    if (parent == 0 || view == nullptr) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    std::unique_ptr<AmbrelLinkEditorWindow> self(new AmbrelLinkEditorWindow());
    self->display_ = display;
    const auto width = static_cast<unsigned int>(std::lround(view->getViewSize().getWidth()));
    const auto height = static_cast<unsigned int>(std::lround(view->getViewSize().getHeight()));
    {
        ErrorTrap trap(display);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        attributes.event_mask = ExposureMask | PointerMotionMask | ButtonPressMask | StructureNotifyMask;
        const Window child =
            XCreateWindow(display, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
        XWindowAttributes made{};
        if (trap.errors() > 0 || XGetWindowAttributes(display, child, &made) == 0 || trap.errors() > 0) {
            return nullptr;  // no window was made in a parent that is none
        }
        self->window_ = child;
        self->surface_ = cairo_xlib_surface_create(display, child, made.visual, static_cast<int>(width),
                                                   static_cast<int>(height));
        XMapWindow(display, child);
    }
    self->view_ = view;
    view->setRedrawHook([owner = self.get()] { owner->paint(false); });
    if (runLoop != nullptr && runLoop->registerEventHandler(self.get(), ConnectionNumber(display)) == Vst::kResultOk) {
        self->runLoop_ = Vst::IPtr<Vst::IRunLoop>(runLoop, false);
    }
    // The map has been handled: an exposure of a shown parent is waiting and paints the view now.
    self->handleEvents();
    return self;
}

AmbrelLinkEditorWindow::~AmbrelLinkEditorWindow() {
    if (view_ != nullptr) view_->setRedrawHook(nullptr);
    if (runLoop_) runLoop_->unregisterEventHandler(this);
    runLoop_.reset();
    if (display_ == nullptr) return;
    {
        ErrorTrap trap(display_);
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        if (window_ != 0) XDestroyWindow(display_, window_);
    }
    for (auto& [name, picture] : pictures_) {
        if (picture != nullptr) cairo_surface_destroy(picture);
    }
    XCloseDisplay(display_);
}

void AmbrelLinkEditorWindow::onFDIsSet(int) { handleEvents(); }

Vst::tresult AmbrelLinkEditorWindow::queryInterface(const Vst::TUID iid, void** object) {
    if (Vst::IsInterface<Vst::FUnknown>(iid) || Vst::IsInterface<Vst::IEventHandler>(iid)) {
        *object = static_cast<Vst::IEventHandler*>(this);
        return Vst::kResultOk;
    }
    *object = nullptr;
    return Vst::kNoInterface;
}

void AmbrelLinkEditorWindow::handleEvents() {
    // The trap's closing wait may read further events into the queue, where the connection's descriptor no
    // longer shows them: they are handled before returning to the run loop.
    do {
        ErrorTrap trap(display_);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            handle(event);
        }
    } while (XQLength(display_) > 0);
}

void AmbrelLinkEditorWindow::handle(const XEvent& event) {
    if (window_ == 0 || event.xany.window != window_) return;
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) paint(true);
            break;
        case MotionNotify: {
            CPoint where{static_cast<double>(event.xmotion.x), static_cast<double>(event.xmotion.y)};
            view_->onMouseMoved(where, HeldButtons(event.xmotion.state));
            break;
        }
        case ButtonPress: {
            const CButtonState pressed = PressedButton(event.xbutton.button);
            if (pressed == 0) break;
            CPoint where{static_cast<double>(event.xbutton.x), static_cast<double>(event.xbutton.y)};
            view_->onMouseDown(where, HeldButtons(event.xbutton.state) | pressed);
            break;
        }
        case DestroyNotify:
            // The host destroyed its window, and ours with it.
            if (event.xdestroywindow.window == window_) window_ = 0;
            break;
        default:
            break;
    }
}

void AmbrelLinkEditorWindow::paint(bool forced) {
    if (window_ == 0 || surface_ == nullptr) return;
    const auto* container = dynamic_cast<const CViewContainer*>(view_);
    const SharedBitmap background = container != nullptr ? container->getBackground() : nullptr;
    if (!forced && everPainted_ && background == painted_) return;
    ErrorTrap trap(display_);
    cairo_t* cr = cairo_create(surface_);
    cairo_surface_t* source = background ? picture(*background) : nullptr;
    if (source != nullptr) {
        const double factor = background->getScaleFactor() > 0.0 ? background->getScaleFactor() : 1.0;
        cairo_scale(cr, 1.0 / factor, 1.0 / factor);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    } else {
        cairo_set_source_rgb(cr, kGroundRed, kGroundGreen, kGroundBlue);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    painted_ = background;
    everPainted_ = true;
}

cairo_surface_t* AmbrelLinkEditorWindow::picture(const CBitmap& bitmap) {
    const std::string& name = bitmap.getResourceName();
    const auto found = pictures_.find(name);
    if (found != pictures_.end()) return found->second;
    cairo_surface_t* read = ReadPicture(BundleResourcesFolder() + "/" + name);
    pictures_.emplace(name, read);
    return read;
}
