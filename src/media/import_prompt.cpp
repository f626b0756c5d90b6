// The media import's question hook (see import_prompt.h): the shell's alert box once installed, the
// first button's answer before. The hook pointer is set at start-up and read on the main thread only.
// Relies on nothing else.
#include "media/import_prompt.h"
#include "platform/required_hook.h"

namespace {

ImportPromptHook importPromptHook = nullptr;

}  // namespace

ImportPromptHook SetImportPromptHook(ImportPromptHook hook) {
    const ImportPromptHook previous = importPromptHook;
    importPromptHook = hook;
    return previous;
}

int32_t AskImportPrompt(const char16_t* text, const char16_t* caption, int32_t type, const char16_t* const* titles) {
    return RequiredHook(importPromptHook, "ImportPromptHook")(text, caption, type, titles);
}
