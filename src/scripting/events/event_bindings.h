// Event bindings of FepScripts: the binding record (one per function a script's View bound to an event
// sequence, in the script's list in the order the bindings were made), the parser of Tk bind sequences
// ('<Control-ButtonPress-1>', '<KeyPress-Escape>', '<Motion>', '<Timer-500>'), and binding and unbinding.
// The deliveries walk these lists (key_delivery.h, event_delivery.h). Main thread; a binding holds one
// reference on its View and one on its function, released (interpreter lock held) when it goes.
#pragma once

#include <cstdint>

struct _object;
struct QDFepScript;

// Binding type numbers; several sequence words give one number. Only the delivered ones are named.
constexpr uint32_t kBindAll = 1;            // accepted only for unbinding
constexpr uint32_t kBindButtonPress = 3;
constexpr uint32_t kBindButtonRelease = 4;
constexpr uint32_t kBindKeyPress = 18;
constexpr uint32_t kBindKeyRelease = 19;
constexpr uint32_t kBindMotion = 23;
constexpr uint32_t kBindTimer = 30;
constexpr uint32_t kBindControlEnded = 31;
constexpr uint32_t kBindUndo = 33;

// Results of ViewBindEvent.
constexpr uint32_t kBindDone = 0;
constexpr uint32_t kBindNoScript = 1;         // no FepScript's code is running
constexpr uint32_t kBindNotRecognised = 2;    // the sequence names no event
constexpr uint32_t kBindAllWithFunction = 3;  // "All" can only be unbound
constexpr uint32_t kBindNothingRemoved = 4;   // an unbind found no binding

// One binding of a script to an event sequence; owned by the script's list (QDFepScript::bindings).
struct QDFepScript_BindEvent {
    uint32_t type = 0;         // a binding type number above (0 never stored)
    uint32_t detail = 0;       // button 1..5, keysym, or timer interval in ms; 0 = any button, any key, every tick
    uint32_t modifiers = 0;    // mask to be held (1 Option/Alt, 2 Command/Control, 4 Shift); for a Timer
                               // the tick count (ms) of its last firing
    uint8_t clickCount = 0;    // 0 single, 1 double, 2 triple, 3 quadruple press
    _object* view = nullptr;   // the View that made the binding (one reference)
    _object* function = nullptr;  // the bound callable (one reference)
    uint32_t id = 0;           // from BindingIdCounter; never repeats within a run
};

// What a bind sequence says; type 0 = not recognised.
struct ParsedBindSequence {
    uint32_t type;
    uint32_t modifiers;  // for a Timer the tick count now (its first last firing)
    uint32_t detail;
    uint8_t clickCount;
};

// The id the next binding takes; starts at 1.
extern uint32_t BindingIdCounter;

// Parses a Tk bind sequence (a copy of text is worked on). A single printable character other than
// "<", ">" and DEL binds a key press of that key; otherwise "<...>" with up to three modifier words, a
// type word and a detail (button "1".."5", a keysym name compared exactly, a Timer interval in ms).
// Letters "A".."Z" bind the keysyms of "a".."z". A sequence without a type word that names a key is a
// KeyPress. nowTicks: the tick count a Timer binding takes as its last firing.
ParsedBindSequence ParseBindSequence(const char* text, uint32_t nowTicks);

// Binds function (a new binding, its id into *id) or, with function null, unbinds (*id: the binding to
// remove, 0 every binding of the sequence) the sequence for the current FepScript's view. Without add a
// bind first removes every binding of the same sequence and view. Unbinding "<All>" removes every
// binding of the view and takes the view's control from the script when it had it. Returns a kBind
// result; nothing changes for 1 to 3. Interpreter lock held (references are taken and released).
uint32_t ViewBindEvent(_object* view, const char* sequence, _object* function, bool add, uint32_t* id);

// Whether the script's list still holds the binding with that id.
bool BindingStillListed(const QDFepScript* instance, uint32_t bindingId);

// Drops every binding of the script, releasing their references (the script is being stopped).
// Interpreter lock held when a binding holds references.
void RemoveAllBindings(QDFepScript* instance);
