// The edit-controller half of the VST3-style interface layer: the edit controller with its parameters
// and views, the host's component handler that hears edits, the plug-in's view with its size and
// attachment to a native window, the host's plug frame the view asks to resize, and the host
// application context given to initialize. Header-only.
#pragma once

#include "vst/vst_component.h"

namespace Vst {

// A rectangle in pixels.
struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t getWidth() const { return right - left; }
    int32_t getHeight() const { return bottom - top; }
};

// The name of the editor view and of the native window type on Linux (an X11 window id).
constexpr const char* kViewTypeEditor = "editor";
constexpr const char* kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

class IPlugView;

// The host's frame around a view: the view asks it for a new size, and for the host's run loop (IRunLoop)
// through queryInterface.
class IPlugFrame : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IPlugFrame.";
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;

protected:
    ~IPlugFrame() = default;
};

// The host's run loop on Linux, asked of the plug frame: a view hands it the file descriptor of its own
// display connection and hears onFDIsSet on the host's main thread whenever the descriptor can be read,
// until it takes the handler back. A handler lives until it is unregistered.
class IEventHandler : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IEventHndlr";
    virtual void onFDIsSet(int fd) = 0;

protected:
    ~IEventHandler() = default;
};

class IRunLoop : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IRunLoop...";
    virtual tresult registerEventHandler(IEventHandler* handler, int fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;

protected:
    ~IRunLoop() = default;
};

// A plug-in's view, attached to a native window of the host.
class IPlugView : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IPlugView..";
    virtual tresult isPlatformTypeSupported(const char* type) = 0;
    virtual tresult attached(void* parent, const char* type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    // kResultTrue when rect is a size the view accepts; the view may adjust rect.
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;

protected:
    ~IPlugView() = default;
};

// A view's answer to the host's scaling of its content (a factor of 1.0 is unscaled); kResultFalse when
// the view keeps its own size.
class IPlugViewContentScaleSupport : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IViewScale.";
    virtual tresult setContentScaleFactor(float factor) = 0;

protected:
    ~IPlugViewContentScaleSupport() = default;
};

// The host's listener for edits the user makes in the plug-in's view.
class IComponentHandler : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.ICompHandlr";
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;

protected:
    ~IComponentHandler() = default;
};

// The controller half of a plug-in.
class IEditController : public IPluginBase {
public:
    static constexpr const char* kIid = "kvst.IEditCtrlr.";
    virtual int32_t getParameterCount() = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // The view of that name (kViewTypeEditor) with one reference, or null.
    virtual IPlugView* createView(const char* name) = 0;

protected:
    ~IEditController() = default;
};

// The host application as plug-ins see it through initialize's context.
class IHostApplication : public FUnknown {
public:
    static constexpr const char* kIid = "kvst.IHostApp...";
    // The host's name, zero-ended UTF-8, in at most 128 bytes.
    virtual tresult getName(char name[128]) = 0;

protected:
    ~IHostApplication() = default;
};

}  // namespace Vst
