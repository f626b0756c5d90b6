// Support suffixes and the raising of script error texts (see script_error_texts.h). Relies on the
// support address of platform/message_box.h. Main thread, interpreter lock held.
#include "script_api/script_error_texts.h"

#include "platform/message_box.h"

namespace {

// Narrowing each UTF-16 unit to one byte gives valid UTF-8 only while the address is plain ASCII.
std::string AddressUtf8() {
    std::string text;
    for (const char16_t* c = kSupportEmailAddress; *c != 0; ++c) text += static_cast<char>(*c);
    return text;
}

// Fills the first "%s" of text with label.
std::string Filled(const char* text, const char* label) {
    std::string result = text;
    if (label == nullptr) return result;
    const size_t at = result.find("%s");
    // Only the first "%s" is replaced, and no other percent sign has a meaning: "A %s is 5%" with
    // the label "Note" gives "A Note is 5%".
    if (at != std::string::npos) result.replace(at, 2, label);
    return result;
}

}  // namespace

std::string ScriptSuffixText(ScriptSuffix suffix) {
    switch (suffix) {
    case ScriptSuffix::Report: return " (please email FepScript to " + AddressUtf8() + ")";
    case ScriptSuffix::ReportWithFep: return " (please email Fep and FepScript to " + AddressUtf8() + ")";
    case ScriptSuffix::Recurrence: return " (email " + AddressUtf8() + " if this error continues to appear)";
    case ScriptSuffix::None: break;
    }
    return {};
}

bool SetScriptError(PyObject* type, const char* text, ScriptSuffix suffix, const char* label) {
    // The label goes in before the suffix is added, so the suffix is never searched for "%s". The
    // finished message is set as a plain string, not as a format, so percent signs in a label stay
    // literal.
    const std::string message = Filled(text, label) + ScriptSuffixText(suffix);
    PyErr_SetString(type, message.c_str());
    return false;
}

bool SetScriptErrorEither(PyObject* type, const char* plain, const char* labelled, const char* label,
                          ScriptSuffix suffix) {
    return SetScriptError(type, label != nullptr ? labelled : plain, suffix, label);
}

void SetAllocationError(const char* shortName) {
    // A failed allocation may already have raised its own error, which is kept.
    if (PyErr_Occurred() != nullptr) return;
    const std::string text = std::string("Failed to allocate a ") + shortName + " object";
    SetScriptError(PyExc_MemoryError, text.c_str(), ScriptSuffix::Report);
}
