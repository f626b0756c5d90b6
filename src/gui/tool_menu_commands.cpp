// The tool menu's commands (see tool_menu_commands.h).
#include "gui/tool_menu_commands.h"

#include "editor/edit_modes.h"
#include "editor/mouse_cursor.h"
#include "editor/notes/note_waveform_editor.h"
#include "scripting/events/script_control.h"

// Runs one tool command from the menu. Numbers outside the four commands return false before a
// script loses control of the view. The edit mode changes before the cursor is updated, so the
// cursor is chosen for the new mode.
bool ToolMenuCommand(uint32_t command) {
    if (command < kToolCommandMoveResize || command > kToolCommandNoteWaveform) return false;
    EndScriptControl(false, -1);
    switch (command) {
        case kToolCommandMoveResize:
            SetEditMode(kEditModeMoveResize, 0);
            break;
        case kToolCommandDrawPitch:
            SetEditMode(kEditModeDrawPitch, 0);
            break;
        case kToolCommandSplit:
            SetEditMode(kEditModeSplit, 0);
            break;
        default:
            // The range check above leaves only the note waveform command here, which toggles the
            // mode.
            if (IsWaveformEditMode()) {
                LeaveWaveformMode();
            } else {
                EnterWaveformMode();
            }
            break;
    }
    UpdateMouseCursor();
    return true;
}
