// A script's effect function on one slice, with the embedded interpreter and the scripting side's own
// library (python/): a function that changes nothing round-trips every value, a table of functions and
// what each leaves in the record, failures that keep the function's own exception, and a mix through a
// function (its changes reach the note; its failure stops the mix and leaves the note as it was).
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <string>

#include "document/tracks/level_pan_conversions.h"
#include "note_mix_fixture.h"
#include "script_api/mixing/effect_function_call.h"
#include "script_api/mixing/note_mixing.h"
#include "script_api/quendal_module.h"
#include "scripting/host/python_host.h"

namespace {

// Starts the interpreter once for this program: the quendal module, the tree's library on the search
// path and its initialise(). False when it could not start.
bool StartInterpreterWithLibrary() {
    static int state = 0;  // 0 not tried, 1 running, -1 failed
    if (state != 0) return state > 0;
    // A failure is final for the process: state is -1 before the attempt begins, so each early
    // return below leaves it there and later tests get false without a second try. It becomes 1
    // once initialise() has succeeded.
    state = -1;
    // Python takes additional built-in modules only before it starts, so the registration precedes
    // Py_InitializeFromConfig.
    ScriptModuleRegister();
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    // With this set, Python uses the listed folders as they are and works out none itself, which
    // is why the standard library's own folders have to be in the list. The tree's library stands
    // first and so is searched first.
    config.module_search_paths_set = 1;
    const std::string library = std::string(KORVO_SOURCE_DIR) + "/python";
    for (const char* folder : {library.c_str(), "/usr/lib/python3.11/lib-dynload", "/usr/lib/python3.11"}) {
        wchar_t* wide = Py_DecodeLocale(folder, nullptr);
        const PyStatus appended = PyWideStringList_Append(&config.module_search_paths, wide);
        // The list stores a copy, so the decoded string can go at once, whether or not the append
        // succeeded. PyMem_RawFree is the counterpart of Py_DecodeLocale.
        PyMem_RawFree(wide);
        if (PyStatus_Exception(appended)) {
            PyConfig_Clear(&config);
            return false;
        }
    }
    const PyStatus status = Py_InitializeFromConfig(&config);
    // The config has done its work here and is cleared before the status is looked at, so that
    // both outcomes release it.
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status)) return false;
    // The reference stays in the global ScriptingModule for the rest of the run; SetUp puts the
    // module into each test's namespace.
    ScriptingModule = PyImport_ImportModule("quendal");
    if (ScriptingModule == nullptr) return false;
    PyObject* additions = PyImport_ImportModule("quendal_additions");
    if (additions == nullptr) return false;
    // The returned object matters just as a sign of success: null means an exception, and anything
    // else is released at once.
    PyObject* initialised = PyObject_CallMethod(additions, "initialise", nullptr);
    Py_DECREF(additions);
    if (initialised == nullptr) return false;
    Py_DECREF(initialised);
    state = 1;
    return true;
}

// The pending exception as "Type: text", cleared; "" when none.
std::string TakeError() {
    if (PyErr_Occurred() == nullptr) return "";
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Fetching hands over the references and clears the pending exception, which allows further
    // Python calls here. Normalising then makes sure that value is an exception object whose text
    // str() can give.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    std::string text = reinterpret_cast<PyTypeObject*>(type)->tp_name;
    PyObject* message = value != nullptr ? PyObject_Str(value) : nullptr;
    if (message != nullptr) text += std::string(": ") + PyUnicode_AsUTF8(message);
    // The message and the traceback can be null, hence the X forms.
    Py_XDECREF(message);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

// All tests share one interpreter, but each has a globals dictionary of its own, so functions and
// lists defined by one test do not reach the next.
class EffectFunctionCall : public NoteMixFixture {
public:
    void SetUp() override {
        NoteMixFixture::SetUp();
        if (!StartInterpreterWithLibrary()) {
            PyErr_Print();
            FAIL() << "the embedded interpreter with the scripting library did not start";
        }
        globals_ = PyDict_New();
        PyDict_SetItemString(globals_, "__builtins__", PyEval_GetBuiltins());
        PyDict_SetItemString(globals_, "quendal", ScriptingModule);
    }
    void TearDown() override {
        // SetUp may have failed before the dictionary was made. TearDown runs even then, so null
        // has to be accepted.
        Py_XDECREF(globals_);
        // An exception left pending would otherwise show up in the next test, which uses the same
        // interpreter.
        PyErr_Clear();
        NoteMixFixture::TearDown();
    }

    // Defines the statements' names in the test's namespace and answers the function named "f".
    PyObject* Function(const std::string& source) {
        // The same dictionary serves as globals and locals, so a list made beside f, such as calls
        // or seen, is found when f runs.
        PyObject* result = PyRun_String(source.c_str(), Py_file_input, globals_, globals_);
        if (result == nullptr) {
            ADD_FAILURE() << "the test's Python did not run: " << TakeError();
            return nullptr;
        }
        Py_DECREF(result);
        // A borrowed reference: callers do not release it, and it holds until the namespace is
        // dropped or f is defined again.
        return PyDict_GetItemString(globals_, "f");
    }

    // A record of five harmonics with values that are told apart.
    static EffectSliceRecord Sample() {
        EffectSliceRecord record{};
        record.pitch = 220.5f;
        record.formantPitch = 301.25f;
        record.volume = 12345.0f;
        // The fraction tells two paths apart: a pan that went through the slice comes back as
        // 1000, while one that was not read back stays 1000.4.
        record.pan = 1000.4f;
        record.harmonicCount = 5;
        for (uint32_t h = 0; h < 5; ++h) {
            record.harmonics[h].frequency = 220.5f * (h + 1) + 0.125f;
            record.harmonics[h].amplitude = 3000.0f - 400.0f * h;
        }
        return record;
    }

    PyObject* globals_ = nullptr;
};

// 31 has the five low bits set. A call with kEffectIncludeHarmonics alone hands over a slice whose
// pitch, volume, panning and formant pitch are None.
constexpr uint32_t kAllParts = 31;

}  // namespace

TEST_F(EffectFunctionCall, AFunctionThatChangesNothingRoundTripsTheSlice) {
    PyObject* function = Function("def f(context, slice, time):\n    pass\n");
    ASSERT_NE(function, nullptr);
    const EffectSliceRecord before = Sample();
    EffectSliceRecord record = before;
    ASSERT_EQ(DLCallEffectFunction(&record, function, Py_None, kAllParts, 0.25), 1) << TakeError();
    EXPECT_EQ(record.pitch, before.pitch) << "the pitch changed";
    EXPECT_EQ(record.formantPitch, before.formantPitch) << "the formant pitch changed";
    // Python sees amplitudes on a scale where 1.0 stands for 32767, and going there and back may
    // leave a small rounding error.
    EXPECT_NEAR(record.volume, before.volume, 1e-3) << "the volume changed beyond the scale's rounding";
    EXPECT_EQ(record.pan, static_cast<float>(AngleToPan(PanToAngle(1000)))) << "the pan is not its nearest whole value";
    // Pins the number itself, since the line above takes its expectation from the conversion
    // functions.
    EXPECT_EQ(record.pan, 1000.0f);
    ASSERT_EQ(record.harmonicCount, 5) << "the harmonic count changed";
    for (uint32_t h = 0; h < 5; ++h) {
        EXPECT_EQ(record.harmonics[h].frequency, before.harmonics[h].frequency) << "harmonic " << h << "'s frequency changed";
        EXPECT_NEAR(record.harmonics[h].amplitude, before.harmonics[h].amplitude, 1e-3)
            << "harmonic " << h << "'s amplitude changed";
    }
}

TEST_F(EffectFunctionCall, WhatTheFunctionLeavesInItsObjectsIsReadBack) {
    struct Row {
        const char* name;
        const char* body;        // the function's statements; `s` is the slice
        uint32_t flags;
        uint8_t harmonicCount;   // expected afterwards
        float pitch;             // expected afterwards; 0 = unchanged
        float pan;               // expected afterwards
        float firstFrequency;    // harmonic 0 afterwards
        float secondAmplitude;   // harmonic 1 afterwards
    };
    const EffectSliceRecord sample = Sample();
    const float h0 = sample.harmonics[0].frequency;
    const float a1 = sample.harmonics[1].amplitude;
    // Results are read from the objects made for the call, not from what the list holds
    // afterwards; the list's length can lower the count but not raise it. An appended item thus
    // leaves 5, and a replaced item 0 keeps its old frequency instead of 999. Amplitude 0.5
    // becomes 0.5 x 32767 = 16383.5, and an angle of -45 becomes pan -32767. A panning or volume
    // set to None is passed over, so the pan stays at 1000.4.
    const Row rows[] = {
        {"list cut to three items", "del s.harmonics[3:]", kAllParts, 3, 0, 1000.0f, h0, a1},
        {"list grown by one", "s.harmonics.append(quendal.SimpleHarmonic(quendal.frequency(1.0), quendal.amplitude(1.0)))",
         kAllParts, 5, 0, 1000.0f, h0, a1},
        {"item replaced by a new object",
         "s.harmonics[0] = quendal.SimpleHarmonic(quendal.frequency(999.0), quendal.amplitude(1.0))", kAllParts, 5, 0,
         1000.0f, h0, a1},
        {"the given objects changed",
         "s.harmonics[0].pitch.frequency = 880.0\n    s.harmonics[1].volume.amplitude = 0.5", kAllParts, 5, 0, 1000.0f,
         880.0f, 16383.5f},
        {"panning set to None keeps the pan", "s.panning = None", kAllParts, 5, 0, 1000.4f, h0, a1},
        {"a harmonic's volume set to None keeps it", "s.harmonics[1].volume = None", kAllParts, 5, 0, 1000.0f, h0, a1},
        {"slice values changed", "s.pitch.frequency = 110.0\n    s.panning.angle = -45.0", kAllParts, 5, 110.0f,
         -32767.0f, h0, a1},
        {"only the harmonics asked for",
         "assert s.pitch is None and s.volume is None and s.panning is None and s.formant_pitch is None\n"
         "    assert s.harmonics[0].pitch is None\n    s.harmonics[1].volume.amplitude = 0.5",
         kEffectIncludeHarmonics, 5, 0, 1000.4f, h0, 16383.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The four spaces indent the first statement; rows with more statements carry the indent
        // of the others themselves.
        PyObject* function = Function(std::string("def f(context, s, time):\n    ") + row.body + "\n");
        ASSERT_NE(function, nullptr);
        EffectSliceRecord record = sample;
        ASSERT_EQ(DLCallEffectFunction(&record, function, Py_None, row.flags, 0.0), 1) << TakeError();
        EXPECT_EQ(record.harmonicCount, row.harmonicCount) << "the harmonic count is wrong";
        EXPECT_EQ(record.pitch, row.pitch != 0 ? row.pitch : sample.pitch) << "the pitch is wrong";
        EXPECT_EQ(record.pan, row.pan) << "the pan is wrong";
        EXPECT_EQ(record.harmonics[0].frequency, row.firstFrequency) << "harmonic 0's frequency is wrong";
        EXPECT_NEAR(record.harmonics[1].amplitude, row.secondAmplitude, 1e-2) << "harmonic 1's amplitude is wrong";
    }
}

TEST_F(EffectFunctionCall, TheFunctionGetsItsContextAndTime) {
    PyObject* function = Function("seen = []\ndef f(context, s, time):\n    seen.append((context, time))\n");
    ASSERT_NE(function, nullptr);
    PyObject* context = PyUnicode_FromString("the source");
    EffectSliceRecord record = Sample();
    ASSERT_EQ(DLCallEffectFunction(&record, function, context, kAllParts, 0.375), 1) << TakeError();
    // repr shows the whole list, so a second call would be seen as well as a wrong argument. 0.375
    // is exact in binary and prints as written.
    PyObject* seen = PyRun_String("repr(seen)", Py_eval_input, globals_, globals_);
    ASSERT_NE(seen, nullptr);
    EXPECT_STREQ(PyUnicode_AsUTF8(seen), "[('the source', 0.375)]") << "the function was not handed its context and time";
    Py_DECREF(seen);
    Py_DECREF(context);
}

TEST_F(EffectFunctionCall, FailuresKeepTheirOwnException) {
    struct Row {
        const char* name;
        const char* body;
        const char* error;
        float firstFrequency;  // harmonic 0 afterwards: what was written before the failing read stays
    };
    const float h0 = Sample().harmonics[0].frequency;
    // In the second row the frequency is read back before the volume fails, so 123 stays in the
    // record: a failed call does not roll back what it has written.
    const Row rows[] = {
        {"the function raises", "raise ValueError('my own')", "ValueError: my own", h0},
        {"a harmonic's volume lacks its amplitude",
         "s.harmonics[0].pitch.frequency = 123.0\n    s.harmonics[0].volume = object()",
         "AttributeError: 'object' object has no attribute 'amplitude'", 123.0f},
        {"the slice lacks its pitch", "del s.pitch", "AttributeError: 'SimpleSlice' object has no attribute 'pitch'", h0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PyObject* function = Function(std::string("def f(context, s, time):\n    ") + row.body + "\n");
        ASSERT_NE(function, nullptr);
        EffectSliceRecord record = Sample();
        EXPECT_EQ(DLCallEffectFunction(&record, function, Py_None, kAllParts, 0.0), 0) << "a failure was reported as success";
        // TakeError also clears the exception, so that the next row starts without one.
        EXPECT_EQ(TakeError(), row.error) << "the function's own exception was not kept";
        EXPECT_EQ(record.harmonics[0].frequency, row.firstFrequency) << "the values read before the failure are wrong";
    }
}

TEST_F(EffectFunctionCall, AMixGoesThroughTheFunction) {
    BodyPtr destination = FlatBody(10, {1000});
    BodyPtr source = FlatBody(10, {4000});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    // The halving acts on the source's level, 4000 to 2000; applied to the destination's 1000 it
    // would give 500.
    PyObject* function = Function("def f(context, s, time):\n    s.volume.amplitude *= 0.5\n");
    ASSERT_NE(function, nullptr);
    ASSERT_EQ(DLMixNoteInto(0, &note, 0, 10, nullptr, 0, &sourceNote, 0, 10, nullptr, kMixVolume, 0, function, Py_None,
                            0, nullptr, -1, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
              kMixDone)
        << TakeError();
    EXPECT_EQ(AmplitudeOf(destination.get(), 0, 0, 5), 2000) << "the level did not follow the function's halved volume";
}

TEST_F(EffectFunctionCall, AFailingFunctionStopsTheMixAndLeavesTheNote) {
    BodyPtr destination = FlatBody(10, {1000});
    BodyPtr source = FlatBody(10, {4000});
    DLNote note = NoteOf(destination);
    const DLNote sourceNote = NoteOf(source);
    // Two slices pass and the third raises, so the mix has already done some work by the time it
    // has to stop. None of that may be left in the note.
    PyObject* function = Function(
        "calls = []\ndef f(context, s, time):\n    calls.append(time)\n    if len(calls) == 3:\n"
        "        raise KeyError('third slice')\n");
    ASSERT_NE(function, nullptr);
    const std::vector<double> before = Snapshot(destination.get());
    EXPECT_EQ(DLMixNoteInto(0, &note, 0, 10, nullptr, 0, &sourceNote, 0, 10, nullptr, kMixHarmonics | kMixVolume, 0,
                            function, Py_None, 0, nullptr, -1, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
              kMixEffectFailed)
        << "the mix went on after its function failed";
    // The str() of a KeyError is the repr of its key, hence the quotes inside the text.
    EXPECT_EQ(TakeError(), "KeyError: 'third slice'") << "the function's exception was not kept";
    EXPECT_EQ(Snapshot(destination.get()), before) << "a mix whose function failed changed the note";
}
