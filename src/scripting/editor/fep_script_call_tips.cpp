// The FepScript editor's call-tip layer (see fep_script_call_tips.h). Relies on the editor window's
// SendScintilla and the code test. Main thread only.
#include "scripting/editor/fep_script_call_tips.h"

#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/text_edit_messages.h"

int32_t CallStart = -1;
int32_t CallEnd = -1;

int32_t BraceMatchInCode(int32_t pos) {
    const intptr_t match = SendScintilla(SCI_BRACEMATCH, static_cast<uintptr_t>(pos), 0);
    if (match < 0 || !IsInCode(static_cast<int32_t>(match))) return -1;
    return static_cast<int32_t>(match);
}

void OnCharacterAdded(int32_t) {}

void TrackCallRange(int32_t, const std::string&, int32_t) {}

void FixPastedIndentation() {}

void OnDocumentModified(uint32_t, int32_t, int32_t, int32_t, const char*) {}

void OnCompletionInserted(int32_t, const char*, int32_t, int32_t) {}

bool MoveToCallPlaceholder(int32_t, int32_t) { return false; }

void FinishCallRange() {
    CallStart = -1;
    CallEnd = -1;
}
