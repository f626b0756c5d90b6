// The VST3 instrument host: the one process-wide host object (EditorHost::QDVSTApp) that loads an
// instrument plug-in module of the VST3-style interface layer, makes its component and edit controller,
// shows its "editor" view in a window ("Set Instrument and Parameters"), hears the parameter edits the
// user makes there and hands them to the processor at the end of each edit. Failures are shown by their
// "ER_QDVST..." message keys. Relies on sounds/vst_module.h, vst_plug_provider.h, vst_host_context.h and
// vst_editor_window.h, and on the scripting host's reset callback. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sounds/vst_editor_window.h"
#include "sounds/vst_host_context.h"
#include "sounds/vst_module.h"
#include "sounds/vst_plug_provider.h"
#include "vst/vst_host_lists.h"
#include "vst/vst_processor.h"

namespace EditorHost {

// The controller of the editor window: the plug-in's view, the window and a resizing flag; the view's
// frame. Not reference counted (add-reference and release answer 1000).
class WindowController final : public VstWindowListener, public Vst::IPlugFrame {
public:
    explicit WindowController(Vst::IPtr<Vst::IPlugView> view) : view_(std::move(view)) {}
    ~WindowController();
    void onShow(VstEditorWindow& window) override;
    void onClose(VstEditorWindow& window) override;
    void onResize(VstEditorWindow& window, Vst::ViewRect size) override;
    Vst::ViewRect constrainSize(VstEditorWindow& window, Vst::ViewRect size) override;
    Vst::tresult resizeView(Vst::IPlugView* view, Vst::ViewRect* newSize) override;
    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return 1000; }
    uint32_t release() override { return 1000; }

    // Keeps the window the controller's view lives in (held weakly).
    void setWindow(const std::shared_ptr<VstEditorWindow>& window) { window_ = window; }
    // Closes the window, clears the view's frame, detaches the view and releases it.
    void closePlugView();

private:
    Vst::IPtr<Vst::IPlugView> view_;
    std::weak_ptr<VstEditorWindow> window_;
    bool resizeViewRecursionGuard_ = false;
};

// The host object: at most one per process (QDVSTInit, QDVSTReset).
class QDVSTApp final : public Vst::IComponentHandler {
public:
    QDVSTApp() = default;
    ~QDVSTApp();
    QDVSTApp(const QDVSTApp&) = delete;
    QDVSTApp& operator=(const QDVSTApp&) = delete;

    // The application interface: init does nothing and answers success; terminate releases everything
    // in order (the destructor runs it).
    bool init() { return true; }
    void terminate();

    Vst::tresult beginEdit(Vst::ParamID id) override;
    Vst::tresult performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized) override;
    Vst::tresult endEdit(Vst::ParamID id) override;
    Vst::tresult restartComponent(int32_t flags) override;
    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return 1000; }
    uint32_t release() override { return 1000; }

    std::shared_ptr<VstModule> module;
    std::unique_ptr<VstPlugProvider> plugProvider;
    VstHostContext pluginContext;
    std::shared_ptr<VstEditorWindow> window;
    std::shared_ptr<WindowController> windowController;
    std::vector<std::pair<std::string, std::string>> classes;  // UID text and name of each audio-module class
    int32_t sampleRate = 44100;
    Vst::ParameterChanges parameterChanges;  // empty; given to process calls
    Vst::ParameterChangeTransferQueue parameterTransferQueue;
    Vst::IPtr<Vst::IComponent> component;
    Vst::IPtr<Vst::IEditController> editController;
};

}  // namespace EditorHost

// Parameters the transfer queue holds at most.
constexpr size_t kVstTransferQueueParameters = 1000;
// Longest plug-in file name kept for the rendered samples.
constexpr size_t kVstInstrumentNameLength = 120;

// Loads the VST3 instrument plug-in at path (UTF-16; a ".vst3" folder or its shared object) with an
// editor window when it has an "editor" view, and keeps its file name without folder and extension (at
// most 120 characters, each '.' made '_') for the rendered samples. True when it loaded; every failure
// has shown its message.
bool DLInitVstInstrument(const char16_t* path);

// Replaces any host object by a new one for the module at path (UTF-8) and runs QDVSTAppInit; shows
// "ER_QDVSTInitError" when the object cannot be made. noEditor: load the module only.
bool QDVSTInit(const char* path, int32_t sampleRate, int32_t noEditor);

// Installs app's plugin context as the global one, keeps the rate, sizes the transfer queue, loads the
// module (QDVSTLoadModule) and, unless noEditor, opens the plug-in (QDVSTOpenPlugin).
bool QDVSTAppInit(EditorHost::QDVSTApp* app, const char* path, int32_t sampleRate, int32_t noEditor);

// Destroys the host object, if any.
void QDVSTReset();

// The host object, or null when none lives.
EditorHost::QDVSTApp* QDVSTCurrentApp();

// The plug-in file name DLInitVstInstrument kept; empty before any load.
const std::u16string& VstInstrumentFileName();

// Hands the edits queued in queue to component's processor in one offline process call of 0 samples at
// the rate with a tempo of 120 and the given maximum block size. False, after showing
// "ER_QDVSTSetParameters" with the code of the failing step (1 set-up, 2 activation, 3 start of
// processing, 4 process, 5 end of processing, 6 deactivation).
bool QDVSTSetParameters(Vst::IComponent* component, Vst::ParameterChangeTransferQueue& queue, int32_t sampleRate,
                        int32_t blockSize);
