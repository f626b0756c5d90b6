// The test instrument: a module of the VST3-style interface layer that plays a sine per note, with one
// level parameter (id 0) and an "editor" view. One source built as several modules (CMakeLists.txt):
// the full instrument, one without the view, one with an effect class only, and one that fails the call
// named in the environment variable KORVO_TEST_INSTRUMENT_FAILS ("call" or "call#n": only the n-th such
// call since the factory was last asked for). Tests watch it through the exported TestInstrument*
// functions. Single-threaded, as the host calls it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "vst/vst_component.h"
#include "vst/vst_controller.h"
#include "vst/vst_factory.h"
#include "vst/vst_processor.h"

using namespace Vst;

namespace {

// Both class ids are exactly 16 characters, the size of a TUID. Keep that length when changing
// them, because createInstance compares the id bytes with this text directly.
constexpr const char* kProcessorCid = "TestSynthProcess";
constexpr const char* kControllerCid = "TestSynthControl";
constexpr ParamID kLevelId = 0;
constexpr double kDefaultLevel = 0.8;
// The time a release takes from gain 1. At 44100 Hz that is 132300 samples, so a released note
// goes on sounding over many process calls.
constexpr double kReleaseSeconds = 3.0;
constexpr int32_t kViewWidth = 400;
constexpr int32_t kViewHeight = 200;

// What tests read back (TestInstrumentState).
struct Observed {
    // Normalized parameter values run from 0 to 1, so -1 tells a test that no parameter change has
    // arrived yet.
    double processorLevel = -1.0;    // the level the processor last took from parameter changes
    int32_t parameterCalls = 0;      // process calls that carried parameter changes
    uintptr_t attachedParent = 0;    // the native window the view is attached to; 0 when none
    int32_t viewWidth = 0;           // the view's size as last set by the host
    int32_t viewHeight = 0;
    int32_t frameSet = 0;            // 1 while the view has a frame
    int32_t liveObjects = 0;         // component, controller and view objects not yet released
    std::vector<int> notesPlayed;    // the MIDI pitch of every note-on, in order
};
// One record for the whole loaded module. Asking for the factory does not reset it, so values
// carry over from one instance to the next; only the list of played notes is emptied, when it is
// read.
Observed observed;
std::map<std::string, int> callCounts;

// Whether the failing module is to fail this call.
bool Fails(const char* call) {
#ifdef KORVO_TEST_INSTRUMENT_FAILING
    // The variable is read at each call, so a test can set or change it while the module is
    // loaded. Calls made while it is unset are not counted.
    const char* chosen = std::getenv("KORVO_TEST_INSTRUMENT_FAILS");
    if (chosen == nullptr) return false;
    // Every named call is counted, not just the chosen one. With "setActive#2" the first setActive
    // succeeds, the second fails and the third succeeds again.
    const int count = ++callCounts[call];
    std::string name = chosen;
    int nth = 0;
    const size_t hash = name.find('#');
    if (hash != std::string::npos) {
        // The number has to be read before the name is cut at the '#'. Text that is not a number
        // gives 0, which makes every call of that name fail.
        nth = std::atoi(name.c_str() + hash + 1);
        name.resize(hash);
    }
    return name == call && (nth == 0 || nth == count);
#else
    (void)call;
    return false;
#endif
}

// Cuts text that is too long and still ends it with a zero, since size includes the terminator.
// The text is passed as an argument, so a percent sign in it has no effect.
void CopyText(char* target, size_t size, const char* text) { std::snprintf(target, size, "%s", text); }

// Counted object answering FUnknown and the interfaces of Is.
template <typename Self, typename... Is>
class Counted : public Is... {
public:
    Counted() { ++observed.liveObjects; }
    // Has to be virtual because release deletes through this base; otherwise the cleanup in the
    // View and Controller destructors would not run.
    virtual ~Counted() { --observed.liveObjects; }
    tresult queryInterface(const TUID iid, void** object) override {
        *object = nullptr;
        // A class with two interfaces contains two FUnknown bases, so a direct cast would be
        // ambiguous. Going through the first interface also gives the same FUnknown pointer each
        // time. The line below tries the interfaces in order and keeps the first that matches.
        if (IsInterface<FUnknown>(iid)) *object = static_cast<FUnknown*>(static_cast<First*>(this));
        ((*object == nullptr && IsInterface<Is>(iid) ? (*object = static_cast<Is*>(this)) : nullptr), ...);
        if (*object == nullptr) return kNoInterface;
        // The pointer handed out carries its own reference, which the caller has to release.
        addRef();
        return kResultOk;
    }
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override {
        // The count is copied first because the member no longer exists once the object has
        // deleted itself.
        const uint32_t left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    using First = std::tuple_element_t<0, std::tuple<Is...>>;
    // A new object starts with one reference, owned by whoever created it.
    uint32_t references_ = 1;
};

// ---- The processor: component and audio processor ----

struct Voice {
    int pitch;
    double phase;
    double gain;  // 1 while held, falling to 0 over kReleaseSeconds once released
    bool released;
};

// Turns note events into a sum of sine waves. The host's calls prepare the rate and clear the
// voices; process then takes the level, applies events as they fall due and mixes the voices
// sample by sample.
class Processor final : public Counted<Processor, IComponent, IAudioProcessor> {
public:
    tresult initialize(FUnknown* context) override { return context != nullptr ? kResultOk : kInvalidArgument; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID classId) override {
        TuidFromText(classId, kControllerCid);
        return kResultOk;
    }
    int32_t getBusCount(MediaType type, BusDirection direction) override {
        // The only buses are one event input and one audio output. The bus calls below use this
        // count to refuse other combinations, and accept index 0 alone.
        if (type == kEvent && direction == kInput) return 1;
        if (type == kAudio && direction == kOutput) return 1;
        return 0;
    }
    tresult getBusInfo(MediaType type, BusDirection direction, int32_t index, BusInfo* info) override {
        if (info == nullptr || index != 0 || getBusCount(type, direction) == 0) return kInvalidArgument;
        info->mediaType = type;
        info->direction = direction;
        info->channelCount = type == kAudio ? 2 : 1;
        CopyText(info->name, sizeof info->name, type == kAudio ? "Stereo Out" : "Notes");
        info->flags = 0;
        return kResultOk;
    }
    tresult activateBus(MediaType type, BusDirection direction, int32_t index, TBool /*state*/) override {
        if (index != 0 || getBusCount(type, direction) == 0) return kInvalidArgument;
        // The two buses have separate names so that a test can fail one while the other activates.
        // An invalid bus is refused earlier and is not counted as a call.
        if (Fails(type == kEvent ? "activateBus.event" : "activateBus.audio")) return kResultFalse;
        return kResultOk;
    }
    tresult setActive(TBool state) override {
        if (Fails(state ? "setActive" : "setActive.off")) return kResultFalse;
        // Voices are dropped both on activating and on deactivating, so a new start is silent even
        // if notes were still releasing. A call made to fail leaves them in place.
        voices_.clear();
        return kResultOk;
    }
    tresult setBusArrangements(SpeakerArrangement*, int32_t, SpeakerArrangement* outputs, int32_t numOuts) override {
        return numOuts == 1 && outputs != nullptr && outputs[0] == kSpeakerStereo ? kResultOk : kResultFalse;
    }
    tresult getBusArrangement(BusDirection direction, int32_t index, SpeakerArrangement& arrangement) override {
        if (direction != kOutput || index != 0) return kInvalidArgument;
        arrangement = kSpeakerStereo;
        return kResultOk;
    }
    tresult setupProcessing(ProcessSetup& setup) override {
        // Only 32-bit samples are accepted, because process writes through channelBuffers32. The
        // failure check comes first, so a setup refused for its sample size still counts as a
        // call.
        if (Fails("setupProcessing") || setup.symbolicSampleSize != kSample32) return kResultFalse;
        rate_ = setup.sampleRate;
        return kResultOk;
    }
    tresult setProcessing(TBool state) override {
        if (Fails(state ? "setProcessing" : "setProcessing.off")) return kInternalError;
        // This is the answer when nothing is made to fail, so a test can check how the host treats
        // a call that is not implemented, as distinct from the kInternalError above.
        return kNotImplemented;
    }
    tresult process(ProcessData& data) override {
        if (Fails(data.numSamples > 0 ? "process.audio" : "process")) return kInternalError;
        // Parameters are taken before the sample count is looked at, so a call with no samples
        // still updates the level.
        TakeParameters(data.inputParameterChanges);
        if (data.numSamples == 0) return kResultOk;
        if (data.numOutputs < 1 || data.outputs == nullptr || data.outputs[0].numChannels < 2) return kInvalidArgument;
        float* left = data.outputs[0].channelBuffers32[0];
        float* right = data.outputs[0].channelBuffers32[1];
        if (left == nullptr || right == nullptr) return kInvalidArgument;
        IEventList* events = data.inputEvents;
        const int32_t eventCount = events != nullptr ? events->getEventCount() : 0;
        int32_t next = 0;
        // The gain a released voice loses per sample; at 44100 Hz it is 1 / 132300.
        const double fall = 1.0 / (kReleaseSeconds * rate_);
        for (int32_t s = 0; s < data.numSamples; ++s) {
            Event event{};
            // Applies every event due by this sample, so a note at offset 64 first sounds in
            // sample 64. The loop stops at the first later event, which means the list has to be
            // in offset order. An event at or past the end of the block is not applied.
            while (next < eventCount && events->getEvent(next, event) == kResultOk && event.sampleOffset <= s) {
                Apply(event);
                ++next;
            }
            double sum = 0.0;
            for (Voice& voice : voices_) {
                // Equal temperament from A4: pitch 69 gives 440 Hz and pitch 81, twelve semitones
                // higher, gives 880 Hz.
                const double frequency = 440.0 * std::pow(2.0, (voice.pitch - 69) / 12.0);
                // At the default level one voice of gain 1 peaks at 0.8 * 0.5 = 0.4. The sum is
                // not limited, so three such voices can pass 1.
                sum += std::sin(voice.phase) * voice.gain * level_ * 0.5;
                voice.phase += 2.0 * M_PI * frequency / rate_;
                if (voice.released) voice.gain = std::max(0.0, voice.gain - fall);
            }
            // Finished voices are removed after the mixing loop, since erasing inside it would
            // upset the iteration. A held voice stays even at gain 0, until its note-off.
            std::erase_if(voices_, [](const Voice& voice) { return voice.released && voice.gain <= 0.0; });
            left[s] = static_cast<float>(sum);
            right[s] = static_cast<float>(sum);
        }
        return kResultOk;
    }

private:
    void TakeParameters(IParameterChanges* changes) {
        // A call with an empty change list is not counted, so parameterCalls shows only the calls
        // that brought something.
        if (changes == nullptr || changes->getParameterCount() == 0) return;
        ++observed.parameterCalls;
        for (int32_t i = 0; i < changes->getParameterCount(); ++i) {
            IParamValueQueue* queue = changes->getParameterData(i);
            if (queue == nullptr || queue->getParameterId() != kLevelId || queue->getPointCount() == 0) continue;
            int32_t offset = 0;
            double value = 0.0;
            // Only the last point of the queue is used, and it holds for the whole block; earlier
            // points and their offsets are ignored.
            if (queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk) level_ = value;
        }
        // Recorded for any change list that is not empty. If it held no level, this is the level
        // already in force.
        observed.processorLevel = level_;
    }
    void Apply(const Event& event) {
        if (event.type == Event::kNoteOnEvent) {
            observed.notesPlayed.push_back(event.noteOn.pitch);
            // The velocity becomes the starting gain. As the fall per sample is fixed, a note
            // played at 0.5 is silent after 1.5 s instead of 3 s.
            voices_.push_back(Voice{event.noteOn.pitch, 0.0, event.noteOn.velocity, false});
        } else if (event.type == Event::kNoteOffEvent) {
            for (Voice& voice : voices_) {
                // Matching is by pitch alone, so one note-off releases every voice of that pitch,
                // including repeated note-ons.
                if (voice.pitch == event.noteOff.pitch) voice.released = true;
            }
        }
    }

    double rate_ = 44100.0;
    // The controller keeps a level of its own. The two are not linked here, so an edit reaches the
    // sound only when the host passes it on as a parameter change.
    double level_ = kDefaultLevel;
    std::vector<Voice> voices_;
};

// ---- The editor view and the controller ----

class View;
// The view made last, kept for TestInstrumentRequestSize. It holds no reference, so the view's
// destructor has to clear it.
View* openView = nullptr;

class View final : public Counted<View, IPlugView> {
public:
    ~View() override {
        // The check matters when a second view was made before the first was released: the first
        // must not clear the pointer to the second.
        if (openView == this) openView = nullptr;
    }
    tresult isPlatformTypeSupported(const char* type) override {
        if (Fails("isPlatformTypeSupported")) return kResultFalse;
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult attached(void* parent, const char* type) override {
        // Nothing is drawn; attaching only records the parent window, and a refused call leaves
        // the record as it was.
        if (parent == nullptr || Fails("attached") || std::strcmp(type, kPlatformTypeX11EmbedWindowID) != 0) {
            return kResultFalse;
        }
        observed.attachedParent = reinterpret_cast<uintptr_t>(parent);
        return kResultOk;
    }
    tresult removed() override {
        observed.attachedParent = 0;
        return kResultOk;
    }
    tresult onSize(ViewRect* newSize) override {
        if (newSize == nullptr) return kInvalidArgument;
        size_ = *newSize;
        observed.viewWidth = size_.getWidth();
        observed.viewHeight = size_.getHeight();
        return kResultOk;
    }
    tresult getSize(ViewRect* size) override {
        if (size == nullptr || Fails("getSize")) return kInvalidArgument;
        *size = size_;
        return kResultOk;
    }
    tresult setFrame(IPlugFrame* frame) override {
        // The frame is stored without a reference, so the host has to call setFrame with null
        // before the frame goes away.
        frame_ = frame;
        observed.frameSet = frame != nullptr ? 1 : 0;
        return kResultOk;
    }
    tresult canResize() override { return kResultTrue; }
    // At least half the first size; a smaller rectangle is widened to that.
    tresult checkSizeConstraint(ViewRect* rect) override {
        if (rect == nullptr) return kInvalidArgument;
        const bool fits = rect->getWidth() >= kViewWidth / 2 && rect->getHeight() >= kViewHeight / 2;
        if (!fits) {
            // Only the side that is too small grows, and the top left corner stays. A 150 by 300
            // rectangle becomes 200 by 300, and the false result tells the host it was changed.
            rect->right = rect->left + std::max(rect->getWidth(), kViewWidth / 2);
            rect->bottom = rect->top + std::max(rect->getHeight(), kViewHeight / 2);
        }
        return fits ? kResultTrue : kResultFalse;
    }
    // The view asks its frame for a new size, as a plug-in does when its content grows.
    tresult RequestSize(int32_t width, int32_t height) {
        if (frame_ == nullptr) return kInternalError;
        ViewRect rect{0, 0, width, height};
        // The view keeps its old size here; size_ changes only when the host answers with onSize.
        return frame_->resizeView(this, &rect);
    }

private:
    ViewRect size_{0, 0, kViewWidth, kViewHeight};
    IPlugFrame* frame_ = nullptr;
};

class Controller;
Controller* liveController = nullptr;

class Controller final : public Counted<Controller, IEditController> {
public:
    ~Controller() override {
        // Gives the handler back even if terminate was never called. After terminate it does
        // nothing, as the handler is already null.
        SetHandler(nullptr);
        if (liveController == this) liveController = nullptr;
    }
    tresult initialize(FUnknown* context) override { return context != nullptr ? kResultOk : kInvalidArgument; }
    tresult terminate() override {
        SetHandler(nullptr);
        return kResultOk;
    }
    int32_t getParameterCount() override { return 1; }
    ParamValue getParamNormalized(ParamID id) override { return id == kLevelId ? level_ : 0.0; }
    tresult setParamNormalized(ParamID id, ParamValue value) override {
        if (id != kLevelId) return kInvalidArgument;
        level_ = value;
        return kResultOk;
    }
    tresult setComponentHandler(IComponentHandler* handler) override {
        // Checked before the handler is stored, so a failed call keeps the earlier handler and its
        // reference.
        if (Fails("setComponentHandler")) return kResultFalse;
        SetHandler(handler);
        return kResultOk;
    }
    IPlugView* createView(const char* name) override {
#ifdef KORVO_TEST_INSTRUMENT_NO_VIEW
        (void)name;
        return nullptr;
#else
        if (name == nullptr || std::strcmp(name, kViewTypeEditor) != 0) return nullptr;
        // The new view's single reference passes to the caller, who has to release it.
        openView = new View();
        return openView;
#endif
    }
    // What the view does when the user moves the level control.
    void UserEdit(double value, bool finish) {
        if (handler_ == nullptr) return;
        // The level is stored before the host is told, so a host that reads the parameter back
        // during the edit gets the new value.
        level_ = value;
        handler_->beginEdit(kLevelId);
        handler_->performEdit(kLevelId, value);
        // Without finish the edit stays open, as when the mouse button is still down, until
        // UserEndEdit closes it.
        if (finish) handler_->endEdit(kLevelId);
    }
    void UserEndEdit() {
        if (handler_ != nullptr) handler_->endEdit(kLevelId);
    }

private:
    void SetHandler(IComponentHandler* handler) {
        // The new handler gains its reference before the old one loses its own, so setting the
        // same handler again cannot destroy it.
        if (handler != nullptr) handler->addRef();
        if (handler_ != nullptr) handler_->release();
        handler_ = handler;
    }
    IComponentHandler* handler_ = nullptr;
    double level_ = kDefaultLevel;
};

// ---- The factory ----

class Factory final : public IPluginFactory {
public:
    tresult queryInterface(const TUID iid, void** object) override {
        if (IsInterface<FUnknown>(iid) || IsInterface<IPluginFactory>(iid)) {
            *object = static_cast<IPluginFactory*>(this);
            return kResultOk;
        }
        *object = nullptr;
        return kNoInterface;
    }
    // The factory is a static object, so references are not counted and release never deletes it.
    uint32_t addRef() override { return 1; }
    uint32_t release() override { return 1; }
    tresult getFactoryInfo(PFactoryInfo* info) override {
        if (info == nullptr) return kInvalidArgument;
        *info = PFactoryInfo{};
        CopyText(info->vendor, sizeof info->vendor, "Korvo Tests");
        return kResultOk;
    }
    int32_t countClasses() override { return 2; }
    tresult getClassInfo(int32_t index, PClassInfo* info) override {
        if (info == nullptr || index < 0 || index > 1) return kInvalidArgument;
        *info = PClassInfo{};
        info->cardinality = kManyInstances;
        CopyText(info->version, sizeof info->version, "1.0.0");
        CopyText(info->sdkVersion, sizeof info->sdkVersion, kVstVersionString);
        if (index == 0) {
            TuidFromText(info->cid, kProcessorCid);
#ifdef KORVO_TEST_INSTRUMENT_EFFECT_ONLY
            // This build keeps the class id and name and changes only the category texts, so a
            // test can check that the host does not take an effect for an instrument.
            CopyText(info->category, sizeof info->category, "Effect Module Class");
            CopyText(info->subCategories, sizeof info->subCategories, "Fx");
#else
            CopyText(info->category, sizeof info->category, kVstAudioEffectClass);
            CopyText(info->subCategories, sizeof info->subCategories, "Instrument|Synth");
#endif
            CopyText(info->name, sizeof info->name, "Test Synth");
        } else {
            TuidFromText(info->cid, kControllerCid);
            CopyText(info->category, sizeof info->category, kVstComponentControllerClass);
            CopyText(info->name, sizeof info->name, "Test Synth Controller");
        }
        return kResultOk;
    }
    tresult createInstance(const TUID cid, const TUID iid, void** object) override {
        *object = nullptr;
        FUnknown* made = nullptr;
        if (TuidEqual(cid, reinterpret_cast<const char*>(kProcessorCid))) {
            if (Fails("createInstance")) return kResultFalse;
            // The cast picks one of the two FUnknown bases; without it the conversion would be
            // ambiguous.
            made = static_cast<IComponent*>(new Processor());
        } else if (TuidEqual(cid, reinterpret_cast<const char*>(kControllerCid))) {
            if (Fails("controller")) return kResultFalse;
            liveController = new Controller();
            made = static_cast<IEditController*>(liveController);
        } else {
            return kInvalidArgument;
        }
        const tresult result = made->queryInterface(iid, object);
        // Drops the creation reference. After a successful query the caller's reference is the
        // only one left; after a failed one the count reaches 0 and the object deletes itself.
        made->release();
        return result;
    }
};

Factory factory;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) IPluginFactory* GetPluginFactory() {
    // The numbering of "call#n" starts afresh with each request for the factory, whatever was
    // called before.
    callCounts.clear();
    return &factory;
}

// What the instrument has seen, for tests: see Observed.
__attribute__((visibility("default"))) double TestInstrumentProcessorLevel() { return observed.processorLevel; }
__attribute__((visibility("default"))) int TestInstrumentParameterCalls() { return observed.parameterCalls; }
__attribute__((visibility("default"))) uintptr_t TestInstrumentAttachedParent() { return observed.attachedParent; }
__attribute__((visibility("default"))) int TestInstrumentViewWidth() { return observed.viewWidth; }
__attribute__((visibility("default"))) int TestInstrumentFrameSet() { return observed.frameSet; }
__attribute__((visibility("default"))) int TestInstrumentLiveObjects() { return observed.liveObjects; }
__attribute__((visibility("default"))) int TestInstrumentNotesPlayed(int* pitches, int capacity) {
    const int count = static_cast<int>(observed.notesPlayed.size());
    // Copies no more than capacity pitches but returns the full number and then empties the list.
    // With 5 notes and room for 3, the result is 5 and the last two are lost.
    for (int i = 0; i < count && i < capacity; ++i) pitches[i] = observed.notesPlayed[static_cast<size_t>(i)];
    observed.notesPlayed.clear();
    return count;
}

// The user moves the level control of the editor (finish: and lets go of it).
__attribute__((visibility("default"))) void TestInstrumentUserEdit(double value, int finish) {
    if (liveController != nullptr) liveController->UserEdit(value, finish != 0);
}
__attribute__((visibility("default"))) void TestInstrumentUserEndEdit() {
    if (liveController != nullptr) liveController->UserEndEdit();
}
// The view asks the host for a new size; the host's answer.
__attribute__((visibility("default"))) int TestInstrumentRequestSize(int width, int height) {
    // With no view open the answer is the same kInternalError that a view without a frame gives.
    return openView != nullptr ? openView->RequestSize(width, height) : kInternalError;
}
}
