// The application's commands asked for by key code or menu command id (see asked_commands.h).
#include "app/commands/asked_commands.h"

#include <cstdint>
#include <vector>

#include "app/activation/fep_activation.h"
#include "app/commands/fep_file_commands.h"
#include "app/commands/layer_commands.h"
#include "app/commands/unedited_copy.h"
#include "app/dialogs/file_panels.h"
#include "app/exports/source_file_update.h"
#include "app/exports/svp_export.h"
#include "app/fepper/fepper_helpers.h"
#include "app/shell/menu_commands.h"
#include "document/document_changes.h"
#include "document/feps/fep_list_table.h"

namespace {

// The File menu's Export command.
constexpr uint32_t kFileExportCommand = 402;

// The ids from the last InstallAskedCommands call, kept so that the next call can take those
// listeners out before it adds its own.
std::vector<DocumentChangeListenerId> installed;

// The record's value is the editor key code; a code without a case here is ignored.
void RunKeyCommand(const DocumentChangeRecord& record) {
    switch (record.value) {
        case 18:
            RepeatLastEffect();
            break;
        case 11:
            FepperCancelAll();
            break;
        case 15:
            OpenFileCommand();
            break;
        case 19:
            SaveCurrentFepCommand();
            break;
        case 275:
            SaveAsCommand();
            break;
        case 5:
            // Goes through the menu's own command id, so key code 5 and the Export menu item run
            // the same code.
            FileMenuCommand(kFileExportCommand);
            break;
        case 426:
            FepSwitchToPrevious();
            break;
        case 538:
            RevertSelectionToUnedited();
            break;
        case 12:
            SvpExport();
            break;
        case 531:
            // CurrentFep is read when the command runs, so the update goes to the document current
            // at that moment.
            FepUpdateSourceFile(CurrentFep);
            break;
        default:
            break;
    }
}

// The record carries the popup's three arguments in general fields: value is the command id, to is
// the layer id (cut to 16 bits) and count is the stem row.
void RunLayerCommand(const DocumentChangeRecord& record) {
    LayerPopupCommand(static_cast<uint32_t>(record.value), static_cast<uint16_t>(record.to),
                      static_cast<uint32_t>(record.count));
}

}  // namespace

void InstallAskedCommands() {
    // The old listeners must go first. With two sets in place each command would run twice, and a
    // toggle such as LayerToggleOption would undo itself.
    for (const DocumentChangeListenerId id : installed) StopListeningToDocumentChanges(id);
    installed.clear();
    installed.push_back(ListenToDocumentChanges(DocumentChange::ApplicationKeyCommand, RunKeyCommand));
    installed.push_back(ListenToDocumentChanges(DocumentChange::TransportCommandAsked,
                                                [](const DocumentChangeRecord& record) { TransportCommand(record.value); }));
    installed.push_back(ListenToDocumentChanges(DocumentChange::HelpCommandAsked, [](const DocumentChangeRecord& record) {
        HelpMenuCommand(static_cast<uint32_t>(record.value));
    }));
    installed.push_back(ListenToDocumentChanges(DocumentChange::LayerCommandAsked, RunLayerCommand));
    installed.push_back(ListenToDocumentChanges(DocumentChange::FepScriptExportAsked, [](const DocumentChangeRecord& record) {
        FepScriptSaveAsPanel(record.value);
    }));
}
