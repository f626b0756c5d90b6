// The VST3 instrument host with the test instrument's modules: loading with and without an editor view,
// each failure's message, parameter edits reaching the processor only when an edit ends, the editor
// window's close and resize, and the release of every plug-in object by a reset.
#include <SDL.h>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/main_queue.h"
#include "scripting/instruments/vst_instrument_render.h"
#include "test_instrument_fixture.h"

namespace {

using VstInstrumentHost = TestInstrumentFixture;

// Drives the host through its entry points and checks the outcome from three sides: the host
// object, the messages shown and the functions the module itself exports. Init opens the module
// for observation before the host loads it, so the exports can still be called after a reset has
// dropped the host's objects. The failing module takes its failure from an environment variable,
// so where that is set relative to Init decides whether the load or a later step fails.
TEST_F(VstInstrumentHost, LoadsTheInstrumentAndShowsItsEditorInAWindow) {
    ASSERT_TRUE(Init("TestSynth")) << "the test instrument did not load";
    EXPECT_EQ(ShownMessageCount(), 0u) << "loading a good instrument showed a message";
    EditorHost::QDVSTApp* app = QDVSTCurrentApp();
    ASSERT_NE(app, nullptr) << "no host object after loading";
    EXPECT_TRUE(app->component && app->editController) << "the component or controller is missing";
    // This has to stop the test on a mismatch, because the next check reads the first entry.
    ASSERT_EQ(app->classes.size(), 1u) << "the instrument's one audio module class was not listed";
    EXPECT_EQ(app->classes[0].second, "Test Synth");
    ASSERT_NE(app->window, nullptr) << "the editor view got no window";
    EXPECT_EQ(app->window->title(), "Set Instrument and Parameters");
    EXPECT_NE(AttachedParent(), 0u) << "the view was not attached to the window";
    EXPECT_EQ(AttachedParent(), reinterpret_cast<uintptr_t>(app->window->nativePlatformWindow()))
        << "the view was attached to something other than the window's X11 window";
    EXPECT_EQ(VstInstrumentFileName(), u"TestSynth") << "the plug-in's file name was not kept";

    // The module stays open through the fixture's own handle, so its counters can still be read
    // once the host has let go.
    QDVSTReset();
    EXPECT_EQ(QDVSTCurrentApp(), nullptr);
    EXPECT_EQ(AttachedParent(), 0u) << "the reset left the view attached";
    EXPECT_EQ(LiveObjects(), 0) << "the reset left plug-in objects unreleased";
}

TEST_F(VstInstrumentHost, AnInstrumentWithoutAnEditorViewLoadsWithoutAWindow) {
    ASSERT_TRUE(Init("TestSynthNoView")) << "an instrument without a view was refused";
    EXPECT_EQ(ShownMessageCount(), 0u);
    ASSERT_NE(QDVSTCurrentApp(), nullptr);
    EXPECT_TRUE(QDVSTCurrentApp()->component) << "the instrument without a view has no component";
    EXPECT_EQ(QDVSTCurrentApp()->window, nullptr) << "a window was opened for a plug-in without a view";
}

TEST_F(VstInstrumentHost, EachFailureShowsItsMessage) {
    struct Row {
        const char* module;
        const char* failure;  // the call the failing module fails; null for none
        const char* key;
        int code;  // -1: the message has no number
        bool loads;
    };
    // Codes 1 and 2 refuse the load, while 4 and 5 only cost the editor: the instrument still
    // loads, though a message is shown.
    const Row rows[] = {
        {"TestEffect", nullptr, "ER_QDVSTNoAudioEffectError", -1, false},
        {"TestSynthFailing", "createInstance", "ER_QDVSTPlugProviderError", -1, false},
        {"TestSynthFailing", "controller", "ER_QDVSTEditControllerError", -1, false},
        {"TestSynthFailing", "setComponentHandler", "ER_QDVSTOpenEditorError", 1, false},
        {"TestSynthFailing", "getSize", "ER_QDVSTOpenEditorError", 2, false},
        {"TestSynthFailing", "isPlatformTypeSupported", "ER_QDVSTOpenEditorError", 4, true},
        {"TestSynthFailing", "attached", "ER_QDVSTOpenEditorError", 5, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.module) + " " + (row.failure != nullptr ? row.failure : ""));
        // The fixture's set-up runs once for the whole test, so each row clears the host and the
        // messages itself; otherwise the count of exactly one would include earlier rows.
        QDVSTReset();
        ClearShownMessages();
        // The failure is chosen before Init because these calls are made during the load.
        if (row.failure != nullptr) FailCall(row.failure);
        EXPECT_EQ(Init(row.module), row.loads) << "the load's answer is wrong";
        ASSERT_EQ(ShownMessageCount(), 1u) << "the failure showed no message, or more than one";
        EXPECT_EQ(LastShownMessage(), row.code < 0 ? KeyMessage(row.key) : KeyMessage(row.key, row.code));
        unsetenv("KORVO_TEST_INSTRUMENT_FAILS");
    }
}

TEST_F(VstInstrumentHost, AnEffectOnlyModuleLeavesAHostWithoutComponent) {
    EXPECT_FALSE(Init("TestEffect"));
    // A failed load can leave a host object behind, so a host that exists does not prove that an
    // instrument is loaded; the component has to be checked too.
    ASSERT_NE(QDVSTCurrentApp(), nullptr) << "the host object went with the failed load";
    EXPECT_FALSE(QDVSTCurrentApp()->component) << "an effect-only module got a component";
}

TEST_F(VstInstrumentHost, AFileThatIsNoModuleCannotBeCreated) {
    const std::u16string path = u"/nonexistent/Nothing.vst3";
    // The host is called directly because Init would first try to open the module for observation
    // and fail there.
    EXPECT_FALSE(DLInitVstInstrument(path.c_str()));
    char16_t format[512];
    LoadString(0, "ER_QDVSTCreateModuleError", format, 512);
    char16_t expected[512];
    // This format takes the path and the code as two strings, so KeyMessage, which passes a single
    // number, cannot build the text.
    fb_swprintf(expected, 512, format, path.c_str(), u"1");
    ASSERT_EQ(ShownMessageCount(), 1u);
    EXPECT_EQ(LastShownMessage(), std::u16string(expected)) << "the module error does not name the path";
}

TEST_F(VstInstrumentHost, EditsReachTheProcessorOnlyWhenTheEditEnds) {
    ASSERT_TRUE(Init("TestSynth"));
    UserEdit(0.25, false);
    UserEdit(0.3, false);
    // The level is still -1.0, so neither 0.25 nor 0.3 has been passed on.
    EXPECT_EQ(ProcessorLevel(), -1.0) << "an edit reached the processor before it ended";
    UserEndEdit();
    EXPECT_DOUBLE_EQ(ProcessorLevel(), 0.3) << "the last value of the edit did not reach the processor";
    EXPECT_EQ(ShownMessageCount(), 0u);
}

TEST_F(VstInstrumentHost, HandingEditsOverReportsTheFailingStep) {
    const struct {
        const char* failure;
        // The codes follow the order of the hand-over: set up, activate, start processing,
        // process, stop, deactivate. The names ending in ".off" fail the switching-off half of a
        // call that also switches on.
        int code;
    } rows[] = {{"setupProcessing", 1}, {"setActive", 2},       {"setProcessing", 3},
                {"process", 4},         {"setProcessing.off", 5}, {"setActive.off", 6}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.failure);
        QDVSTReset();
        ASSERT_TRUE(Init("TestSynthFailing"));
        ClearShownMessages();
        // The failure is set only after the load, which must succeed, and is cleared at the end of
        // the row so that the next load succeeds as well.
        FailCall(row.failure);
        // Passing true ends the edit within the same call, so the hand-over has been tried by the
        // time the messages are counted.
        UserEdit(0.5, true);
        ASSERT_EQ(ShownMessageCount(), 1u) << "the failed hand-over showed no message";
        EXPECT_EQ(LastShownMessage(), KeyMessage("ER_QDVSTSetParameters", row.code));
        unsetenv("KORVO_TEST_INSTRUMENT_FAILS");
    }
}

TEST_F(VstInstrumentHost, ClosingTheEditorWindowDropsThePlugInSoARenderFailsSilently) {
    ASSERT_TRUE(Init("TestSynth"));
    ASSERT_NE(QDVSTCurrentApp()->window, nullptr);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The event carries this window's id, so the close is addressed to the editor window and no
    // other.
    close.window.windowID = QDVSTCurrentApp()->window->windowId();
    SDL_PushEvent(&close);
    SDL_PumpEvents();
    // The main queue is drained before the checks so that any work the close put there has run.
    DrainMainQueue();
    EXPECT_EQ(QDVSTCurrentApp(), nullptr) << "closing the editor window kept the plug-in";
    EXPECT_EQ(LiveObjects(), 0) << "closing the editor window left plug-in objects";
    char16_t name[kVstNameUnits] = u"Pad";
    // Without a plug-in the render answers false and shows nothing, so a caller has only the
    // return value to go by.
    EXPECT_FALSE(DLRenderVstInstrumentSamples(name, 36, 48, 12, 0)) << "a render without a plug-in succeeded";
    EXPECT_EQ(ShownMessageCount(), 0u) << "the render without a plug-in showed a message";
}

TEST_F(VstInstrumentHost, TheViewResizesItsWindowThroughItsFrame) {
    ASSERT_TRUE(Init("TestSynth"));
    EXPECT_EQ(RequestSize(300, 150), Vst::kResultOk) << "the view's resize request was refused";
    // The request goes from the view through its frame to the window, and the result is checked at
    // both ends: the window's content must be 300 by 150 and the view must have been told the
    // width 300.
    const Vst::ViewRect size = QDVSTCurrentApp()->window->contentSize();
    EXPECT_EQ(size.getWidth(), 300) << "the window did not take the view's width";
    EXPECT_EQ(size.getHeight(), 150) << "the window did not take the view's height";
    EXPECT_EQ(ViewWidth(), 300) << "the view was not told its new size";
    Vst::ViewRect rect{0, 0, 10, 10};
    // The rectangle is a valid one, so it is the null view that gets the call refused.
    EXPECT_EQ(QDVSTCurrentApp()->windowController->resizeView(nullptr, &rect), Vst::kInvalidArgument);
}

TEST_F(VstInstrumentHost, TheKeptFileNameHasNoDots) {
    // A '.' would split the rendered sample name's fields.
    const std::string folder = ::testing::TempDir() + "/My.Synth.vst3";
    const std::string binaries = folder + "/Contents/x86_64-linux";
    std::filesystem::create_directories(binaries);
    // In a VST3 bundle the binary carries the bundle's name, so the copy is renamed to match the
    // folder. Only the inner dot is replaced in the kept name: "My.Synth.vst3" loses its extension
    // and becomes "My_Synth".
    std::filesystem::copy_file(TestInstrumentPath("TestSynthNoView") + "/Contents/x86_64-linux/TestSynthNoView.so",
                               binaries + "/My.Synth.so", std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(DLInitVstInstrument(Utf8ToWide(folder).c_str()));
    EXPECT_EQ(VstInstrumentFileName(), u"My_Synth");
    std::filesystem::remove_all(folder);
}

}  // namespace
