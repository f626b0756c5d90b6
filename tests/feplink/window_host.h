// The test host's window side, as a workstation on X11 offers it to a plug-in's view: a shown top-level
// window to attach the view to, the plug frame around the view with the run loop the view registers its
// display connection with, pointer events sent to the view's window, and the pixels read back from the
// screen. Needs DISPLAY (the tests run under Xvfb). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vst/vst_controller.h"

typedef struct _XDisplay Display;

// X's pointer buttons and the bits of an event's state, for tests that leave X's own header out (its
// macros clash with GoogleTest's names).
constexpr unsigned int kLeftButton = 1;
constexpr unsigned int kRightButton = 3;
constexpr unsigned int kWheelUp = 4;
constexpr unsigned int kShiftHeld = 1u << 0;
constexpr unsigned int kCapsLockHeld = 1u << 1;
constexpr unsigned int kMiddleButtonHeld = 1u << 9;

// Where a window lies in its parent, its size and whether it is shown.
struct WindowPlace {
    int x;
    int y;
    int width;
    int height;
    bool viewable;
};

class TestWindowHost final : public Vst::IPlugFrame, public Vst::IRunLoop {
public:
    // Opens the display and shows an 800 x 500 window; display() is null when there is no display.
    TestWindowHost();
    ~TestWindowHost();
    TestWindowHost(const TestWindowHost&) = delete;
    TestWindowHost& operator=(const TestWindowHost&) = delete;

    Display* display() const { return display_; }
    // The shown window as a view's parent (its X11 id as the pointer's value).
    void* parent() const;
    unsigned long parentWindow() const { return parent_; }
    // The parent's child windows.
    std::vector<unsigned long> children() const;
    // The place of window; false when there is no such window.
    bool place(unsigned long window, WindowPlace* result) const;
    // The id of a window that existed and is gone.
    unsigned long destroyedWindow() const;

    // Sends the view's window a pointer motion to (x, y), or a press of button (1 to 9) there, with the
    // X event state held (buttons and modifiers), and runs the loop once; false when the view's handler
    // did not hear of it.
    bool move(unsigned long window, int x, int y, unsigned int state);
    bool press(unsigned long window, int x, int y, unsigned int button, unsigned int state);
    // Waits (at most 5 s) for the registered descriptor to be readable and calls its handler; false when
    // none is registered or nothing came.
    bool runOnce();
    size_t handlers() const { return handlers_.size(); }

    // The colour at (x, y) of window as 0xRRGGBB.
    uint32_t pixel(unsigned long window, int x, int y) const;

    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    Vst::tresult resizeView(Vst::IPlugView*, Vst::ViewRect*) override { return Vst::kResultFalse; }
    Vst::tresult registerEventHandler(Vst::IEventHandler* handler, int fd) override;
    Vst::tresult unregisterEventHandler(Vst::IEventHandler* handler) override;

private:
    struct Registered {
        Vst::IEventHandler* handler;
        int fd;
    };
    Display* display_ = nullptr;
    unsigned long parent_ = 0;
    std::vector<Registered> handlers_;
};

// The colour at (x, y) points of a picture drawn at twice the size in pixels, as 0xRRGGBB; read from the
// PNG file at path with cairo (0 when it cannot be read).
uint32_t PicturePixel(const std::string& path, int x, int y);

// Whether two 0xRRGGBB colours differ by at most tolerance in each channel.
bool CloseColours(uint32_t a, uint32_t b, int tolerance = 3);
