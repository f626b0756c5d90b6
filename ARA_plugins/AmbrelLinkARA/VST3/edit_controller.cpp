// FepLink's edit controller and editor; see edit_controller.h. Host's main thread.
#include "edit_controller.h"

#include <cstdint>
#include <cstring>

#include "vstgui/vstgui_description.h"

using namespace Vst;

namespace {
// getSize reports these numbers and checkSizeConstraint enforces them, while the child window
// takes its size from the template's view. A change here needs the same change in the description,
// or the host is told a size the window does not have.
constexpr int32_t kEditorWidth = 768;
constexpr int32_t kEditorHeight = 445;
}  // namespace

AmbrelLinkVST3Editor::AmbrelLinkVST3Editor(AmbrelLinkEditController* controller, std::string templateName,
                                           std::string description)
    : controller_(controller), templateName_(std::move(templateName)), description_(std::move(description)) {
    // The editor holds a counted reference, so the controller outlives it even when the host lets
    // go of the controller first; the destructor gives the reference back.
    controller_->addRef();
}

AmbrelLinkVST3Editor::~AmbrelLinkVST3Editor() { controller_->release(); }

tresult AmbrelLinkVST3Editor::queryInterface(const TUID iid, void** object) {
    *object = nullptr;
    // FUnknown is answered through the IPlugView base, so a query for it yields the same pointer
    // each time whichever base it was asked through.
    if (IsInterface<FUnknown>(iid) || IsInterface<IPlugView>(iid)) {
        *object = static_cast<IPlugView*>(this);
    } else if (IsInterface<IPlugViewContentScaleSupport>(iid)) {
        *object = static_cast<IPlugViewContentScaleSupport*>(this);
    } else {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t AmbrelLinkVST3Editor::release() {
    // The count starts at 1 for the creator. The result is kept in a local because no member may
    // be read after the delete.
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

tresult AmbrelLinkVST3Editor::isPlatformTypeSupported(const char* type) {
    return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult AmbrelLinkVST3Editor::attached(void* parent, const char* type) {
    // A refusal here leaves a view that is already attached untouched; a failure further down
    // leaves the editor detached, since removed() has run by then.
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
    removed();
    VSTGUI::UIDescriptionTemplate view{};
    if (!VSTGUI::ReadUIDescriptionTemplate(VSTGUI::BundleResourcesFolder() + "/" + description_, templateName_,
                                           &view)) {
        return kResultFalse;
    }
    // The view has to exist before the window, which keeps a plain pointer to it and paints it
    // while opening.
    root_.reset(VSTGUI::MakeTemplateView(view));
    if (!root_) return kInternalError;
    // The run loop is asked of the frame at this moment only: a frame set later brings no pointer
    // events until the next attach.
    IPtr<IRunLoop> runLoop(QueryInterface<IRunLoop>(frame_), true);
    // The X11 window id is the parent pointer's value.
    window_ = AmbrelLinkEditorWindow::Open(static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)),
                                           root_.get(), runLoop.get());
    if (!window_) {
        // Dropping the view keeps rootView() null after a failed attach.
        root_.reset();
        return kResultFalse;
    }
    return kResultOk;
}

tresult AmbrelLinkVST3Editor::removed() {
    // The window goes first because its destructor still clears the redraw hook on the view. With
    // nothing attached both resets do nothing.
    window_.reset();
    root_.reset();
    return kResultOk;
}

tresult AmbrelLinkVST3Editor::onSize(ViewRect* newSize) { return newSize != nullptr ? kResultOk : kInvalidArgument; }

tresult AmbrelLinkVST3Editor::getSize(ViewRect* size) {
    if (size == nullptr) return kInvalidArgument;
    *size = ViewRect{0, 0, kEditorWidth, kEditorHeight};
    return kResultOk;
}

tresult AmbrelLinkVST3Editor::setFrame(IPlugFrame* frame) {
    // Only the pointer is stored, with no reference added, so the frame must stay alive until
    // another frame or null replaces it.
    frame_ = frame;
    return kResultOk;
}

tresult AmbrelLinkVST3Editor::checkSizeConstraint(ViewRect* rect) {
    if (rect == nullptr) return kInvalidArgument;
    // The top left corner is kept and the size forced: a rect at left 10, top 20 gets right 778
    // and bottom 465, whatever it asked for.
    rect->right = rect->left + kEditorWidth;
    rect->bottom = rect->top + kEditorHeight;
    return kResultTrue;
}

tresult AmbrelLinkVST3Editor::setContentScaleFactor(float) { return kResultFalse; }

tresult AmbrelLinkEditController::queryInterface(const TUID iid, void** object) {
    *object = nullptr;
    if (!IsInterface<FUnknown>(iid) && !IsInterface<IPluginBase>(iid) && !IsInterface<IEditController>(iid)) {
        return kNoInterface;
    }
    *object = static_cast<IEditController*>(this);
    addRef();
    return kResultOk;
}

uint32_t AmbrelLinkEditController::release() {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

IPlugView* AmbrelLinkEditController::createView(const char* name) {
    // Each accepted call makes a separate editor whose first reference belongs to the caller; a
    // null or different name makes nothing.
    if (name == nullptr || std::strcmp(name, kViewTypeEditor) != 0) return nullptr;
    return static_cast<IPlugView*>(new AmbrelLinkVST3Editor(this, "view", "ambrellink.uidesc"));
}
