// The shared argument parsers, one table per family: each row gives the calling object, the positional
// values and keywords as a script writes them, and what the method gets back (or the error text).
#include "script_fixture.h"

#include <functional>
#include <sstream>

#include "script_api/script_argument_parsers.h"

namespace {

// Feeds table rows to the argument parsers of the script API and compares a one-line text of what
// came back. SetUp builds the script objects that rows refer to by name. Check evaluates a row,
// hands the resulting Python objects to the test's lambda and compares the returned text with the
// row's. The lambda calls the parser and spells out its outputs, mostly through NameOf and Number.
// On failure it returns an empty string and leaves the Python error set, from which Check makes
// the text instead, so an error row matches only when the parser has raised the expected
// exception.
class ArgumentParsers : public ScriptApiFixture {
protected:
    void SetUp() override {
        // Must come first: the script below uses quendal and fep without defining them.
        ScriptApiFixture::SetUp();
        // The defaults expected further down come from these objects: sr covers frames 0 to 19 of
        // note, and h is built on sr, so both lead back to note and to frame 20. The note set is
        // worked out in C++ and pasted into the script as a decimal number.
        Run("note = quendal.Note(fep, 2)\nother = quendal.Note(fep, 4)\nbar = quendal.Bar(fep, 0)\n"
            "sr = quendal.SliceRange(note, 0, 19, True)\nh = quendal.Harmonic(sr, 0)\n"
            "sl = quendal.Slice(note, 3)\ngroup = quendal.NoteGroup(fep, " + std::to_string(MakeNoteSet({1, 2})) +
            ")\n");
    }

    struct Row {
        const char* caller;       // a global of the namespace, or "" for none
        const char* positional;   // a tuple expression
        const char* keywords;     // a dict expression
        const char* expected;     // the parse's summary, or "<Error>: <text>"
    };
    using Parse = std::function<std::string(PyObject* caller, PyObject* arguments, PyObject* keywords)>;

    // Runs every row through parse; a failed parse is summarised by its error.
    void Check(const Row* rows, size_t count, const Parse& parse) {
        for (size_t i = 0; i < count; ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(std::string(row.positional) + " " + row.keywords);
            PyObject* arguments = Eval(row.positional);
            PyObject* keywords = Eval(row.keywords);
            ASSERT_TRUE(arguments != nullptr && keywords != nullptr);
            PyObject* caller = row.caller[0] != 0 ? Global(row.caller) : nullptr;
            // An empty dict becomes a null pointer, which is how a C method sees a call without
            // keywords, so rows with "{}" also cover the parsers' null keyword path.
            std::string result = parse(caller, arguments, PyDict_Size(keywords) > 0 ? keywords : nullptr);
            // The pending exception decides, not the text: a parser that reports success but
            // leaves an error set is shown by that error too. Taking it here also keeps it from
            // spilling into the next row.
            if (PyErr_Occurred() != nullptr) {
                const auto error = TakeError();
                result = error.first + ": " + error.second;
            }
            EXPECT_EQ(result, row.expected);
            Py_DECREF(arguments);
            Py_DECREF(keywords);
        }
    }

    // Finds the global that holds this very object, comparing by identity and not by value, so an
    // equal but newly made wrapper gives "?". This works on pointers the parser merely passed
    // through, because Check releases the arguments only after the lambda has built its text.
    std::string NameOf(PyObject* object) {
        if (object == nullptr) return "none";
        PyObject* items = PyDict_Items(globals_);
        std::string name = "?";
        for (Py_ssize_t i = 0; i < PyList_Size(items); ++i) {
            PyObject* pair = PyList_GetItem(items, i);
            if (PyTuple_GetItem(pair, 1) == object) name = PyUnicode_AsUTF8(PyTuple_GetItem(pair, 0));
        }
        Py_DECREF(items);
        // Builtins such as len are not entries of the globals, so an effect function is recognised
        // by being callable. Something like the number 7 stays "?".
        if (name == "?" && PyCallable_Check(object)) name = "callable";
        return name;
    }

    // Shows the "not given" marker as "none" so that a row can tell a missing value from 0. Other
    // values use the stream's default format, which drops trailing zeros: 5.0 reads "5".
    static std::string Number(double value) {
        if (value == kScriptNotGiven) return "none";
        std::ostringstream text;
        text << value;
        return text.str();
    }
};

TEST_F(ArgumentParsers, BarFamily) {
    // Scripts count bars from 1 and the parser returns an index from 0, so 2 gives 1 and 0 is
    // refused. With no bar named the result is 5, the index just past the Fep's five bars. That
    // count is found through the caller, yet the fep output stays null unless a Fep was passed in.
    // Positional values are told apart by type, and a float is not accepted as a bar number.
    const Row rows[] = {
        {"bar", "(2,)", "{}", "bar 1 fep none"},
        {"bar", "(0,)", "{}", "ValueError: 'bar' must be at least 1"},
        {"bar", "()", "{}", "bar 5 fep none"},
        {"bar", "(fep, 2)", "{}", "bar 1 fep fep"},
        {"bar", "()", "{'bar': 3, 'fep': fep}", "bar 2 fep fep"},
        {"bar", "(3,)", "{'bar': 4}", "TypeError: Only one 'bar' can be supplied"},
        {"bar", "(2.0,)", "{}", "TypeError: Argument must be a Fep or a number"},
        {"bar", "(fep, fep)", "{}", "TypeError: Only one 'fep' can be supplied"},
    };
    Check(rows, std::size(rows), [&](PyObject* caller, PyObject* arguments, PyObject* keywords) {
        // Starts at a value no successful row expects, so an output the parser forgot to write
        // shows up in the summary.
        int32_t bar = -1;
        FepObject* fep = nullptr;
        if (!ParseBarArgument(caller, arguments, keywords, &bar, &fep)) return std::string();
        return "bar " + std::to_string(bar) + " fep " + NameOf(reinterpret_cast<PyObject*>(fep));
    });
    // Called directly because this case has neither a caller nor a Fep argument, so there is
    // nothing to take the default bar from.
    PyObject* empty = PyTuple_New(0);
    int32_t bar = -1;
    FepObject* fep = nullptr;
    EXPECT_FALSE(ParseBarArgument(nullptr, empty, nullptr, &bar, &fep));
    EXPECT_EQ(TakeError().second, "Fep not found" + ReportSuffix()) << "without a Fep there is no bar count";
    Py_DECREF(empty);
}

TEST_F(ArgumentParsers, TimeFamily) {
    // Unlike a bar, a time may be an integer or a float, and a negative one is raised to 0 instead
    // of being refused. With the flag set to true, a missing time becomes the Fep's end, 5
    // seconds.
    const Row rows[] = {
        {"note", "(1.5,)", "{}", "time 1.5 fep none"},
        {"note", "(2,)", "{}", "time 2 fep none"},
        {"note", "(-1,)", "{}", "time 0 fep none"},
        {"note", "()", "{}", "time 5 fep none"},
        {"note", "(fep,)", "{'time': 0.5}", "time 0.5 fep fep"},
        {"note", "(1, 2)", "{}", "TypeError: Only one 'time' can be supplied"},
        {"note", "('x',)", "{}", "TypeError: Argument must be a Fep or a number"},
    };
    Check(rows, std::size(rows), [&](PyObject* caller, PyObject* arguments, PyObject* keywords) {
        double time = -7;
        FepObject* fep = nullptr;
        if (!ParseTimeArgument(caller, arguments, keywords, true, &time, &fep)) return std::string();
        return "time " + Number(time) + " fep " + NameOf(reinterpret_cast<PyObject*>(fep));
    });
    // The same empty call with the flag false: the time is reported as not given, and choosing a
    // default is left to the calling method.
    const Row notToEnd[] = {{"note", "()", "{}", "time none"}};
    Check(notToEnd, 1, [&](PyObject* caller, PyObject* arguments, PyObject* keywords) {
        double time = -7;
        FepObject* fep = nullptr;
        if (!ParseTimeArgument(caller, arguments, keywords, false, &time, &fep)) return std::string();
        return "time " + Number(time);
    });
}

TEST_F(ArgumentParsers, TimeRangeFamily) {
    // Start and end are put in rising order, so 5 and 2 come back as 2 and 5, and a negative start
    // becomes 0. At least one of the three values is required, and end and duration exclude each
    // other.
    const Row rows[] = {
        {"", "()", "{'start': 5, 'end': 2}", "2 5 none"},
        {"", "(-1,)", "{}", "0 none none"},
        {"", "(1, 3)", "{}", "1 3 none"},
        {"", "()", "{'duration': 2.5}", "none none 2.5"},
        {"", "()", "{}", "TypeError: Either 'start', 'end' or 'duration' must be supplied"},
        {"", "(0,)", "{'end': 1, 'duration': 2}", "TypeError: Only one of 'end' or 'duration' may be supplied"},
    };
    Check(rows, std::size(rows), [&](PyObject*, PyObject* arguments, PyObject* keywords) {
        // These start at 0 rather than at the marker, so a "none" in the summary proves that the
        // parser itself wrote "not given".
        double start = 0;
        double end = 0;
        double duration = 0;
        if (!ParseTimeRangeArguments(arguments, keywords, &start, &end, &duration)) return std::string();
        return Number(start) + " " + Number(end) + " " + Number(duration);
    });
}

TEST_F(ArgumentParsers, NotesFamily) {
    // Kept in a named string because the row stores only a pointer to its characters, which must
    // stay valid until Check has run. Building a Note for index 99 raises nothing, or Check would
    // stop at its assertion; the parser is what finds that the note is missing.
    const std::string missing = "RuntimeError: Note not found (2)" + ReportSuffix();
    const Row rows[] = {
        {"", "(note,)", "{}", "note"},
        {"", "()", "{'notes': group}", "group"},
        {"", "(3,)", "{}", "TypeError: 'notes' must be a Note or a NoteGroup"},
        {"", "(quendal.Note(fep, 99),)", "{}", missing.c_str()},
    };
    Check(rows, std::size(rows), [&](PyObject*, PyObject* arguments, PyObject* keywords) {
        PyObject* notes = nullptr;
        if (!ParseNotesArgument(arguments, keywords, &notes)) return std::string();
        return NameOf(notes);
    });
}

TEST_F(ArgumentParsers, NoteWithTimeAndEffectFamilies) {
    const std::string couldNot = "TypeError: Could not parse arguments" + ReportSuffix();
    // Values come in free order and are sorted by type into note, effect and time. What is left
    // out is taken from the caller: sr ends at frame 19, so its default is the frame after it, 20.
    // Times turn into frames at 100 a second, so 0.05 gives 5. An effect passed by keyword is not
    // checked for being callable, which is why 7 gets through and reads "?".
    const Row effectRows[] = {
        {"sr", "()", "{}", "note frame 20 effect none"},
        {"sr", "(0.05,)", "{}", "note frame 5 effect none"},
        {"sr", "(other, 0.1, len)", "{}", "other frame 10 effect callable"},
        {"sr", "()", "{'effect': 7, 'time': 0.02}", "note frame 2 effect ?"},
        {"sr", "(len, len)", "{}", "TypeError: Only one 'effect' can be supplied"},
        {"sr", "(note, other)", "{}", "TypeError: Only one 'note' can be supplied"},
        {"sr", "('x',)", "{}", "TypeError: Argument must be a note, an effect function, or a time"},
    };
    Check(effectRows, std::size(effectRows), [&](PyObject* caller, PyObject* arguments, PyObject* keywords) {
        NoteObject* note = nullptr;
        int32_t frame = -1;
        PyObject* effect = nullptr;
        if (!ParseNoteEffectTimeArguments(caller, arguments, keywords, &note, &frame, &effect)) return std::string();
        return NameOf(reinterpret_cast<PyObject*>(note)) + " frame " + std::to_string(frame) + " effect " +
               NameOf(effect);
    });
    // The variant without an effect refuses a function as an argument. A harmonic supplies its
    // defaults through its slice range, while a plain Note as caller supplies none, so the empty
    // call fails.
    const Row timeRows[] = {
        {"h", "()", "{}", "note frame 20"},
        {"sl", "(other, 0.03)", "{}", "other frame 3"},
        {"note", "()", "{}", couldNot.c_str()},
        {"sl", "(0.1, 0.2)", "{}", "TypeError: Only one 'time' can be supplied"},
        {"sl", "(len,)", "{}", "TypeError: Argument must be a note or a time"},
    };
    Check(timeRows, std::size(timeRows), [&](PyObject* caller, PyObject* arguments, PyObject* keywords) {
        NoteObject* note = nullptr;
        int32_t frame = -1;
        if (!ParseNoteTimeArguments(caller, arguments, keywords, &note, &frame)) return std::string();
        return NameOf(reinterpret_cast<PyObject*>(note)) + " frame " + std::to_string(frame);
    });
}

TEST_F(ArgumentParsers, AmountFamily) {
    // A script that passes 2147483647.0 is told that the amount is missing, because that number is
    // treated as "not given". Integers are accepted and come back as doubles.
    const Row rows[] = {
        {"", "(2.5,)", "{}", "by 2.5"},
        {"", "()", "{'by': -1}", "by -1"},
        {"", "(2147483647.0,)", "{}", "TypeError: 'by' must be supplied"},
    };
    Check(rows, std::size(rows), [&](PyObject*, PyObject* arguments, PyObject* keywords) {
        double by = 0;
        if (!ParseByArgument(arguments, keywords, &by)) return std::string();
        return "by " + Number(by);
    });
    const Row toRows[] = {{"", "()", "{'to': 3}", "to 3"}, {"", "(2147483647.0,)", "{}", "TypeError: 'to' must be supplied"}};
    Check(toRows, std::size(toRows), [&](PyObject*, PyObject* arguments, PyObject* keywords) {
        double to = 0;
        if (!ParseToArgument(arguments, keywords, &to)) return std::string();
        return "to " + Number(to);
    });
    // With no argument and no keywords, only the exception type is compared, since the wording
    // belongs to the interpreter.
    PyObject* empty = PyTuple_New(0);
    double by = 0;
    EXPECT_FALSE(ParseByArgument(empty, nullptr, &by));
    EXPECT_EQ(TakeError().first, "TypeError") << "a missing amount is the interpreter's own error";
    Py_DECREF(empty);
}

TEST_F(ArgumentParsers, SliceOptionFamilies) {
    // Positional values are picked out by type, and one of no known type, such as the string, is
    // skipped without an error. None as effect counts as no effect, and the slice range may be
    // missing altogether, in which case it comes back null.
    const Row effectRows[] = {
        {"", "(sr, 'ignored')", "{}", "sr fades 0 0 volumes 0 0 transpose 0 mix 31 effect none to none"},
        {"", "(len,)", "{'slice_range': sr, 'mix': 7, 'volume': -3.0, 'remove_to': sr}",
         "sr fades 0 0 volumes 0 -3 transpose 0 mix 7 effect callable to sr"},
        {"", "()", "{'effect': None, 'fade_in': 0.5, 'transpose_by': 2}",
         "none fades 0.5 0 volumes 0 0 transpose 2 mix 31 effect none to none"},
        {"", "(sr, len, len)", "{}", "TypeError: Only one 'effect' can be supplied"},
        {"", "(sr, sr)", "{}", "TypeError: Only one 'slice_range' can be supplied"},
    };
    Check(effectRows, std::size(effectRows), [&](PyObject*, PyObject* arguments, PyObject* keywords) {
        SliceEffectArgs out{};
        if (!ParseSliceEffectArguments(arguments, keywords, &out)) return std::string();
        return NameOf(out.sliceRange) + " fades " + Number(out.fadeIn) + " " + Number(out.fadeOut) + " volumes " +
               Number(out.thisVolume) + " " + Number(out.volume) + " transpose " + Number(out.transposeBy) +
               " mix " + std::to_string(out.mix) + " effect " + NameOf(out.effect) + " to " + NameOf(out.removeTo);
    });
    // Here the positional order is fixed: slice range, volume, fade in, fade out, then the flag
    // for removing the other part. An explicit None for remove_to reads the same as leaving it
    // out.
    const Row fadeRows[] = {
        {"", "(sr,)", "{}", "sr volume 0 fades 0 0 other 0 to none"},
        {"", "(sr, 1.0, 0.1, 0.2, True)", "{'remove_to': None}", "sr volume 1 fades 0.1 0.2 other 1 to none"},
        {"", "()", "{'slice_range': sr, 'remove_to': sr}", "sr volume 0 fades 0 0 other 0 to sr"},
    };
    Check(fadeRows, std::size(fadeRows), [&](PyObject*, PyObject* arguments, PyObject* keywords) {
        SliceFadeArgs out{};
        if (!ParseSliceFadeArguments(arguments, keywords, &out)) return std::string();
        return NameOf(out.sliceRange) + " volume " + Number(out.volume) + " fades " + Number(out.fadeIn) + " " +
               Number(out.fadeOut) + " other " + std::to_string(out.removeOther) + " to " + NameOf(out.removeTo);
    });
    PyObject* empty = PyTuple_New(0);
    SliceFadeArgs fade{};
    EXPECT_FALSE(ParseSliceFadeArguments(empty, nullptr, &fade));
    EXPECT_EQ(TakeError().first, "TypeError") << "timbre removal needs a slice range";
    Py_DECREF(empty);
}

TEST_F(ArgumentParsers, NumberAndMessageFamilies) {
    // The script's number counts from 1 and the child object holds an index from 0, so 2 makes the
    // layer with index 1.
    const Row numberRows[] = {
        {"h", "(2,)", "{}", "layer 1"},
        {"h", "()", "{'number': 1}", "layer 0"},
        {"h", "(0,)", "{}", "ValueError: 'number' must be at least 1"},
    };
    Check(numberRows, std::size(numberRows), [&](PyObject* caller, PyObject* arguments, PyObject* keywords) {
        PyObject* child = ParseNumberArgument(arguments, keywords, "number", &LayerType, caller);
        if (child == nullptr) return std::string();
        const std::string result = "layer " + std::to_string(reinterpret_cast<LayerObject*>(child)->index);
        // The parser hands over a new object that the caller owns, so it is released once its
        // index has been read.
        Py_DECREF(child);
        return result;
    });
    const Row messageRows[] = {
        {"", "('done', 0.5)", "{}", "message done number 0.5 / message done number 0.5"},
        {"", "(1, 'x')", "{}", "message x number 1 / message x number 1"},
        {"", "(1, 2)", "{}", "TypeError: Only one 'progress' can be supplied"},
        {"", "('a', 'b')", "{}", "TypeError: Only one 'message' can be supplied"},
        {"", "([],)", "{}", "TypeError: Argument must be a string or a number"},
    };
    Check(messageRows, std::size(messageRows), [&](PyObject*, PyObject* arguments, PyObject*) {
        const char* message = nullptr;
        double progress = kScriptNotGiven;
        PyObject* text = nullptr;
        double duration = kScriptNotGiven;
        // The sorters take one value at a time, and the slots carry what was found between calls.
        // They must start empty, because a slot that is already filled is what makes a second
        // number or string an error.
        for (Py_ssize_t i = 0; i < PyTuple_Size(arguments); ++i) {
            if (!SortMessageProgress(PyTuple_GetItem(arguments, i), &message, &progress)) return std::string();
        }
        // A null argument is accepted and changes nothing, so methods with optional arguments can
        // pass them on unchecked.
        if (!SortMessageProgress(nullptr, &message, &progress)) return std::string();
        for (Py_ssize_t i = 0; i < PyTuple_Size(arguments); ++i) {
            if (!SortMessageDuration(PyTuple_GetItem(arguments, i), &text, &duration)) return std::string();
        }
        if (PyErr_Occurred() != nullptr) return std::string();
        return std::string("message ") + (message != nullptr ? message : "none") + " number " + Number(progress) +
               " / message " + (text != nullptr ? PyUnicode_AsUTF8(text) : "none") + " number " + Number(duration);
    });
}

}  // namespace
