// The FepLink.vst3 bundle as a workstation uses it, loaded with dlopen: the factory and its three classes,
// the processor's bus arrangements and activation, the processor used as a plain effect (input passed
// through) and bound to a document as playback renderer (silent while stopped, the region's file while
// playing), with the document controller made by the bundle's own ARA factory. The first generation's
// binding call is checked on the processor linked into this program (the bundle's assertion hook is its own).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "ara_vst3.h"
#include "edit_controller.h"
#include "feplink_test_home.h"
#include "mock_host.h"
#include "processor.h"
#include "view_container.h"
#include "vst/vst_controller.h"
#include "vst/vst_factory.h"
#include "vst/vst_processor.h"
#include "window_host.h"

using namespace Vst;

namespace {

// The lambda that makes the document controller captures nothing, so it reads the factory from
// here. A test must set this before it builds its MockDocument, and TearDown clears it so that no
// later test uses a stale pointer.
const ARA::ARAFactory* bundleARAFactory = nullptr;

// The bundle opened for one test, with its factory.
class PluginBundleTest : public testing::Test {
protected:
    // An ASSERT that fails here makes GoogleTest skip the test body but still run TearDown, so the
    // bodies may use module and factory without checking them again.
    void SetUp() override {
        ClearSharedFolder();
        RemoveFakeKorvo();
        const std::string path = std::string(FEPLINK_BUNDLE_DIR) + "/Contents/x86_64-linux/FepLink.so";
        // RTLD_NOW resolves the bundle's symbols at once, so a missing one fails here with
        // dlerror's text instead of in the middle of a test. RTLD_LOCAL keeps the bundle's symbols
        // out of the lookup for libraries loaded later.
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << "the bundle did not load: " << dlerror();
        auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module, kGetFactoryProcName));
        ASSERT_NE(getFactory, nullptr) << "the bundle exports no GetPluginFactory";
        factory = IPtr<IPluginFactory>(getFactory(), true);
        ASSERT_TRUE(factory);
    }
    // Since dlclose is never called, the next test's dlopen returns the same loaded module, and
    // any static state in the bundle carries over from test to test.
    void TearDown() override {
        factory.reset();
        bundleARAFactory = nullptr;
        // The module stays loaded: its factory and view creator live for the process, as in a workstation.
    }

    // The id is copied out of the local class info into a static slot for its index, so the
    // returned reference outlives the call and two classes' ids can be compared side by side. The
    // index must be 0 to 2, because the array has three slots.
    TUID& ClassId(int index) {
        static TUID ids[3];
        PClassInfo info{};
        EXPECT_EQ(factory->getClassInfo(index, &info), kResultOk);
        std::memcpy(ids[index], info.cid, 16);
        return ids[index];
    }

    // The interface id is built from I's own text and the result is cast from void* straight to
    // I*. That cast holds only because the factory was asked for this same interface. A refused
    // class is an EXPECT failure, not a fatal one, so callers that go on to use the result check
    // it first.
    template <typename I>
    IPtr<I> Create(int classIndex) {
        TUID iid;
        TuidFromText(iid, I::kIid);
        void* object = nullptr;
        EXPECT_EQ(factory->createInstance(ClassId(classIndex), iid, &object), kResultOk);
        return IPtr<I>(static_cast<I*>(object), true);
    }

    // An initialised processor of the bundle.
    IPtr<IComponent> Processor() {
        // Class indexes are fixed throughout these tests: 0 is the processor, 1 the edit
        // controller and 2 the ARA main factory. The factory test checks that order.
        IPtr<IComponent> component = Create<IComponent>(0);
        EXPECT_EQ(component->initialize(nullptr), kResultOk);
        return component;
    }

    void* module = nullptr;
    IPtr<IPluginFactory> factory;
};

// One block through a processor: inputs of the given channels (channel c holds c + 1 + frame / 1000),
// outputs filled with 9.0 first; context null when withContext is false.
struct Block {
    // Both sample arrays get their full size in the initialiser list, so the channel pointers
    // collected in the body stay valid. The 9.0 in the outputs lies outside what a stereo input
    // holds and is not silence either, so a processor that writes nothing is caught both by a
    // pass-through check and by a silence check.
    explicit Block(int channels, int frames = 256)
        : in(channels, std::vector<float>(frames)), out(channels, std::vector<float>(frames, 9.0f)) {
        for (int c = 0; c < channels; ++c) {
            // Channel 0 runs from 1.0 to 1.255 and channel 1 from 2.0 to 2.255 over 256 frames, so
            // swapped channels, shifted frames or a repeated sample all show up in a comparison.
            for (int f = 0; f < frames; ++f) in[c][f] = static_cast<float>(c + 1) + f / 1000.0f;
            inPointers.push_back(in[c].data());
            outPointers.push_back(out[c].data());
        }
        inBus = AudioBusBuffers{channels, 0, inPointers.data()};
        outBus = AudioBusBuffers{channels, 0, outPointers.data()};
        // ProcessData keeps the addresses of this object's own buses and context, so a Block must
        // stay where it was built: a copy would still point into the original. Only the address of
        // context is taken here, which is why its values can be filled in on the next line.
        data = ProcessData{kRealtime, kSample32, frames, 1, 1, &inBus, &outBus, nullptr, nullptr, nullptr, nullptr,
                           &context};
        // State 0 leaves the playing flag clear, so a block counts as stopped until a test sets
        // kPlaying.
        context = ProcessContext{0, 44100.0, 0, 120.0, 4, 4};
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    AudioBusBuffers inBus{};
    AudioBusBuffers outBus{};
    ProcessContext context{};
    ProcessData data{};
};

}  // namespace

TEST_F(PluginBundleTest, TheFactoryOffersTheProcessorTheControllerAndTheMainFactory) {
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Quendal");
    EXPECT_EQ(info.flags, 16) << "the factory does not say its texts are Unicode";
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(module, kGetFactoryProcName));
    IPtr<IPluginFactory> again(getFactory(), true);
    // Comparing the raw pointers proves that the exported function hands out one shared factory,
    // not merely an equal one.
    EXPECT_EQ(again.get(), factory.get()) << "a second GetPluginFactory built a second factory";

    struct Row {
        const char* category;
        const char* subCategories;
    };
    // Row i describes class index i, so changing the order of the bundle's classes breaks this
    // table and also the fixed indexes passed to Create.
    const Row rows[] = {{"Audio Module Class", "Fx|OnlyARA"},
                        {"Component Controller Class", ""},
                        {"ARA Main Factory Class", ""}};
    ASSERT_EQ(factory->countClasses(), 3);
    for (int i = 0; i < 3; ++i) {
        PClassInfo c{};
        ASSERT_EQ(factory->getClassInfo(i, &c), kResultOk);
        EXPECT_STREQ(c.category, rows[i].category) << "class " << i;
        EXPECT_STREQ(c.subCategories, rows[i].subCategories) << "class " << i;
        EXPECT_STREQ(c.name, "FepLink") << "class " << i;
        // 0x7FFFFFFF is VST 3's kManyInstances, which lets a host create any number of instances.
        EXPECT_EQ(c.cardinality, 0x7FFFFFFF) << "class " << i;
        EXPECT_STREQ(c.version, "4.9.4.0") << "class " << i;
        EXPECT_STREQ(c.sdkVersion, "VST 3.7.5") << "class " << i;
        // Each class is compared with those before it, which covers the pairs 1-0, 2-0 and 2-1
        // without comparing a class with itself.
        for (int j = 0; j < i; ++j) {
            EXPECT_FALSE(TuidEqual(c.cid, ClassId(j))) << "classes " << j << " and " << i << " share an id";
        }
    }
    PClassInfo outside{};
    // Index 3 is the first one past the end, since the valid indexes are 0 to 2.
    EXPECT_EQ(factory->getClassInfo(3, &outside), kInvalidArgument);

    IPtr<IComponent> processor = Processor();
    TUID controllerId;
    ASSERT_EQ(processor->getControllerClassId(controllerId), kResultOk);
    // A VST 3 host creates the edit controller from the id the processor reports, so a mismatch
    // here would leave the processor without its own editor.
    EXPECT_TRUE(TuidEqual(controllerId, ClassId(1))) << "the processor names another controller class";

    IPtr<ARA::IMainFactory> mainFactory = Create<ARA::IMainFactory>(2);
    ASSERT_TRUE(mainFactory);
    const ARA::ARAFactory* ara = mainFactory->getFactory();
    ASSERT_NE(ara, nullptr);
    EXPECT_EQ(ara->lowestSupportedApiGeneration, 3);
    EXPECT_EQ(ara->highestSupportedApiGeneration, 5);
    EXPECT_EQ(ara->manufacturerName, "Quendal Ltd");
    EXPECT_EQ(ara->version, "6.4.1");
    // The size is asserted fatally because the next check reads element 1.
    ASSERT_EQ(ara->compatibleDocumentArchiveIDs.size(), 2u);
    EXPECT_EQ(ara->compatibleDocumentArchiveIDs[1], ara->documentArchiveID)
        << "the archive of this version is not the second compatible one";
    EXPECT_EQ(ara->analyzeableContentTypes, std::vector<ARA::ContentType>{10});
    EXPECT_EQ(ara->supportedPlaybackTransformationFlags, 0u);
    IPtr<ARA::IPlugInEntryPoint2> entry(QueryInterface<ARA::IPlugInEntryPoint2>(processor.get()), true);
    ASSERT_TRUE(entry) << "the processor offers no ARA entry point";
    // The pointers must be equal, not just the contents: a host can reach the ARA factory through
    // the main factory class or through the processor, and both ways have to lead to the same one.
    EXPECT_EQ(entry->getFactory(), ara) << "the processor's entry point hands out another ARA factory";
    TUID unknown;
    TuidFromText(unknown, "kvst.Nothing....");
    // The starting value is deliberately not null, so finding null afterwards proves that
    // queryInterface cleared it. The pointer is never followed.
    void* nothing = reinterpret_cast<void*>(1);
    EXPECT_EQ(mainFactory->queryInterface(unknown, &nothing), kNoInterface);
    EXPECT_EQ(nothing, nullptr) << "a refused interface left the result set";
}

TEST_F(PluginBundleTest, OnlyOneEqualInputAndOutputArrangementIsAcceptedAndActivationNeedsOutputChannels) {
    struct Row {
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        tresult arranged;
        tresult activated;
    };
    // The third to fifth rows are refused, yet activation still succeeds, so a refused arrangement
    // leaves the processor with output channels. In the last row the two arrangements are equal
    // and therefore accepted, but arrangement 0 has no speakers, so there is no output channel to
    // activate.
    const Row rows[] = {
        {{kSpeakerMono}, {kSpeakerMono}, kResultOk, kResultOk},
        {{kSpeakerStereo}, {kSpeakerStereo}, kResultOk, kResultOk},
        {{kSpeakerStereo}, {kSpeakerMono}, kResultFalse, kResultOk},
        {{kSpeakerMono, kSpeakerMono}, {kSpeakerMono}, kResultFalse, kResultOk},
        {{}, {kSpeakerStereo}, kResultFalse, kResultOk},
        {{0}, {0}, kResultOk, kResultFalse},
    };
    for (const Row& row : rows) {
        // Each row gets a fresh processor, because an arrangement accepted in one row would
        // otherwise still be in force in the next.
        IPtr<IComponent> processor = Processor();
        IPtr<IAudioProcessor> audio(QueryInterface<IAudioProcessor>(processor.get()), true);
        std::vector<SpeakerArrangement> inputs = row.inputs;
        std::vector<SpeakerArrangement> outputs = row.outputs;
        const std::string what = "inputs " + std::to_string(inputs.size()) + " outputs " +
                                 std::to_string(outputs.size()) + " first output " +
                                 std::to_string(outputs.empty() ? 0 : outputs[0]);
        // In the row without inputs, data() may be null and the count is 0, so the processor has
        // to go by the count before it reads an arrangement.
        EXPECT_EQ(audio->setBusArrangements(inputs.data(), static_cast<int32_t>(inputs.size()), outputs.data(),
                                            static_cast<int32_t>(outputs.size())),
                  row.arranged)
            << what;
        EXPECT_EQ(processor->setActive(1), row.activated) << what;
        BusInfo bus{};
        // The bus is queried whatever the two calls above answered: a refused arrangement or
        // activation must not take away the output bus.
        ASSERT_EQ(processor->getBusInfo(kAudio, kOutput, 0, &bus), kResultOk);
        EXPECT_STREQ(bus.name, "AudioOutput");
    }
}

TEST_F(PluginBundleTest, UnboundTheOutputIsTheInput) {
    IPtr<IComponent> processor = Processor();
    IPtr<IAudioProcessor> audio(QueryInterface<IAudioProcessor>(processor.get()), true);
    ASSERT_EQ(processor->setActive(1), kResultOk);
    // The process context is optional in VST 3, so the second pass checks that pass-through works
    // without one.
    for (bool withContext : {true, false}) {
        Block block(2);
        if (!withContext) block.data.processContext = nullptr;
        EXPECT_EQ(audio->process(block.data), kResultOk);
        // The comparison is exact, with no tolerance: an unbound processor must copy samples, not
        // recompute them.
        EXPECT_EQ(block.out, block.in) << "the unbound processor changed its input"
                                       << (withContext ? "" : " (no process context)");
    }
}

TEST_F(PluginBundleTest, BoundAsPlaybackRendererItIsSilentWhileStoppedAndPlaysTheRegionFileWhilePlaying) {
    IPtr<ARA::IMainFactory> mainFactory = Create<ARA::IMainFactory>(2);
    bundleARAFactory = mainFactory->getFactory();
    // The controller comes from the bundle but is cast to the class linked into this program,
    // which works only while both are built from the same headers.
    auto document = std::make_unique<MockDocument>([](const ARA::HostInstance& host) {
        return static_cast<AmbrelLinkARADocumentController*>(bundleARAFactory->createDocumentControllerWithDocument(host));
    });
    // Left and right hold different constants with opposite signs, so a swapped or summed channel
    // cannot pass.
    auto* source = document->addSource("src", 44100, 2, {Constant(44100, 0.25f), Constant(44100, -0.5f)});
    auto* region = document->addRegion(document->addModification(source, "m"), std::string("R"), 0.0, 1.0);
    document->controller().openRegionsInMainApp();
    // The exports are finished before the processor is bound, so the region's file is in place
    // when the renderer first needs it.
    document->finishExports();

    IPtr<IComponent> processor = Processor();
    IPtr<IAudioProcessor> audio(QueryInterface<IAudioProcessor>(processor.get()), true);
    IPtr<ARA::IPlugInEntryPoint2> entry(QueryInterface<ARA::IPlugInEntryPoint2>(processor.get()), true);
    // The first role argument lists the roles the host knows about and the second those it assigns
    // to this instance. With the same value in both, the processor acts as playback renderer and
    // nothing else.
    ARA::PlugIn::PlugInExtension* extension = entry->bindToDocumentControllerWithRoles(
        &document->controller(), ARA::kPlaybackRendererRole, ARA::kPlaybackRendererRole);
    ASSERT_NE(extension, nullptr) << "the processor refused the binding";
    ASSERT_NE(extension->getPlaybackRenderer(), nullptr);
    extension->getPlaybackRenderer()->addPlaybackRegion(region);
    ASSERT_EQ(processor->setActive(1), kResultOk);

    struct Row {
        const char* what;
        uint32_t state;
        bool withContext;
        float left;
        float right;
    };
    // The last row sets kPlaying but withholds the context. Without a position the bound processor
    // must give silence, and as the block's input is not zero, falling back to pass-through would
    // be noticed.
    const Row rows[] = {{"stopped", 0, true, 0.0f, 0.0f},
                        {"playing", kPlaying, true, 0.25f, -0.5f},
                        {"without a process context", kPlaying, false, 0.0f, 0.0f}};
    for (const Row& row : rows) {
        Block block(2);
        block.context.state = row.state;
        // Sample 4410 is 0.1 s at 44100 Hz. The block ends before sample 4666, well within the
        // region's first second, so every frame should carry the file's constant.
        block.context.projectTimeSamples = 4410;
        if (!row.withContext) block.data.processContext = nullptr;
        EXPECT_EQ(audio->process(block.data), kResultOk);
        for (size_t f = 0; f < block.out[0].size(); ++f) {
            ASSERT_NEAR(block.out[0][f], row.left, 1e-3) << row.what << ": left sample " << f;
            ASSERT_NEAR(block.out[1][f], row.right, 1e-3) << row.what << ": right sample " << f;
        }
    }
    // These three pointers are interfaces of one processor object, which is bound to the
    // document's controller and holds its region. All are dropped before the document is
    // destroyed, so the renderer never outlives what it refers to.
    processor.reset();
    audio.reset();
    entry.reset();
    document.reset();
}

TEST_F(PluginBundleTest, TheEditorShowsTheDescribedLogoFromTheBundlesResources) {
    const std::string resources = std::string(FEPLINK_BUNDLE_DIR) + "/Contents/Resources/";
    for (const char* file : {"ambrellink.uidesc", VSTGUI::kFepLinkLogoBitmap, VSTGUI::kFepLinkHoverBitmap,
                             VSTGUI::kFepLinkMissingARABitmap}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(resources + file)) << "the bundle lacks " << file;
    }
    IPtr<IEditController> controller = Create<IEditController>(1);
    ASSERT_TRUE(controller);
    IPtr<IPlugView> view(controller->createView(kViewTypeEditor), true);
    ASSERT_TRUE(view) << "the bundle's controller made no editor";
    TestWindowHost host;
    ASSERT_NE(host.display(), nullptr) << "no display to attach the view to";
    ASSERT_EQ(view->attached(host.parent(), kPlatformTypeX11EmbedWindowID), kResultOk)
        << "the editor could not be built from the bundle's description";
    // The bundle's editor and view have the same layout as the classes linked into this program.
    auto* root = static_cast<VSTGUI::CViewContainer*>(static_cast<AmbrelLinkVST3Editor*>(view.get())->rootView());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getViewSize().getWidth(), 768);
    EXPECT_EQ(root->getViewSize().getHeight(), 445);
    // This check is fatal because the two after it read through the background pointer.
    ASSERT_TRUE(root->getBackground()) << "the view shows no picture before the first pointer event";
    EXPECT_EQ(root->getBackground()->getResourceName(), VSTGUI::kFepLinkLogoBitmap);
    // A scale factor of 2 means the bitmap has two pixels for each unit of the view in both
    // directions.
    EXPECT_EQ(root->getBackground()->getScaleFactor(), 2.0);
    // The view is detached explicitly because host was declared after it and is therefore
    // destroyed first.
    EXPECT_EQ(view->removed(), kResultOk);
}

TEST(PluginProcessorTest, TheFirstGenerationsBindingGetsNoControllerAndIsReported) {
    ClearSharedFolder();
    // The result is thrown away on purpose: the call empties the list of recorded assertions, so
    // the single entry expected below can only come from the binding.
    MockHost::Assertions();
    MockDocument document;
    auto* processor = new AmbrelLinkARAProcessor();
    EXPECT_EQ(processor->bindToDocumentController(&document.controller()), nullptr);
    const std::vector<std::string> reported = MockHost::Assertions();
    ASSERT_EQ(reported.size(), 1u) << "the deprecated binding was not reported";
    // The reported text is the asserted condition itself, in which the message is joined to false
    // with &&, hence the quotes inside the string.
    EXPECT_EQ(reported[0], "false && \"call is deprecated in ARA 2, host must not call this\"");
    // The processor was made with plain new and is held by no IPtr, so the test gives up its
    // reference by hand. It does so while the document still exists.
    processor->release();
}
