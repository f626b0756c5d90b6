// Delivery of pointer, timer and undo events to script bindings. Relies on the shared walk
// (events_internal.h), the call functions (bound_function_calls.h), the script in control of the view
// and the editing view's pointer (editor/view/view_settings.h, editor/view/view_pointer_state.h,
// editor/drag/press_state.h), the current Fep (storage/fep_list_lookup.h) and the GUI activity clock.
// Main thread.
#include "scripting/events/event_delivery.h"

#include "editor/pointer_hover.h"
#include "editor/drag/press_state.h"
#include "editor/view/view_pointer_state.h"
#include "editor/view/view_settings.h"
#include "gui/toolkit/script_help_text.h"
#include "platform/clocks.h"
#include "platform/gui_activity.h"
#include "scripting/events/bound_function_calls.h"
#include "scripting/events/events_internal.h"
#include "storage/fep_list_lookup.h"

namespace {

// The track index that stands for "the Fep's own track" in a call.
constexpr int32_t kTrackOfFep = 0x7fffffff;

// Where the pointer is in the editing view, as every pointer event reports it.
struct PointerValues {
    uint32_t fepId;
    int32_t noteIndex;    // the note under the pointer, -1 none
    float timeSeconds;
    float pitch;          // MIDI number
};

PointerValues CurrentPointerValues() {
    return {CurrentFepId(), HoverNote, static_cast<float>(ViewPointerTime()), PointerPitch};
}

}  // namespace

bool DeliverMouseButtonEvent(bool press, uint32_t button, uint32_t clickIndex, uint32_t modifiers) {
    RecordGuiActivity(0);
    const uint32_t type = press ? kBindButtonPress : kBindButtonRelease;
    const PointerValues pointer = CurrentPointerValues();
    bool consumed = false;
    WalkRunningBindings(
        [&](const QDFepScript_BindEvent& binding) {
            if (binding.type != type || binding.modifiers != modifiers) return false;
            if (press && binding.clickCount != clickIndex) return false;
            return binding.detail == 0 || binding.detail == button;
        },
        [&](QDFepScript* script, const QDFepScript_BindEvent& binding) {
            const bool hasControl = ScriptControlId == script->id;
            const int32_t result =
                press ? CallButtonPressBinding(binding.function, binding.view, button, pointer.fepId, kTrackOfFep,
                                               pointer.noteIndex, hasControl, pointer.timeSeconds, pointer.pitch)
                      : CallButtonReleaseBinding(binding.function, binding.view, button, pointer.fepId, kTrackOfFep,
                                                 pointer.noteIndex, hasControl, pointer.timeSeconds, pointer.pitch);
            if (!hasControl) return true;  // only the controlling script decides for the editor
            if (result != kBindResultPassOn) consumed = true;
            return result != kBindResultBreak;
        });
    return consumed;
}

void DeliverMotionEvent() {
    // A script sets its hover text again while it handles the motion.
    ScriptInteractiveHelpText[0] = 0;
    const PointerValues pointer = CurrentPointerValues();
    WalkRunningBindings([](const QDFepScript_BindEvent& binding) { return binding.type == kBindMotion; },
                        [&](QDFepScript* script, const QDFepScript_BindEvent& binding) {
                            const int32_t result = CallMotionBinding(
                                binding.function, binding.view, pointer.fepId, kTrackOfFep, pointer.noteIndex,
                                ScriptControlId == script->id, pointer.timeSeconds, pointer.pitch);
                            return result != kBindResultBreak;
                        });
}

void DeliverTimerEvents() { DeliverTimerEventsAt(GetTickCount()); }

void DeliverTimerEventsAt(uint32_t nowTicks) {
    bool pointerRead = false;
    PointerValues pointer{};
    WalkRunningBindings(
        [nowTicks](QDFepScript_BindEvent& binding) {
            if (binding.type != kBindTimer || nowTicks - binding.modifiers < binding.detail) return false;
            binding.modifiers = nowTicks;  // the last firing
            return true;
        },
        [&](QDFepScript*, const QDFepScript_BindEvent& binding) {
            if (!pointerRead) {
                pointer = CurrentPointerValues();
                pointerRead = true;
            }
            CallTimerBinding(binding.function, binding.view, pointer.fepId, kTrackOfFep, pointer.noteIndex,
                             pointer.timeSeconds, pointer.pitch);
            return true;
        });
}

void DeliverUndoEvent() {
    WalkRunningBindings([](const QDFepScript_BindEvent& binding) { return binding.type == kBindUndo; },
                        [](QDFepScript*, const QDFepScript_BindEvent& binding) {
                            return CallUndoBinding(binding.function, binding.view) != kBindResultBreak;
                        });
}
