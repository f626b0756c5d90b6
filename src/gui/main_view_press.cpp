// The main view's press handler (see main_view_press.h). Main thread only.
#include "gui/main_view_press.h"

#include "document/view_ranges.h"
#include "editor/drag/press_state.h"
#include "gui/main_view_hover.h"
#include "gui/view_furniture_click.h"
#include "platform/key_state.h"
#include "platform/mouse_tracking.h"
#include "scripting/events/event_delivery.h"

namespace {

// Offers the press to the FepScript bindings; true when a binding took it (or took the press before this
// double click), and the press goes no further.
bool BindingsTakePress(const EditorPress& press) {
    const bool taken = DeliverMouseButtonEvent(true, IsContextPress(press.kind) ? 3u : 1u, press.kind == PressDoubleClick ? 1u : 0u,
                                               GetModifierKeyMask());
    if (taken || (press.kind == PressDoubleClick && ScriptTookPress != 0)) {
        ResetMouseTracking();
        RubberBandActive = 0;
        ScriptTookPress = 1;
        AuditionOnRelease = 0;
        return true;
    }
    ScriptTookPress = 0;
    return false;
}

}  // namespace

void EditorOnMouseDown(const PressRecord* record, int32_t viewKind) {
    if (record == nullptr) return;
    EditorPress press{};
    if (!EditorPressBegins(*record, viewKind, &press)) return;
    if (viewKind == kMainViewKind) {
        EditorOnMouseMove(0, press.place.x + static_cast<int32_t>(ViewScrollX), press.place.y, 1, kMainViewKind,
                          IsContextPress(press.kind) ? 1 : 0);
    }
    if (!EditorPressEntersView(press, viewKind)) return;
    // The view's furniture takes a plain, double or context press before the notes do.
    const uint32_t kind = press.kind;
    if ((kind == PressButtonDown || kind == PressDoubleClick || IsContextPress(kind)) &&
        ViewFurnitureClick(press.place.x, press.place.y, kind == PressDoubleClick, IsContextPress(kind), 3)) {
        return;
    }
    if (!EditorPressReachesNotes(press)) return;
    if (PressOfferedToBindings(press) && BindingsTakePress(press)) return;
    EditorPressRules(press);
}
