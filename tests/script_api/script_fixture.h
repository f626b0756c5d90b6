// The scripting module's tests: the interpreter is embedded once per test program with the module
// registered and the shipped scripting library (the tree's python/ folder) first on the search path;
// each test gets a fixture track of the real document model owned by a FepList entry, and runs Python snippets in
// a namespace of its own that holds `quendal`, `fep_id` and `fep` (a quendal.Fep of the entry). The
// namespace is dropped and collected before the track goes.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "document/fep_owned_track_fixture.h"

// Starts the interpreter the first time (ScriptModuleRegister, the search path, the module, the
// singleton, the shipped library's initialise()); false when it could not start.
bool StartEmbeddedInterpreter();

class ScriptApiFixture : public FepOwnedTrackFixture {
public:
    void SetUp() override;
    void TearDown() override;

    // Runs statements in the test's namespace; on an exception the test fails with its text.
    void Run(const std::string& code);
    // Evaluates an expression in the namespace: a new reference, or null (the test fails) on an error.
    PyObject* Eval(const std::string& expression);
    // The expression's value as text (repr of it).
    std::string Repr(const std::string& expression);
    // Runs statements that must raise: the exception's type name and text; ("", "") when none was raised.
    std::pair<std::string, std::string> Raised(const std::string& code);
    // Run and Raised inside a script call, as a FepScript's code runs (its edits take the edit lock).
    void RunInScriptCall(const std::string& code);
    std::pair<std::string, std::string> RaisedInScriptCall(const std::string& code);
    PyObject* EvalInScriptCall(const std::string& expression);
    // The pending Python error as (type name, text), cleared; ("", "") when none.
    static std::pair<std::string, std::string> TakeError();
    // A global of the namespace (borrowed).
    PyObject* Global(const char* name);

    // Gives note i of the fixture track a body of `frames` frames whose harmonic k has layers[k] layers.
    void ReshapeBody(uint32_t note, int32_t frames, const std::vector<uint8_t>& layers);
    // Takes the body of note i away (the note stays).
    void ReshapeBodyless(uint32_t note);
    // A new note set of the fixture track holding the notes (sorted; its time range spans them); its id.
    uint32_t MakeNoteSet(const std::vector<uint32_t>& notes);
    // The body of note i of the fixture track.
    DLNoteData* BodyOf(uint32_t note) { return NoteAt(track_, note).part.body; }

    int32_t track_ = -1;
    uint32_t fepId_ = 0;
    PyObject* globals_ = nullptr;
    std::pair<float, float> savedLimits_;  // FrequencyLimitLow and High as the test found them

    // The fixture track: eight notes of 20 frames, each body with six harmonics of three layers, and
    // bar lines at 0, 1, ..., 5 seconds.
    static constexpr uint32_t kNotes = 8;
    static constexpr int32_t kFrames = 20;
};

// The report suffix as the module writes it.
std::string ReportSuffix();
