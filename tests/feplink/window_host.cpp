// The test host's window, plug frame and run loop; see window_host.h. Events are sent with XSendEvent to
// the view's window, so the pointer itself never moves; the window is redirected off the screen
// (Composite) so that what it shows can be read back under other windows. Main thread.
#include "window_host.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <cairo.h>
#include <poll.h>

#include <algorithm>
#include <cstdlib>

// Plays the workstation around a view over its own X connection. The view gets the run loop
// through queryInterface and registers a handler with a descriptor; move and press then send an
// event, wait until the server has taken it, and let runOnce call that handler on the same thread.
// Afterwards a test can read window places or pixels. When no display opened, display_ stays null
// and the X calls must not be made, so display() has to be checked first. PicturePixel and
// CloseColours need no display and supply the expected colours.
static_assert(kLeftButton == Button1 && kRightButton == Button3 && kWheelUp == Button4);
// The header repeats X's values instead of including them; these checks stop the build if the two
// ever differ.
static_assert(kShiftHeld == ShiftMask && kCapsLockHeld == LockMask && kMiddleButtonHeld == Button2Mask);

TestWindowHost::TestWindowHost() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    parent_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 800, 500, 0, 0, 0x404040);
    // Drawn off the screen, so the pixels read back are the window's own even while windows of other
    // programs on the same display cover it.
    XCompositeRedirectWindow(display_, parent_, CompositeRedirectAutomatic);
    XMapWindow(display_, parent_);
    // No window manager stands between: the window is shown once the server has handled the map.
    XSync(display_, False);
}

TestWindowHost::~TestWindowHost() {
    if (display_ == nullptr) return;
    // Child windows still attached are destroyed along with the parent, so a view has to be
    // detached before this object goes.
    XDestroyWindow(display_, parent_);
    XCloseDisplay(display_);
}

void* TestWindowHost::parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent_)); }

std::vector<unsigned long> TestWindowHost::children() const {
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> result;
    if (XQueryTree(display_, parent_, &root, &parent, &list, &count) == 0) return result;
    // With no children the list is null and the count 0, which gives an empty result; otherwise
    // the array belongs to Xlib and has to be freed after copying.
    result.assign(list, list + count);
    if (list != nullptr) XFree(list);
    return result;
}

bool TestWindowHost::place(unsigned long window, WindowPlace* result) const {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
    *result = WindowPlace{attributes.x, attributes.y, attributes.width, attributes.height,
                          attributes.map_state == IsViewable};
    return true;
}

unsigned long TestWindowHost::destroyedWindow() const {
    const Window gone = XCreateSimpleWindow(display_, parent_, 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(display_, gone);
    // Makes sure the server has handled both requests, so that a view using another connection
    // already finds the id gone.
    XSync(display_, False);
    return gone;
}

bool TestWindowHost::move(unsigned long window, int x, int y, unsigned int state) {
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.display = display_;
    event.xmotion.window = window;
    event.xmotion.root = DefaultRootWindow(display_);
    event.xmotion.time = CurrentTime;
    event.xmotion.x = x;
    event.xmotion.y = y;
    event.xmotion.x_root = x;
    event.xmotion.y_root = y;
    event.xmotion.state = state;
    event.xmotion.is_hint = NotifyNormal;
    event.xmotion.same_screen = True;
    // Without propagation, the event reaches only clients that selected pointer motion on this
    // very window and is not passed up to its parents.
    XSendEvent(display_, window, False, PointerMotionMask, &event);
    // The send would otherwise sit in Xlib's output buffer while runOnce waits for it.
    XSync(display_, False);
    return runOnce();
}

bool TestWindowHost::press(unsigned long window, int x, int y, unsigned int button, unsigned int state) {
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.display = display_;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display_);
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.x_root = x;
    event.xbutton.y_root = y;
    // X reports the state from just before the event, so the bit of the button being pressed is
    // not expected here. No release follows the press.
    event.xbutton.state = state;
    event.xbutton.button = button;
    event.xbutton.same_screen = True;
    XSendEvent(display_, window, False, ButtonPressMask, &event);
    XSync(display_, False);
    return runOnce();
}

bool TestWindowHost::runOnce() {
    if (handlers_.empty()) return false;
    // A copy, because the handler may unregister itself during the call, which would erase the
    // entry under a reference. Only the handler registered first is served.
    const Registered registered = handlers_.front();
    pollfd wait{registered.fd, POLLIN, 0};
    // Poll gives 0 after the 5 seconds and -1 on an error; both count as nothing heard.
    if (poll(&wait, 1, 5000) != 1 || (wait.revents & POLLIN) == 0) return false;
    registered.handler->onFDIsSet(registered.fd);
    return true;
}

uint32_t TestWindowHost::pixel(unsigned long window, int x, int y) const {
    XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    // The mask drops the bits above the 24 of colour. A failed read returns 0, which looks the
    // same as black.
    const auto colour = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return colour;
}

// The two interfaces are separate bases, so each needs its own cast to get the right address;
// FUnknown is answered with the plug frame's. No reference is counted, since the test owns the
// object and it must outlive the view.
Vst::tresult TestWindowHost::queryInterface(const Vst::TUID iid, void** object) {
    if (Vst::IsInterface<Vst::FUnknown>(iid) || Vst::IsInterface<Vst::IPlugFrame>(iid)) {
        *object = static_cast<Vst::IPlugFrame*>(this);
        return Vst::kResultOk;
    }
    if (Vst::IsInterface<Vst::IRunLoop>(iid)) {
        *object = static_cast<Vst::IRunLoop*>(this);
        return Vst::kResultOk;
    }
    *object = nullptr;
    return Vst::kNoInterface;
}

Vst::tresult TestWindowHost::registerEventHandler(Vst::IEventHandler* handler, int fd) {
    if (handler == nullptr || fd < 0) return Vst::kInvalidArgument;
    handlers_.push_back({handler, fd});
    return Vst::kResultOk;
}

Vst::tresult TestWindowHost::unregisterEventHandler(Vst::IEventHandler* handler) {
    // Removes each entry of the handler, however many descriptors it registered, and reports an
    // unknown handler as an invalid argument.
    const auto gone = std::remove_if(handlers_.begin(), handlers_.end(),
                                     [handler](const Registered& registered) { return registered.handler == handler; });
    if (gone == handlers_.end()) return Vst::kInvalidArgument;
    handlers_.erase(gone, handlers_.end());
    return Vst::kResultOk;
}

uint32_t PicturePixel(const std::string& path, int x, int y) {
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    uint32_t colour = 0;
    // Point (10, 20) is pixel (20, 40) in the double-size picture. Only the upper bounds are
    // checked, so coordinates must not be negative.
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS && 2 * x < cairo_image_surface_get_width(picture) &&
        2 * y < cairo_image_surface_get_height(picture)) {
        // The stride counts bytes, so the row is found on the byte pointer before it is read as
        // 32-bit pixels.
        const unsigned char* row =
            cairo_image_surface_get_data(picture) + static_cast<size_t>(2 * y) * cairo_image_surface_get_stride(picture);
        colour = reinterpret_cast<const uint32_t*>(row)[2 * x] & 0xFFFFFF;
    }
    cairo_surface_destroy(picture);
    return colour;
}

bool CloseColours(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        // Converting to int before subtracting keeps a negative difference from wrapping. With a
        // tolerance of 3, 0x102030 and 0x132030 are close, but 0x142030 is not.
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
            return false;
        }
    }
    return true;
}
