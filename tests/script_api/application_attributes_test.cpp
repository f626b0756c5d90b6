// The application object's attributes: the default tempo and time signature scripts may set (with the
// values they refuse), the current view and the Tk root under the test display.
#include "script_fixture.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "document/tracks/track_tempo.h"
#include "scripting/host/python_host.h"

namespace {

// Runs scripts against the real application object under the name app. Tempo and time signature
// are process-wide defaults, so the fixture notes them before each test and puts them back
// afterwards, even when a check fails.
class ApplicationAttributes : public ScriptApiFixture {
protected:
    void SetUp() override {
        ScriptApiFixture::SetUp();
        PyDict_SetItemString(globals_, "app", ScriptingObject);
        tempo_ = DefaultTempo;
        top_ = DefaultTimeSigTop;
        bottom_ = DefaultTimeSigBottom;
    }
    void TearDown() override {
        DefaultTempo = tempo_;
        DefaultTimeSigTop = top_;
        DefaultTimeSigBottom = bottom_;
        ScriptApiFixture::TearDown();
    }

private:
    float tempo_ = 0.0f;
    uint8_t top_ = 0;
    uint8_t bottom_ = 0;
};

// The rows run in order on one stored value, without a reset between them. 0 and 5000 end at the
// limits 1.0 and 1000.0; True is taken as the number 1, because Python's bool is an int.
TEST_F(ApplicationAttributes, TempoIsClampedAndMustBeANumber) {
    struct Row {
        std::string value;
        std::string stored;  // repr of app.tempo afterwards, or the error "<type>: <text>"
    };
    const std::vector<Row> rows = {
        {"0", "1.0"},
        {"5000", "1000.0"},
        {"float('nan')", "1000.0"},
        {"96.5", "96.5"},
        {"True", "1.0"},
        {"'x'", "TypeError: Korvo's default tempo must be set to a number"},
    };
    for (const Row& row : rows) {
        const auto raised = Raised("app.tempo = " + row.value);
        // An empty exception type means the assignment went through, so the value is read back.
        // Otherwise type and text are joined, which lets one column of the table hold both kinds
        // of outcome.
        const std::string outcome = raised.first.empty() ? Repr("app.tempo") : raised.first + ": " + raised.second;
        EXPECT_EQ(outcome, row.stored) << "app.tempo = " << row.value;
    }
    EXPECT_EQ(Raised("del app.tempo").second, "Korvo's default tempo cannot be deleted");
}

TEST_F(ApplicationAttributes, TimeSignatureTakesOnlyTheMetresTheApplicationKnows) {
    Run("app.time_signature = quendal.TimeSignature(6, 8)\nts = app.time_signature\n");
    EXPECT_EQ(DefaultTimeSigTop, 6);
    EXPECT_EQ(DefaultTimeSigBottom, 8);
    EXPECT_EQ(Repr("ts.beats, ts.beat_unit"), "(6, 8)");
    struct Row {
        std::string value;
        std::string error;
    };
    // The tuple (4, 4) is refused for its type, not its numbers. The lambda sets beats to 'a' on a
    // real TimeSignature and returns that object through [1], so the error comes from reading its
    // fields.
    const std::vector<Row> rows = {
        {"quendal.TimeSignature(12, 8)", "TypeError: 'beats' must be 2, 3, 4, 6 or 9"},
        {"quendal.TimeSignature(4, 16)", "TypeError: 'beat_unit' must be 2, 4 or 8"},
        {"(4, 4)", "TypeError: Korvo's default time_signature must be set to a TimeSignature object"},
        {"(lambda t: (setattr(t, 'beats', 'a'), t)[1])(quendal.TimeSignature(4, 4))",
         "TypeError: 'str' object cannot be interpreted as an integer"},
    };
    for (const Row& row : rows) {
        const auto raised = Raised("app.time_signature = " + row.value);
        EXPECT_EQ(raised.first + ": " + raised.second, row.error) << row.value;
    }
    EXPECT_EQ(DefaultTimeSigTop, 6) << "a refused signature must leave the default as it was";
    EXPECT_EQ(Raised("del app.time_signature").second, "Korvo's default time_signature cannot be deleted");
}

TEST_F(ApplicationAttributes, CurrentViewAndTkRoot) {
    // Both objects are alive during the comparison, so False proves that every read here makes a
    // new View.
    EXPECT_EQ(Repr("type(app.current_view).__name__, app.current_view is app.current_view"), "('View', False)");
    // Only the Tk half depends on a display; the view has been checked by now.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display for Tk";
    ASSERT_TRUE(TkImport()) << "tkinter could not be imported";
    Run("import tkinter\nroot = app.tk\n");
    EXPECT_EQ(Repr("isinstance(root, tkinter.Tk), app.tk is root"), "(True, True)");
    // The script's own reference to the root goes before Tk is released.
    Run("del root\n");
    TkRelease();
}

}  // namespace
