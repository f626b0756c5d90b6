// FepLink's audio processor: no parameters and no processing of its own. Bound to an ARA-style document in
// the playback-renderer role its output is what the playback renderer renders; unbound it passes its input
// through. One stereo input "AudioInput" and one stereo output "AudioOutput". process runs on the host's
// audio thread; activation, bus arrangements and the binding on the host's main thread.
#pragma once

#include <atomic>

#include "ara_plugin_extension.h"
#include "ara_vst3.h"
#include "vst/vst_processor.h"

class AmbrelLinkARAProcessor final : public Vst::IComponent,
                                     public Vst::IAudioProcessor,
                                     public ARA::IPlugInEntryPoint,
                                     public ARA::IPlugInEntryPoint2 {
public:
    static constexpr const char* kClassName = "AmbrelLinkARAProcessor";

    AmbrelLinkARAProcessor() = default;
    virtual ~AmbrelLinkARAProcessor() = default;

    Vst::tresult queryInterface(const Vst::TUID iid, void** object) override;
    uint32_t addRef() override { return ++references_; }
    uint32_t release() override;

    Vst::tresult initialize(Vst::FUnknown* context) override;
    Vst::tresult terminate() override;
    Vst::tresult getControllerClassId(Vst::TUID classId) override;
    int32_t getBusCount(Vst::MediaType type, Vst::BusDirection direction) override;
    Vst::tresult getBusInfo(Vst::MediaType type, Vst::BusDirection direction, int32_t index,
                            Vst::BusInfo* info) override;
    Vst::tresult activateBus(Vst::MediaType type, Vst::BusDirection direction, int32_t index,
                             Vst::TBool state) override;
    Vst::tresult setActive(Vst::TBool state) override;

    // Accepted only for one input and one output arrangement that are equal.
    Vst::tresult setBusArrangements(Vst::SpeakerArrangement* inputs, int32_t numIns, Vst::SpeakerArrangement* outputs,
                                    int32_t numOuts) override;
    Vst::tresult getBusArrangement(Vst::BusDirection direction, int32_t index,
                                   Vst::SpeakerArrangement& arrangement) override;
    Vst::tresult setupProcessing(Vst::ProcessSetup& setup) override;
    Vst::tresult setProcessing(Vst::TBool state) override;
    // Renders the bound playback renderer into output bus 0 (silence without a process context), or copies
    // each input channel to the output channel of the same index; always kResultOk.
    Vst::tresult process(Vst::ProcessData& data) override;

    // Both entry points: the ARA factory; the first generation's binding answers none.
    const ARA::ARAFactory* getFactory() override;
    ARA::PlugIn::PlugInExtension* bindToDocumentController(ARA::PlugIn::DocumentController* controller) override;
    ARA::PlugIn::PlugInExtension* bindToDocumentControllerWithRoles(ARA::PlugIn::DocumentController* controller,
                                                                    ARA::RoleFlags knownRoles,
                                                                    ARA::RoleFlags assignedRoles) override;

private:
    struct Bus {
        const char* name;
        Vst::SpeakerArrangement arrangement;
        bool active;
    };

    std::atomic<uint32_t> references_{1};
    bool initialized_ = false;
    Bus input_{"AudioInput", Vst::kSpeakerStereo, true};
    Bus output_{"AudioOutput", Vst::kSpeakerStereo, true};
    ARA::PlugIn::PlugInExtension extension_;
};
