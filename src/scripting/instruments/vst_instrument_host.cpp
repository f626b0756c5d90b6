// The VST3 instrument host (see vst_instrument_host.h): the host object's life, module loading, opening
// the plug-in and its editor window, the window controller and the component handler. Main thread.
#include "scripting/instruments/vst_instrument_host.h"

#include <cstring>

#include "platform/message_by_key.h"
#include "platform/path_strings.h"
#include "platform/text_conversion.h"
#include "scripting/python_library_calls.h"

using EditorHost::QDVSTApp;
using EditorHost::WindowController;

namespace {

// Opens a plug-in with its editor and passes the parameter changes made there to its processor.
// QDVSTInit replaces the single host object and QDVSTAppInit fills it: module first, then
// provider, component and edit controller, then view and window. Edits gather in the transfer
// queue through performEdit and go out through QDVSTSetParameters at endEdit. Closing the window
// also ends in QDVSTReset, so teardown can start inside a window callback as well as from a
// caller.
constexpr const char* kEditorWindowTitle = "Set Instrument and Parameters";
constexpr int32_t kEditBlockSize = 512;

// The host object. At process exit it is let go without being torn down: the interpreter and the window
// layer its teardown calls into may already be gone then.
struct HostObjectHolder {
    std::unique_ptr<QDVSTApp> app;
    ~HostObjectHolder() { static_cast<void>(app.release()); }
};
HostObjectHolder hostObject;
// Changed only after a successful load, so a failed load or a reset leaves the earlier name in
// place.
std::u16string instrumentFileName;

bool QDVSTLoadModule(QDVSTApp* app, const char* path) {
    std::string error;
    app->module = VstModule::Create(path, &error);
    if (app->module == nullptr) {
        ShowMessageByKey(0, "ER_QDVSTCreateModuleError", TextToUnicode(path, 0, 0), u"1");
        return false;
    }
    for (const Vst::PClassInfo& info : app->module->classInfos()) {
        if (std::strcmp(info.category, Vst::kVstAudioEffectClass) != 0) continue;
        char uid[33];
        // Each step writes two digits and a terminator that the next step overwrites. The cast
        // keeps a byte such as 0xAB from being sign-extended to FFFFFFAB, which the size of 3
        // would cut to FF.
        for (int i = 0; i < 16; ++i) std::snprintf(uid + 2 * i, 3, "%02X", static_cast<unsigned char>(info.cid[i]));
        app->classes.emplace_back(uid, info.name);
    }
    if (app->classes.empty()) {
        ShowMessageByKey(0, "ER_QDVSTNoAudioEffectError");
        return false;
    }
    return true;
}

bool QDVSTOpenEditor(QDVSTApp* app, Vst::IEditController* controller) {
    Vst::IPtr<Vst::IPlugView> view(controller->createView(Vst::kViewTypeEditor), true);
    // A plug-in without an editor view still counts as opened; its component can render without a
    // window.
    if (!view) return true;
    Vst::ViewRect size{};
    if (view->getSize(&size) != Vst::kResultOk) {
        ShowMessageByKey(0, "ER_QDVSTOpenEditorError", 2);
        return false;
    }
    const bool resizable = view->canResize() == Vst::kResultTrue;
    auto controllerOfWindow = std::make_shared<WindowController>(view);
    auto window = VstEditorWindow::Make(kEditorWindowTitle, size, resizable, controllerOfWindow);
    if (window == nullptr) {
        ShowMessageByKey(0, "ER_QDVSTOpenEditorError", 3);
        return false;
    }
    // The window is made with its controller, so the link back can only follow here. It precedes
    // show because without it resizeView answers kInternalError to a view that asks for a new
    // size.
    controllerOfWindow->setWindow(window);
    app->window = window;
    app->windowController = controllerOfWindow;
    window->show();
    return true;
}

bool QDVSTOpenPlugin(QDVSTApp* app) {
    const Vst::PClassInfo* chosen = nullptr;
    for (const Vst::PClassInfo& info : app->module->classInfos()) {
        if (std::strcmp(info.category, Vst::kVstAudioEffectClass) == 0) {
            chosen = &info;
            break;
        }
    }
    // With no audio-effect class the provider stays null, so the check below covers that case too.
    if (chosen != nullptr) app->plugProvider = VstPlugProvider::Create(app->module, *chosen);
    if (app->plugProvider == nullptr) {
        ShowMessageByKey(0, "ER_QDVSTPlugProviderError");
        return false;
    }
    app->component = Vst::IPtr<Vst::IComponent>(app->plugProvider->component(), false);
    app->editController = Vst::IPtr<Vst::IEditController>(app->plugProvider->controller(), false);
    if (!app->editController) {
        ShowMessageByKey(0, "ER_QDVSTEditControllerError");
        return false;
    }
    if (app->editController->setComponentHandler(app) != Vst::kResultOk) {
        ShowMessageByKey(0, "ER_QDVSTOpenEditorError", 1);
        return false;
    }
    return QDVSTOpenEditor(app, app->editController.get());
}

// The text of the folder-less, extension-less file name of path, '.' made '_' (a '.' would split the
// rendered sample name's fields), at most kVstInstrumentNameLength units.
std::u16string KeptFileName(const char16_t* path) {
    // A trailing slash would leave the name part empty for a plug-in folder: "/a/My.Synth.vst3/"
    // loses its slash, splits to "My.Synth" and is kept as "My_Synth".
    std::u16string full(path);
    while (full.size() > 1 && full.back() == u'/') full.pop_back();
    char16_t name[kSplitPathPartCapacity] = {};
    _wsplitpath(full.c_str(), nullptr, nullptr, name, nullptr);
    std::u16string kept(name);
    if (kept.size() > kVstInstrumentNameLength) kept.resize(kVstInstrumentNameLength);
    for (char16_t& unit : kept) {
        if (unit == u'.') unit = u'_';
    }
    return kept;
}

}  // namespace

// ---- The window controller ----

namespace EditorHost {

WindowController::~WindowController() { closePlugView(); }

void WindowController::onShow(VstEditorWindow& window) {
    if (!view_) return;
    if (view_->isPlatformTypeSupported(Vst::kPlatformTypeX11EmbedWindowID) != Vst::kResultTrue) {
        ShowMessageByKey(0, "ER_QDVSTOpenEditorError", 4);
        return;
    }
    // The frame is set before attaching, so a view that asks for another size while it attaches
    // already reaches resizeView.
    view_->setFrame(this);
    if (view_->attached(window.nativePlatformWindow(), Vst::kPlatformTypeX11EmbedWindowID) != Vst::kResultOk) {
        ShowMessageByKey(0, "ER_QDVSTOpenEditorError", 5);
    }
}

// Closing the window gives up the whole host object, component and module included, so
// QDVSTRenderNotes returns false until another plug-in is opened.
void WindowController::onClose(VstEditorWindow& /*window*/) { QDVSTReset(); }

void WindowController::onResize(VstEditorWindow& /*window*/, Vst::ViewRect size) {
    if (!view_) return;
    Vst::ViewRect current{};
    if (view_->getSize(&current) != Vst::kResultOk) return;
    if (current.getWidth() != size.getWidth() || current.getHeight() != size.getHeight()) view_->onSize(&size);
}

Vst::ViewRect WindowController::constrainSize(VstEditorWindow& /*window*/, Vst::ViewRect size) {
    if (!view_) return size;
    Vst::ViewRect asked = size;
    if (view_->checkSizeConstraint(&asked) != Vst::kResultTrue) {
        Vst::ViewRect current{};
        if (view_->getSize(&current) == Vst::kResultOk) return current;
    }
    return size;
}

Vst::tresult WindowController::resizeView(Vst::IPlugView* view, Vst::ViewRect* newSize) {
    if (view == nullptr || newSize == nullptr || view != view_.get()) return Vst::kInvalidArgument;
    auto window = window_.lock();
    if (window == nullptr) return Vst::kInternalError;
    if (resizeViewRecursionGuard_) return Vst::kResultFalse;
    Vst::ViewRect current{};
    if (view_->getSize(&current) != Vst::kResultOk) return Vst::kInternalError;
    // Resizing the window may reach the view through onResize, and a view that answers with
    // another resizeView would recurse. While the flag is set, such a request is turned away with
    // kResultFalse.
    resizeViewRecursionGuard_ = true;
    window->resize(*newSize);
    resizeViewRecursionGuard_ = false;
    view_->onSize(newSize);
    return Vst::kResultOk;
}

Vst::tresult WindowController::queryInterface(const Vst::TUID iid, void** object) {
    if (Vst::IsInterface<Vst::FUnknown>(iid) || Vst::IsInterface<Vst::IPlugFrame>(iid)) {
        *object = static_cast<Vst::IPlugFrame*>(this);
        // No reference is added because the controller is not counted; shared pointers decide how
        // long it lives.
        return Vst::kResultOk;
    }
    // Other interfaces would be the window's; this window layer offers none.
    *object = nullptr;
    return Vst::kNoInterface;
}

void WindowController::closePlugView() {
    if (auto window = window_.lock()) window->close();
    if (!view_) return;
    // With the frame cleared first, the view cannot ask this controller for a size while it is
    // being detached. The view is released last, and the empty pointer makes a later call, such as
    // the destructor's, stop at the check above.
    view_->setFrame(nullptr);
    view_->removed();
    view_.reset();
}

// ---- The host object ----

QDVSTApp::~QDVSTApp() { terminate(); }

// Releases in order of dependence: the view and window, then the edit controller and component,
// then their provider, and the module last. The plug-in's objects run code from the module, so
// letting it go earlier could unload code that their release still needs.
void QDVSTApp::terminate() {
    if (windowController != nullptr) windowController->closePlugView();
    window.reset();
    windowController.reset();
    ResetVstCallback();
    editController.reset();
    component.reset();
    plugProvider.reset();
    module.reset();
    if (VstPluginContext() == &pluginContext) SetVstPluginContext(nullptr);
}

Vst::tresult QDVSTApp::beginEdit(Vst::ParamID /*id*/) { return Vst::kResultOk; }

Vst::tresult QDVSTApp::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) {
    // Only queued here: the processor hears nothing of a running edit until endEdit hands the
    // queue over.
    parameterTransferQueue.addChange(id, valueNormalized, 0);
    return Vst::kResultOk;
}

Vst::tresult QDVSTApp::endEdit(Vst::ParamID /*id*/) {
    QDVSTSetParameters(component.get(), parameterTransferQueue, sampleRate, kEditBlockSize);
    return Vst::kResultOk;
}

Vst::tresult QDVSTApp::restartComponent(int32_t /*flags*/) { return Vst::kResultOk; }

Vst::tresult QDVSTApp::queryInterface(const Vst::TUID /*iid*/, void** object) {
    *object = nullptr;
    return Vst::kNoInterface;
}

}  // namespace EditorHost

// ---- Entry points ----

bool DLInitVstInstrument(const char16_t* path) {
    if (path == nullptr) return false;
    if (!QDVSTInit(UnicodeToText(path, 0), 44100, 0)) return false;
    instrumentFileName = KeptFileName(path);
    return true;
}

bool QDVSTInit(const char* path, int32_t sampleRate, int32_t noEditor) {
    // The old host is gone before the new one is made, so a load that fails also costs the user
    // the previous instrument.
    QDVSTReset();
    hostObject.app.reset(new (std::nothrow) QDVSTApp());
    if (hostObject.app == nullptr) {
        ShowMessageByKey(0, "ER_QDVSTInitError");
        return false;
    }
    return QDVSTAppInit(hostObject.app.get(), path, sampleRate, noEditor);
}

bool QDVSTAppInit(QDVSTApp* app, const char* path, int32_t sampleRate, int32_t noEditor) {
    SetVstPluginContext(&app->pluginContext);
    app->sampleRate = sampleRate;
    app->parameterTransferQueue.setMaxParameters(kVstTransferQueueParameters);
    if (!QDVSTLoadModule(app, path)) return false;
    // Only the value 1 skips the plug-in. The component then stays null, and QDVSTRenderNotes
    // returns false for such a host.
    if (noEditor == 1) return true;
    return QDVSTOpenPlugin(app);
}

void QDVSTReset() {
    // Clear the global first, so that a reset reached again from inside the teardown finds none.
    std::unique_ptr<QDVSTApp> going = std::move(hostObject.app);
    going.reset();
}

QDVSTApp* QDVSTCurrentApp() { return hostObject.app.get(); }

const std::u16string& VstInstrumentFileName() { return instrumentFileName; }

bool QDVSTSetParameters(Vst::IComponent* component, Vst::ParameterChangeTransferQueue& queue, int32_t sampleRate,
                        int32_t blockSize) {
    if (component == nullptr) return false;
    Vst::IPtr<Vst::IAudioProcessor> processor(Vst::QueryInterface<Vst::IAudioProcessor>(component), true);
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample32, blockSize, static_cast<double>(sampleRate)};
    if (!processor || processor->setupProcessing(setup) != Vst::kResultOk) {
        ShowMessageByKey(0, "ER_QDVSTSetParameters", 1);
        return false;
    }
    if (component->setActive(true) != Vst::kResultOk) {
        ShowMessageByKey(0, "ER_QDVSTSetParameters", 2);
        return false;
    }
    Vst::ParameterChanges changes;
    // The queue is touched only once set-up and activation have succeeded, so a failure in either
    // leaves the edits queued.
    queue.transferChangesTo(changes);
    Vst::ProcessContext context{};
    context.sampleRate = sampleRate;
    context.tempo = 120.0;
    Vst::ProcessData data{};
    data.processMode = Vst::kOffline;
    data.symbolicSampleSize = Vst::kSample32;
    // With 0 samples the call delivers parameter changes without rendering audio, so no busses or
    // buffers are given.
    data.numSamples = 0;
    data.inputParameterChanges = &changes;
    data.processContext = &context;
    int32_t code = 0;
    const Vst::tresult started = processor->setProcessing(true);
    // A plug-in may leave setProcessing unimplemented, so that answer passes here and at the stop
    // below. After a real failure the later steps are skipped, and the message carries the code of
    // the first one that failed.
    if (started != Vst::kResultOk && started != Vst::kNotImplemented) code = 3;
    if (code == 0 && processor->process(data) != Vst::kResultOk) code = 4;
    if (code == 0) {
        const Vst::tresult stopped = processor->setProcessing(false);
        if (stopped != Vst::kResultOk && stopped != Vst::kNotImplemented) code = 5;
    }
    if (code == 0 && component->setActive(false) != Vst::kResultOk) code = 6;
    if (code != 0) {
        ShowMessageByKey(0, "ER_QDVSTSetParameters", code);
        return false;
    }
    return true;
}
