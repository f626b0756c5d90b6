// FepLink's edit controller and editor. The controller has no parameters and no state; its one view,
// "editor", is an AmbrelLinkVST3Editor showing the template "view" of the bundle's UI description
// "ambrellink.uidesc" in a child window of the host's X11 window, whose pointer events reach the view
// through the run loop the host's plug frame offers. The editor refuses the host's content scaling.
// Host's main thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "editor_window.h"
#include "vst/vst_controller.h"
#include "vstgui/vstgui_view.h"

class AmbrelLinkEditController;

class AmbrelLinkVST3Editor final : public Vst::IPlugView, public Vst::IPlugViewContentScaleSupport {
public:
    AmbrelLinkVST3Editor(AmbrelLinkEditController* controller, std::string templateName, std::string description);
    virtual ~AmbrelLinkVST3Editor();

    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override;

    Vst::tresult isPlatformTypeSupported(const char* type) override;
    // Makes the view of the template, read from the description in the bundle's resources, and shows it
    // in a child window of parent (an X11 window id), painted at once; the window hears the pointer when
    // the frame set before offers a run loop (Vst::IRunLoop). kResultFalse when the description or its
    // template cannot be read, or parent is no window of the display. A view still attached is removed
    // first.
    Vst::tresult attached(void* parent, const char* type) override;
    // Destroys the window and the view.
    Vst::tresult removed() override;
    Vst::tresult onSize(Vst::ViewRect* newSize) override;
    Vst::tresult getSize(Vst::ViewRect* size) override;
    Vst::tresult setFrame(Vst::IPlugFrame* frame) override;
    Vst::tresult canResize() override { return Vst::kResultFalse; }
    Vst::tresult checkSizeConstraint(Vst::ViewRect* rect) override;
    // Answers kResultFalse; the editor's zoom stays as it is.
    Vst::tresult setContentScaleFactor(float factor) override;

    const std::string& templateName() const { return templateName_; }
    const std::string& description() const { return description_; }
    // The view of the template while attached, else nullptr.
    VSTGUI::CView* rootView() const { return root_.get(); }
    // The window showing the view while attached, else nullptr.
    AmbrelLinkEditorWindow* window() const { return window_.get(); }

private:
    std::atomic<uint32_t> references_{1};
    AmbrelLinkEditController* controller_;
    std::string templateName_;
    std::string description_;
    Vst::IPlugFrame* frame_ = nullptr;  // the host's, while it sets it
    std::unique_ptr<VSTGUI::CView> root_;
    std::unique_ptr<AmbrelLinkEditorWindow> window_;  // goes before root_, whose redraws it hears
};

class AmbrelLinkEditController final : public Vst::IEditController {
public:
    AmbrelLinkEditController() = default;
    virtual ~AmbrelLinkEditController() = default;

    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override;

    Vst::tresult initialize(Vst::FUnknown*) override { return Vst::kResultOk; }
    Vst::tresult terminate() override { return Vst::kResultOk; }
    int32_t getParameterCount() override { return 0; }
    Vst::ParamValue getParamNormalized(Vst::ParamID) override { return 0.0; }
    Vst::tresult setParamNormalized(Vst::ParamID, Vst::ParamValue) override { return Vst::kInvalidArgument; }
    Vst::tresult setComponentHandler(Vst::IComponentHandler*) override { return Vst::kResultOk; }
    // "editor": a new AmbrelLinkVST3Editor with the template "view" of "ambrellink.uidesc"; else nullptr.
    Vst::IPlugView* createView(const char* name) override;

private:
    std::atomic<uint32_t> references_{1};
};
