// The plug-in side's small view layer: points and button states of pointer events, reference-counted
// bitmaps named by a bundle resource with a scale factor, views with a size that can be redrawn, view
// containers with a background bitmap, and the view factory that knows view classes by name through their
// creators (so a UI description can place them). Everything runs on the host's user interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace VSTGUI {

struct CPoint {
    double x;
    double y;
};

struct CRect {
    double left;
    double top;
    double right;
    double bottom;
    double getWidth() const { return right - left; }
    double getHeight() const { return bottom - top; }
};

// Pointer buttons and modifier keys held during an event, as bits.
using CButtonState = int32_t;
constexpr CButtonState kLButton = 1 << 1;
constexpr CButtonState kMButton = 1 << 2;
constexpr CButtonState kRButton = 1 << 3;
constexpr CButtonState kButton4 = 1 << 5;
constexpr CButtonState kButton5 = 1 << 6;
constexpr CButtonState kAnyButton = kLButton | kMButton | kRButton | kButton4 | kButton5;
// Modifier keys held during the event.
constexpr CButtonState kShift = 1 << 8;
constexpr CButtonState kControl = 1 << 9;
constexpr CButtonState kAlt = 1 << 10;

enum CMouseEventResult { kMouseEventNotHandled = 0, kMouseEventHandled = 1 };

// A picture of the bundle's resources, named by its file; drawn at 1 / scale factor of its pixel size.
class CBitmap {
public:
    explicit CBitmap(std::string resourceName) : resourceName_(std::move(resourceName)) {}
    const std::string& getResourceName() const { return resourceName_; }
    double getScaleFactor() const { return scaleFactor_; }
    void setScaleFactor(double factor) { scaleFactor_ = factor; }

private:
    std::string resourceName_;
    double scaleFactor_ = 1.0;
};
using SharedBitmap = std::shared_ptr<CBitmap>;

class CView {
public:
    explicit CView(const CRect& size) : size_(size) {}
    virtual ~CView() = default;
    const CRect& getViewSize() const { return size_; }
    // Asks for a redraw: the hook the window that shows the view installed (nothing before that).
    void invalid() {
        if (redraw_) redraw_();
    }
    void setRedrawHook(std::function<void()> redraw) { redraw_ = std::move(redraw); }
    virtual CMouseEventResult onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }
    virtual CMouseEventResult onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotHandled; }

private:
    CRect size_;
    std::function<void()> redraw_;
};

class CViewContainer : public CView {
public:
    using CView::CView;
    // Setting the background redraws the view.
    void setBackground(SharedBitmap bitmap) {
        background_ = std::move(bitmap);
        invalid();
    }
    const SharedBitmap& getBackground() const { return background_; }

private:
    SharedBitmap background_;
};

// A view class known to the view factory by name.
class IViewCreator {
public:
    virtual ~IViewCreator() = default;
    virtual const char* getViewName() const = 0;
    virtual const char* getBaseViewName() const = 0;
    virtual CView* create() const = 0;
    // Applies the class's own attributes of a description to view; true when they were valid.
    virtual bool apply(CView* view) const = 0;
};
// A creator whose class has no attributes of its own.
class ViewCreatorAdapter : public IViewCreator {
public:
    bool apply(CView*) const override { return true; }
};

namespace UIViewFactory {
// Makes creator known under its view name (a later one of the same name replaces it); the creator lives
// as long as the module.
void registerViewCreator(const IViewCreator& creator);
// The creator known under name, or nullptr.
const IViewCreator* getViewCreator(const std::string& name);
}  // namespace UIViewFactory

}  // namespace VSTGUI
