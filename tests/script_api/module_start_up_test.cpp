// The quendal module as a script imports it: its 21 types in order, a second import, the singleton's
// initialiser and script attributes, subclassing refused, and the Fep registry's lookups of released
// objects.
#include "script_fixture.h"

#include "script_api/quendal_singleton.h"
#include "scripting/host/python_host.h"

namespace {

using ModuleStartUp = ScriptApiFixture;

TEST_F(ModuleStartUp, ImportGivesTheTwentyOneTypesInOrderAndASecondImportTheSameModule) {
    // vars() of a module keeps the order in which names were added, so the list shows the order in
    // which the types were registered. The test on __module__ keeps out types that merely happen
    // to be visible in the module.
    Run("import quendal as again\n"
        "names = [n for n, v in vars(quendal).items() if isinstance(v, type) and v.__module__ == 'quendal']\n"
        "same = again is quendal\n");
    EXPECT_EQ(Repr("names"),
              "['Quendal', 'Fep', 'Note', 'Iterator', 'Slice', 'NoteGroup', 'TimeRange', 'Bar', 'IndexedRange', "
              "'BarRange', 'View', 'Feplist', 'FepGroup', 'FepcutGroup', 'Harmonic', 'Layer', 'LayerSlice', "
              "'SliceRange', 'HarmonicGroup', 'LayerGroup', 'LayerSliceGroup']")
        << "the module must offer its 21 types under their short names, in order";
    EXPECT_EQ(Repr("same"), "True") << "a second import must give the same module";
    // __name__ must be the bare type name with the module part in __module__; the filter that
    // builds the list above relies on the latter.
    EXPECT_EQ(Repr("quendal.Quendal.__name__, quendal.Note.__module__"), "('Quendal', 'quendal')");
    EXPECT_EQ(Repr("quendal.BarRange.__base__ is quendal.IndexedRange and "
                   "quendal.SliceRange.__base__ is quendal.IndexedRange"),
              "True")
        << "the two range types must derive from IndexedRange";
}

TEST_F(ModuleStartUp, TheSingletonRefusesASecondInitialisationAndKeepsScriptAttributes) {
    // The call Quendal() has already run the initialiser once, so the explicit call is the second
    // one and must be refused.
    EXPECT_EQ(Raised("quendal.Quendal().__init__()"),
              std::make_pair(std::string("TypeError"),
                             std::string("Calling __init__() manually on Quendal is not supported")));
    // The dictionary takes its own reference to the host's singleton, so ownership of
    // ScriptingObject does not change here.
    PyDict_SetItemString(globals_, "app", ScriptingObject);
    Run("app.foo = 1\nread = app.foo\n");
    EXPECT_EQ(Repr("read"), "1") << "a script's own attribute on the singleton must read back";
    EXPECT_EQ(Raised("app.never_set"),
              std::make_pair(std::string("AttributeError"),
                             std::string("'quendal' object has no attribute 'never_set'")));
    Run("del app.foo");
    // The first deletion succeeded, so this one has to fail like any missing attribute, which
    // shows that the stored value is really gone.
    EXPECT_EQ(Raised("del app.foo"),
              std::make_pair(std::string("AttributeError"), std::string("'quendal' object has no attribute 'foo'")))
        << "deleting a script attribute twice must fail the second time";
    EXPECT_EQ(Raised("app.__init__()").first, "TypeError") << "the host's singleton is initialised already";
    EXPECT_EQ(Raised("del app.__doc__"),
              std::make_pair(std::string("AttributeError"), std::string("A quendal's __doc__ cannot be deleted")))
        << "an attribute of the type itself cannot be deleted";
    EXPECT_EQ(Raised("app.__doc__ = 'x'").first, "AttributeError") << "nor replaced by a script attribute";
    // An attribute name has to be a string; Python itself turns down the number before any
    // attribute is stored.
    EXPECT_EQ(Raised("setattr(app, 3, 1)").first, "TypeError");
}

TEST_F(ModuleStartUp, ScriptsCannotSubclassTheScriptTypes) {
    struct Row {
        const char* type;
    };
    const Row rows[] = {{"Note"}, {"Fep"}, {"Quendal"}, {"Iterator"}, {"LayerSliceGroup"}, {"SliceRange"}};
    for (const Row& row : rows) {
        // The class statement itself raises, because Python refuses a base type that does not
        // permit subclassing. SliceRange is among the rows although it derives from another script
        // type.
        const auto error = Raised(std::string("class Mine(quendal.") + row.type + "): pass");
        EXPECT_EQ(error.first, "TypeError") << "a script could subclass quendal." << row.type;
    }
}

TEST_F(ModuleStartUp, TheFepRegistryFindsTheLiveObjectAndNothingOnceItIsReleased) {
    PyObject* found = ScriptFindFepObject(fepId_);
    EXPECT_EQ(found, Global("fep")) << "the registry must give the fixture's live Fep object";
    // The lookup returns a reference of its own. It has to be given back before the script deletes
    // its name, or the object would stay alive and the next lookup would still find it.
    Py_XDECREF(found);
    // Deleting the name drops the script's reference, and the collection frees the object even if
    // a reference cycle holds it.
    Run("del fep\ngc.collect()");
    EXPECT_EQ(ScriptFindFepObject(fepId_), nullptr) << "a released Fep object must not be found";
    // Not found is an ordinary answer, a null with no Python exception pending. A caller must not
    // treat that null as an error to pass on.
    EXPECT_EQ(PyErr_Occurred(), nullptr) << "the lookup of a released object must set no error";
    PyObject* made = ScriptFepObject(fepId_, -1, 2147483647.0);
    // An assertion that stops the test, because the lines below compare and release this pointer.
    ASSERT_NE(made, nullptr) << "a new Fep object must be made for the id";
    PyObject* again = ScriptFindFepObject(fepId_);
    EXPECT_EQ(again, made) << "the new object must be the registered one";
    // made and again are two references to one object, so each needs its own release.
    Py_XDECREF(again);
    Py_DECREF(made);
    EXPECT_EQ(ScriptFindFepObject(fepId_ + 1000), nullptr);
}

TEST_F(ModuleStartUp, FepAndNoteObjectsCompareByModelIdentity) {
    // other is a second Fep object for the same id, so a and b reach note 2 through different Fep
    // objects.
    Run("other = quendal.Fep(fep_id, -1)\n"
        "a = quendal.Note(fep, 2)\nb = quendal.Note(other, 2)\nc = quendal.Note(fep, 3)\n"
        "a.colour = 'red'\n");
    // Equality follows the Fep's id and the note's index rather than the Python object, and
    // comparing a Fep with a number gives False instead of raising.
    EXPECT_EQ(Repr("fep == other, fep != other, a == b, a == c, a != c, fep == 3"),
              "(True, False, True, False, True, False)");
    // The attribute was set through a and is read through b, so script attributes belong to the
    // note in the model and not to one Python object.
    EXPECT_EQ(Repr("b.colour"), "'red'") << "two objects for one note must see the same script attributes";
    EXPECT_EQ(Repr("quendal.View(0) == quendal.View(0), quendal.View(0) != quendal.View(0)"), "(True, False)");
    // Two distinct objects can be equal, so hashing is refused altogether and Fep objects cannot
    // serve as dictionary keys or set members.
    EXPECT_EQ(Raised("hash(fep)").first, "TypeError") << "Fep objects must be unhashable";
    EXPECT_EQ(Raised("a.__init__(fep, 2)"),
              std::make_pair(std::string("TypeError"),
                             std::string("Calling __init__() manually on a Note is not supported")));
}

}  // namespace
