// The bridge and the store's start-up under the embedded interpreter: Python strings in per-thread
// slots (two at once, replaced per slot, 129 threads served); completion switched off only after two
// failures in a row, with one report; the running scripts written for the next start and started
// again only after a clean exit, with the built-in Vexmoor installed and opened without a word.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app_folder_tree.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/alert_box.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"
#include "scripting/host/script_bridge.h"
#include "scripting/script_test_helpers.h"
#include "support/shown_messages.h"

namespace {

// Each test starts from an emptied scripts folder and an installed list merged with no scripts,
// while the interpreter is shared by the whole process. Anything a test leaves in Python modules
// therefore stays visible to the tests after it.
class ScriptBridge : public testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves previous_ null and the folders untouched, which is why TearDown
        // repeats the same check: the framework calls TearDown even after a skip.
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
        previous_ = SetAlertAnswerProvider(AnswerOk);
        // Has to come before ScriptsFolder() is used, since the next lines delete and recreate
        // whatever folder it names.
        InitFolderGlobals();
        std::filesystem::remove_all(ScriptsFolder());
        std::filesystem::create_directories(ScriptsFolder());
        if (!Py_IsInitialized()) {
            ASSERT_TRUE(PythonStart()) << WideToUtf8(LastShownMessage().c_str());
        }
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        ClearShownMessages();
    }
    void TearDown() override {
        if (std::getenv("DISPLAY") == nullptr) return;
        MergeFepScriptList({}, true, &InstalledFepScripts, nullptr);
        SetAlertAnswerProvider(previous_);
    }
    AlertAnswerProvider previous_ = nullptr;
};

}  // namespace

TEST_F(ScriptBridge, ConvertsStringsIntoSlotsOfEachThread) {
    PyObject* first = PyUnicode_FromString("first \xc3\xa9");
    PyObject* second = PyUnicode_FromString("second");
    // Both pointers are kept across the second conversion, so the checks below read slot 0 again
    // after slot 1 was filled. Once slot 0 is converted anew, zero is no longer read.
    const char16_t* zero = PyStrToUtf16(first, 0);
    const char16_t* one = PyStrToUtf16(second, 1);
    EXPECT_EQ(std::u16string(zero), u"first \u00e9");
    EXPECT_EQ(std::u16string(one), u"second") << "slot 1 replaced slot 0";
    EXPECT_EQ(std::u16string(zero), u"first \u00e9") << "slot 1 changed slot 0's string";
    EXPECT_EQ(std::u16string(PyStrToUtf16(second, 0)), u"second");
    EXPECT_EQ(std::u16string(PyStrToUtf16(Py_None, 0)), u"") << "None did not give an empty string";
    Py_DECREF(first);
    Py_DECREF(second);

    // 129 threads at once, each converting its own text under the interpreter lock.
    constexpr int kThreads = 129;
    // Sized before the threads start: each thread writes only the element of its own index, and
    // the vector never reallocates under them.
    std::vector<std::u16string> seen(kThreads);
    // Gives up the interpreter lock. If this thread kept it, the workers would wait in
    // PyGILState_Ensure while join waited for them, and the test would hang.
    PyThreadState* saved = PyEval_SaveThread();
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([index, &seen] {
            const PyGILState_STATE state = PyGILState_Ensure();
            PyObject* text = PyUnicode_FromString(("thread " + std::to_string(index)).c_str());
            // Copied into seen while the lock is still held and the thread, with its slots, is
            // still alive; the pointer itself is not kept.
            seen[index] = PyStrToUtf16(text, 0);
            Py_DECREF(text);
            PyGILState_Release(state);
        });
    }
    // All threads are joined before the lock is taken back, for the same reason it was given up.
    for (std::thread& thread : threads) thread.join();
    PyEval_RestoreThread(saved);
    for (int index = 0; index < kThreads; ++index) {
        EXPECT_EQ(WideToUtf8(seen[index].c_str()), "thread " + std::to_string(index)) << "a thread read another's string";
    }
}

namespace {

// Puts the module's own completion back when it goes, for the later tests that ask the engine.
class EngineCompletionKept {
public:
    // The original function is held in a global of __main__, so it outlives the replacement made
    // in quendal.
    EngineCompletionKept() { RunPython("import quendal\nengine_autocompletions = quendal._autocompletions\n"); }
    // Runs on a failed ASSERT too, since that only returns from the test body.
    ~EngineCompletionKept() { RunPython("quendal._autocompletions = engine_autocompletions\n"); }
    EngineCompletionKept(const EngineCompletionKept&) = delete;
    EngineCompletionKept& operator=(const EngineCompletionKept&) = delete;
};

}  // namespace

TEST_F(ScriptBridge, CompletionGoesOffOnlyAfterTwoFailuresInARow) {
    const EngineCompletionKept kept;
    ASSERT_EQ(RunPython("import quendal\n"
                          "answers = []\n"
                          "def complete(environment, text, line, column):\n"
                          "    if answers.pop(0) == 'fail':\n"
                          "        raise ValueError('no completions')\n"
                          "    return (5, 'import\\x01imports', 'import\\x01mod.imports')\n"
                          "quendal._autocompletions = complete\n"), "");
    struct Case {
        const char* answers;
        std::vector<bool> listed;
        size_t reports;
    };
    // In the first row a success follows each failure, so two never adjoin and nothing is
    // reported. In the second, the third request gets no list although its scripted answer is
    // 'ok': completion is already off.
    const Case cases[] = {
        {"['fail', 'ok', 'fail', 'ok']", {false, true, false, true}, 0},
        {"['fail', 'fail', 'ok']", {false, false, false}, 1},
    };
    for (const Case& entry : cases) {
        // Clears what the previous row left, so that failures are counted per row.
        ResetFepScriptAutoCompletions();
        ClearShownMessages();
        ASSERT_EQ(RunPython(std::string("answers[:] = ") + entry.answers + "\n"), "");
        for (size_t call = 0; call < entry.listed.size(); ++call) {
            int32_t replace = 0;
            const char* names = nullptr;
            const char* list = FepScriptAutoCompletions("impor", 1, 5, &replace, &names);
            EXPECT_EQ(list != nullptr, entry.listed[call]) << entry.answers << ", request " << call + 1;
            if (list != nullptr) {
                EXPECT_STREQ(list, "import\x01imports");
                EXPECT_EQ(replace, 5);
                EXPECT_STREQ(names, "import");
                // "import" and its ending zero take 7 bytes, so the second name starts at names +
                // 7. The list above keeps its character 1 separators instead.
                EXPECT_STREQ(names + 7, "mod.imports") << "the item names are not zero-ended texts";
            }
        }
        EXPECT_EQ(ShownMessageCount(), entry.reports) << entry.answers;
        if (entry.reports > 0) {
            EXPECT_EQ(WideToUtf8(LastShownMessage().c_str()).rfind("The auto-complete feature is experiencing", 0), 0u);
        }
    }
    // The last row ends with completion switched off, which would otherwise carry over into later
    // tests.
    ResetFepScriptAutoCompletions();
}

TEST_F(ScriptBridge, RunningScriptsStartAgainOnlyAfterACleanExit) {
    // Each run.py appends its own name to a list in builtins, the one place both scripts and the
    // test can reach, so the list records which ones ran and in what order.
    for (const char* name : {"Keeper", "Sound Palette"}) {
        std::filesystem::create_directories(ScriptsFolder() / name);
        std::ofstream(ScriptsFolder() / name / "run.py")
            << "def fepscript():\n    import builtins\n    builtins.started = getattr(builtins, 'started', []) + ['"
            << name << "']\n";
    }
    RescanFepScripts(true, nullptr, nullptr);
    // The states are set by hand, so neither script has run when the block is written.
    FindFepScriptByName(u"Keeper")->state = kFepScriptRunning;
    FindFepScriptByName(u"Sound Palette")->state = kFepScriptRunning;
    FILE* block = std::tmpfile();
    ASSERT_NE(block, nullptr);
    WriteRunningFepScripts(block);
    std::rewind(block);
    std::vector<char16_t> units;
    for (int low = std::fgetc(block); low != EOF; low = std::fgetc(block)) {
        // Units are stored low byte first: 'K' is read as 0x4B, then 0x00, giving 0x004B.
        units.push_back(static_cast<char16_t>(low | std::fgetc(block) << 8));
    }
    std::u16string expected;
    // Both installed scripts were marked running, so the whole list, in its own order, is what the
    // block should hold.
    for (const QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) {
        expected += script->name;
        expected.push_back(0);
    }
    expected.push_back(0);
    EXPECT_EQ(std::u16string(units.begin(), units.end()), expected)
        << "the block of running scripts is not the names, each ended by a zero, then an empty one";

    for (const bool crashed : {true, false}) {
        SCOPED_TRACE(crashed ? "after a crash" : "after a clean exit");
        // Back to idle, so that the states set for writing the block do not carry into either
        // pass.
        for (QDFepScript* script = InstalledFepScripts; script != nullptr; script = script->next) script->state = kFepScriptIdle;
        ASSERT_EQ(RunPython("import builtins\nbuiltins.started = []\n"), "");
        ClearShownMessages();
        CrashCheckFlag = crashed;
        // Both passes read the same block, so each must start at its beginning.
        std::rewind(block);
        InstallBuiltInFepScripts(block);
        CrashCheckFlag = false;
        PyObject* started = PyRun_String("str(__import__('builtins').started)", Py_eval_input,
                                         PyModule_GetDict(PyImport_AddModule("__main__")),
                                         PyModule_GetDict(PyImport_AddModule("__main__")));
        ASSERT_NE(started, nullptr);
        // Sound Palette is in the block too, yet only Keeper is expected after a clean exit: being
        // listed is not enough to be started.
        EXPECT_STREQ(PyUnicode_AsUTF8(started), crashed ? "[]" : "['Keeper']")
            << "the scripts started again are not the ones expected";
        Py_DECREF(started);
        // Checked in both passes: the built-in is installed whether or not the last exit was
        // clean.
        EXPECT_TRUE(std::filesystem::exists(ScriptsFolder() / "Vexmoor" / "run.py")) << "Vexmoor was not installed";
        EXPECT_NE(FindFepScriptByName(u"Vexmoor"), nullptr);
        EXPECT_TRUE((FindFepScriptByName(u"Vexmoor")->flags & kFepScriptLocked) != 0) << "the built-in is not locked";
        EXPECT_EQ(ShownMessageCount(), 0u) << WideToUtf8(LastShownMessage().c_str());
    }
    std::fclose(block);
}
