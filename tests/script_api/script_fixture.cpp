// The embedded interpreter and the fixture track of the scripting module's tests (see script_fixture.h).
#include "script_fixture.h"

#include "document/harmonics/frequency_limits.h"
#include "document/notes/note_data.h"
#include "document/notes/note_set.h"
#include "script_api/quendal_module.h"
#include "script_api/script_error_texts.h"
#include "scripting/host/command_contexts.h"
#include "scripting/host/fep_script_store.h"
#include "scripting/host/python_host.h"

namespace {

// The FepScript whose call the script-call helpers stand for.
QDFepScript callingScript{5, kFepScriptRunning};

// The two flags give three states. StartEmbeddedInterpreter raises startFailed before its first
// step and lowers it only on success, so each early return leaves it set and later calls return
// false without repeating a half-done start.
bool started = false;
bool startFailed = false;

// A null object gives an empty string. When str() itself raises, the exception is cleared, so that
// turning one object into text leaves no error pending for the next Python call.
std::string TextOf(PyObject* object) {
    if (object == nullptr) return {};
    PyObject* text = PyObject_Str(object);
    if (text == nullptr) {
        PyErr_Clear();
        return "<unprintable>";
    }
    const char* utf8 = PyUnicode_AsUTF8(text);
    std::string result = utf8 != nullptr ? utf8 : "";
    Py_DECREF(text);
    return result;
}

}  // namespace

bool StartEmbeddedInterpreter() {
    if (started) return true;
    if (startFailed) return false;
    startFailed = true;
    // Python accepts additions to its built-in module table only before it is initialised, so
    // registration comes ahead of Py_InitializeFromConfig.
    ScriptModuleRegister();
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    // Makes Python take the list filled below as its whole search path instead of computing one.
    // Entries are searched in order, so python/ comes before the standard library's folders.
    config.module_search_paths_set = 1;
    // The scripting side's library as it ships (the tree's python/ folder), never a copy of it.
    for (const char* folder : {KORVO_SOURCE_DIR "/python", "/usr/lib/python3.11/lib-dynload", "/usr/lib/python3.11"}) {
        wchar_t* wide = Py_DecodeLocale(folder, nullptr);
        const PyStatus appended = PyWideStringList_Append(&config.module_search_paths, wide);
        // The list keeps its own copy of the string, so the decoded one is freed whether or not
        // the append succeeded.
        PyMem_RawFree(wide);
        if (PyStatus_Exception(appended)) {
            PyConfig_Clear(&config);
            return false;
        }
    }
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) return false;
    ScriptingModule = PyImport_ImportModule("quendal");
    if (ScriptingModule == nullptr) return false;
    ScriptingObject = PyObject_CallMethod(ScriptingModule, "Quendal", nullptr);
    if (ScriptingObject == nullptr || !IsScriptingObject(ScriptingObject)) return false;
    PyObject* additions = PyImport_ImportModule("quendal_additions");
    if (additions == nullptr) return false;
    PyObject* initialised = PyObject_CallMethod(additions, "initialise", nullptr);
    Py_DECREF(additions);
    if (initialised == nullptr) return false;
    Py_DECREF(initialised);
    started = true;
    startFailed = false;
    return true;
}

std::string ReportSuffix() { return ScriptSuffixText(ScriptSuffix::Report); }

void ScriptApiFixture::SetUp() {
    FepOwnedTrackFixture::SetUp();
    // The pitch limits before any track's frequency range is set; an earlier test may have set one.
    savedLimits_ = {FrequencyLimitLow, FrequencyLimitHigh};
    // Fixed limits make clamping predictable: the slice tests assign a pitch of 10 and expect 33
    // back.
    FrequencyLimitLow = 33.0f;
    FrequencyLimitHigh = 2217.0f;
    if (!StartEmbeddedInterpreter()) {
        PyErr_Print();
        FAIL() << "the embedded interpreter with the quendal module did not start";
    }
    FixtureTrack table;
    for (uint32_t i = 0; i < kNotes; ++i) {
        FixtureNote note;
        // Notes start every half second and last 0.2, so note 2 runs from 1.0 to 1.2 and no two
        // overlap.
        note.start = static_cast<float>(i) * 0.5f;
        note.end = note.start + 0.2f;
        note.frames = kFrames;
        table.notes.push_back(note);
    }
    track_ = AddTrack(table, true);
    ASSERT_GE(track_, 0) << "the fixture track could not be made";
    for (uint32_t i = 0; i < kNotes; ++i) ReshapeBody(i, kFrames, {3, 3, 3, 3, 3, 3});
    // The five lines end bars 0 to 4, so 4 is the last valid bar index and 5 the first one past
    // the end.
    SetBarLines(track_, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f});
    ASSERT_TRUE(MakeFepList(track_)) << "the fixture FepList could not be made";
    fepId_ = FepListEntries[0].fepId;
    globals_ = PyDict_New();
    ASSERT_NE(globals_, nullptr);
    PyDict_SetItemString(globals_, "__builtins__", PyEval_GetBuiltins());
    Run("import quendal, gc\nfep_id = " + std::to_string(fepId_) + "\nfep = quendal.Fep(fep_id, -1)");
}

void ScriptApiFixture::TearDown() {
    if (globals_ != nullptr) {
        // Emptying the dictionary first drops the script objects even when a function defined by a
        // snippet still refers to it as its globals.
        PyDict_Clear(globals_);
        Py_CLEAR(globals_);
    }
    if (Py_IsInitialized()) {
        // An object and its cached value can refer to each other, which reference counting cannot
        // free; collecting now releases them while the track still exists.
        PyObject* collected = PyImport_ImportModule("gc");
        if (collected != nullptr) {
            PyObject* result = PyObject_CallMethod(collected, "collect", nullptr);
            Py_XDECREF(result);
            Py_DECREF(collected);
        }
        PyErr_Clear();
    }
    FrequencyLimitLow = savedLimits_.first;
    FrequencyLimitHigh = savedLimits_.second;
    FepOwnedTrackFixture::TearDown();
}

void ScriptApiFixture::ReshapeBody(uint32_t note, int32_t frames, const std::vector<uint8_t>& layers) {
    DLNote& record = NoteAt(track_, note);
    if (record.part.body != nullptr) {
        DLNoteDataDestroy(record.part.body);
        delete record.part.body;
    }
    // release() passes ownership to the note, matched by the destroy and delete above. Body
    // pointers obtained earlier are dangling after this, so callers must fetch the body again.
    record.part.body = MakeBody(frames, layers, false, 0.01f).release();
}

void ScriptApiFixture::ReshapeBodyless(uint32_t note) {
    DLNote& record = NoteAt(track_, note);
    if (record.part.body == nullptr) return;
    DLNoteDataDestroy(record.part.body);
    delete record.part.body;
    record.part.body = nullptr;
}

uint32_t ScriptApiFixture::MakeNoteSet(const std::vector<uint32_t>& notes) {
    NoteSet* set = NoteSetAppendNew(static_cast<int16_t>(track_), 0, false);
    if (set == nullptr) {
        ADD_FAILURE() << "the fixture note set could not be made";
        return kNoteSetNoId;
    }
    for (uint32_t note : notes) {
        EXPECT_EQ(NoteSetAddNote(set, static_cast<uint32_t>(track_), note, true, nullptr), 1u)
            << "note " << note << " could not join the fixture note set";
    }
    return set->id;
}

void ScriptApiFixture::Run(const std::string& code) {
    // The same dictionary serves as globals and locals, so names a snippet assigns stay visible to
    // later snippets and inside functions and comprehensions.
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, globals_, globals_);
    if (result == nullptr) {
        const auto error = TakeError();
        ADD_FAILURE() << "the script failed with " << error.first << ": " << error.second << "\n" << code;
        return;
    }
    Py_DECREF(result);
}

PyObject* ScriptApiFixture::Eval(const std::string& expression) {
    PyObject* result = PyRun_String(expression.c_str(), Py_eval_input, globals_, globals_);
    if (result == nullptr) {
        const auto error = TakeError();
        ADD_FAILURE() << "evaluating " << expression << " failed with " << error.first << ": " << error.second;
    }
    return result;
}

// Comma-separated expressions evaluate to a tuple, so one call can check several values:
// "bool(note), bool(fep)" gives "(True, True)".
std::string ScriptApiFixture::Repr(const std::string& expression) {
    PyObject* value = Eval(expression);
    if (value == nullptr) return "<error>";
    PyObject* text = PyObject_Repr(value);
    Py_DECREF(value);
    std::string result = TextOf(text);
    Py_XDECREF(text);
    return result;
}

std::pair<std::string, std::string> ScriptApiFixture::Raised(const std::string& code) {
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, globals_, globals_);
    if (result != nullptr) {
        Py_DECREF(result);
        return {};
    }
    return TakeError();
}

void ScriptApiFixture::RunInScriptCall(const std::string& code) {
    // Run records a script's exception and returns, so LeaveScriptContext is reached after a
    // failing script too and each enter is matched by a leave.
    EnterScriptContext(&callingScript, nullptr, false);
    Run(code);
    LeaveScriptContext(&callingScript, 0, false, true, false, false);
}

std::pair<std::string, std::string> ScriptApiFixture::RaisedInScriptCall(const std::string& code) {
    EnterScriptContext(&callingScript, nullptr, false);
    // Raised takes the exception out of the interpreter before the context is left, so
    // LeaveScriptContext runs with none pending.
    auto raised = Raised(code);
    LeaveScriptContext(&callingScript, 0, false, true, false, false);
    return raised;
}

PyObject* ScriptApiFixture::EvalInScriptCall(const std::string& expression) {
    EnterScriptContext(&callingScript, nullptr, false);
    PyObject* value = Eval(expression);
    LeaveScriptContext(&callingScript, 0, false, true, false, false);
    return value;
}

std::pair<std::string, std::string> ScriptApiFixture::TakeError() {
    if (PyErr_Occurred() == nullptr) return {};
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // PyErr_Fetch clears the pending error and hands over three references, released below.
    // Normalising turns a value that may still be a bare string or tuple into an exception
    // instance, so TextOf yields its message.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string name = type != nullptr ? reinterpret_cast<PyTypeObject*>(type)->tp_name : "";
    std::string text = TextOf(value);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return {name, text};
}

PyObject* ScriptApiFixture::Global(const char* name) { return PyDict_GetItemString(globals_, name); }
