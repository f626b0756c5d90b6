// The shell's Tk dialogs (see tk_dialogs.h). The Tcl procedures of the Toplevel dialogs are defined in
// the interpreter on first use, in the namespace ::korvo; every command reaches it through TkEvaluate
// (scripting/host/tk_interpreter.h), which routes it through tkinter or to Tcl directly as the
// interpreter lock asks. Texts cross as UTF-8 (platform/system_string.h). Main thread.
#include "scripting/host/tk_dialogs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system_string.h"
#include "platform/termination_request.h"
#include "scripting/host/run_loop_timers.h"
#include "scripting/host/tk_interpreter.h"

namespace {

// A modal dialog of the given buttons; returns the index pressed, -1 when the window is closed.
// The prompt keeps its window between presses of its extra button: open, wait (any number of times),
// close (which answers the entered text).
constexpr const char* kDialogProcedures = R"tcl(
namespace eval ::korvo {}
proc ::korvo::choice {title message detail critical args} {
    set w .korvo_choice
    catch {destroy $w}
    toplevel $w
    wm withdraw $w
    wm title $w $title
    wm resizable $w 0 0
    wm attributes $w -topmost 1
    wm protocol $w WM_DELETE_WINDOW {set ::korvo::answer -1}
    # The images tk_messageBox shows, where Tk has made them; else its plain bitmaps.
    set image [expr {$critical ? "::tk::icons::error" : "::tk::icons::information"}]
    if {[catch {label $w.icon -image $image}]} {
        label $w.icon -bitmap [expr {$critical ? "error" : "info"}]
    }
    label $w.message -text $message -justify left -wraplength 420 -font TkHeadingFont
    grid $w.icon -row 0 -column 0 -rowspan 2 -padx 12 -pady 12 -sticky n
    grid $w.message -row 0 -column 1 -padx 8 -pady {12 4} -sticky w
    if {$detail ne ""} {
        label $w.detail -text $detail -justify left -wraplength 420
        grid $w.detail -row 1 -column 1 -padx 8 -pady 4 -sticky w
    }
    frame $w.buttons
    grid $w.buttons -row 2 -column 0 -columnspan 2 -padx 8 -pady 12 -sticky e
    set index 0
    foreach title $args {
        button $w.buttons.b$index -text $title -command [list set ::korvo::answer $index]
        pack $w.buttons.b$index -side left -padx 4
        incr index
    }
    bind $w <Return> [list $w.buttons.b0 invoke]
    ::tk::PlaceWindow $w
    set ::korvo::answer ""
    focus $w.buttons.b0
    catch {grab $w}
    vwait ::korvo::answer
    catch {grab release $w}
    destroy $w
    return $::korvo::answer
}
proc ::korvo::prompt_open {message text extra} {
    set w .korvo_prompt
    catch {destroy $w}
    toplevel $w
    wm withdraw $w
    wm title $w ""
    wm resizable $w 0 0
    wm attributes $w -topmost 1
    wm protocol $w WM_DELETE_WINDOW {set ::korvo::answer cancel}
    label $w.message -text $message -justify left -wraplength 320
    set ::korvo::prompt_text $text
    entry $w.entry -textvariable ::korvo::prompt_text -width 32
    frame $w.buttons
    button $w.buttons.ok -text OK -command {set ::korvo::answer ok}
    button $w.buttons.cancel -text Cancel -command {set ::korvo::answer cancel}
    pack $w.message -padx 12 -pady {12 4} -anchor w
    pack $w.entry -padx 12 -pady 4 -fill x
    pack $w.buttons -padx 8 -pady 12 -anchor e
    pack $w.buttons.ok $w.buttons.cancel -side left -padx 4
    if {$extra ne ""} {
        button $w.buttons.extra -text $extra -command {set ::korvo::answer extra}
        pack $w.buttons.extra -side left -padx 4
    }
    bind $w.entry <Return> {set ::korvo::answer ok}
    bind $w.entry <Escape> {set ::korvo::answer cancel}
    ::tk::PlaceWindow $w
    $w.entry selection range 0 end
    $w.entry icursor end
    focus $w.entry
    catch {grab $w}
}
proc ::korvo::prompt_wait {} {
    set ::korvo::answer ""
    vwait ::korvo::answer
    return $::korvo::answer
}
proc ::korvo::prompt_close {} {
    catch {grab release .korvo_prompt}
    catch {destroy .korvo_prompt}
    return $::korvo::prompt_text
}
)tcl";

// Defines the dialog procedures once per interpreter.
bool EnsureProcedures() {
    std::string found;
    // The namespace itself marks that the procedures exist. The interpreter is asked each time and
    // no flag is kept here, so an interpreter made later gets its own definitions.
    if (TkEvaluate({"namespace", "exists", "::korvo"}, &found) && found == "1") return true;
    return TkEvaluate({"eval", kDialogProcedures}, nullptr);
}

// tk_messageBox's -type for the buttons of a message-box type, or null when the caller's own titles
// need the Toplevel dialog.
const char* StandardButtonSet(uint32_t type, const AlertLayout& layout) {
    // The low four bits of the type choose the button set and the higher bits are ignored here:
    // 0x14 & 15 is 4, which gives "yesno".
    switch (type & 15) {
        case 1:
            // Tk writes its own titles on the buttons of "okcancel", so that set serves only when
            // the caller's titles are exactly these two in this order. Other titles, or another
            // number of them, answer null and send RunTkAlert to ::korvo::choice.
            return layout.buttons.size() == 2 && layout.buttons[0] == u"OK" && layout.buttons[1] == u"Cancel"
                       ? "okcancel"
                       : nullptr;
        case 3:
            return "yesnocancel";
        case 4:
            return "yesno";
        default:
            return "ok";
    }
}

// The index in layout order of tk_messageBox's symbolic answer.
int32_t IndexOfStandardAnswer(const std::string& answer, const char* buttonSet) {
    // buttonSet must not be null, since a std::string cannot be made from null; RunTkAlert calls
    // this only after it has tested for that.
    const std::string set = buttonSet;
    if (answer == "ok" || answer == "yes") return 0;
    if (answer == "no") return 1;
    // The place of "cancel" depends on the set: it is third after yes and no, so 2, but second
    // after ok, so 1.
    if (answer == "cancel") return set == "yesnocancel" ? 2 : 1;
    return -1;
}

}  // namespace

int32_t RunTkAlert(const AlertLayout& layout, uint32_t type) {
    // Tested before the termination request, so a missing Tk root is reported as kNoTkDialog (-2)
    // even while the program is ending, and stays distinct from a dismissed box (-1).
    if (TkInterpreter == nullptr) return kNoTkDialog;
    // The program is ending on SIGTERM: nobody is asked any more.
    if (TerminationRequested()) return -1;
    // Made before the first Tcl call and destroyed on return, so it spans the whole nested event
    // loop on each way out below.
    const HeldRunLoopTimers held;
    std::string answer;
    const char* buttonSet = StandardButtonSet(type, layout);
    if (buttonSet != nullptr) {
        std::vector<std::string> words = {"tk_messageBox",
                                          "-type",
                                          buttonSet,
                                          "-icon",
                                          layout.isCritical ? "error" : "info",
                                          "-title",
                                          WideToUtf8(layout.caption.c_str()),
                                          "-message",
                                          WideToUtf8(layout.message.c_str())};
        // The option is left out altogether when there is no detail, as tk_messageBox takes its
        // options in pairs of name and value.
        if (!layout.detail.empty()) {
            words.push_back("-detail");
            words.push_back(WideToUtf8(layout.detail.c_str()));
        }
        // A command that fails gives the same -1 as a dismissed box, so the caller never takes a
        // failure for a pressed button.
        if (!TkEvaluate(words, &answer)) return -1;
        return IndexOfStandardAnswer(answer, buttonSet);
    }
    if (!EnsureProcedures()) return -1;
    // The order follows the parameters of ::korvo::choice: title, message, detail, critical. The
    // detail is passed even when empty, because leaving it out would shift the words after it; the
    // procedure itself makes no label for an empty one.
    std::vector<std::string> words = {"::korvo::choice", WideToUtf8(layout.caption.c_str()),
                                      WideToUtf8(layout.message.c_str()), WideToUtf8(layout.detail.c_str()),
                                      layout.isCritical ? "1" : "0"};
    // These words land in the procedure's args, which it numbers from 0 in the order given, so the
    // number it answers is already the index in layout.buttons.
    for (const std::u16string& title : layout.buttons) words.push_back(WideToUtf8(title.c_str()));
    if (!TkEvaluate(words, &answer)) return -1;
    char* end = nullptr;
    const long index = std::strtol(answer.c_str(), &end, 10);
    // The whole answer must be a number: "2" gives 2, and closing the window gives the procedure's
    // own -1, while an empty text or one with anything after the digits also becomes -1.
    return end != answer.c_str() && *end == '\0' ? static_cast<int32_t>(index) : -1;
}

// One window lives through the whole call: prompt_open makes it, prompt_wait runs once for each
// answer, and prompt_close destroys it and hands back the entry's text. text must not be null,
// since it is read for the first contents of the entry.
TkPromptAnswer RunTkPrompt(const std::u16string& message, std::u16string* text, const std::u16string& extraTitle,
                           const std::function<void()>& extraAction) {
    if (TkInterpreter == nullptr) return TkPromptAnswer::NoTk;
    if (TerminationRequested()) return TkPromptAnswer::Cancel;
    const HeldRunLoopTimers held;
    if (!EnsureProcedures()) return TkPromptAnswer::Cancel;
    // Both are needed: a button without a title is never made, and calling an empty std::function
    // would throw.
    const bool hasExtra = !extraTitle.empty() && extraAction;
    // An empty last word tells prompt_open to make no third button, so "extra" can only be
    // answered when extraAction may be called.
    if (!TkEvaluate({"::korvo::prompt_open", WideToUtf8(message.c_str()), WideToUtf8(text->c_str()),
                   hasExtra ? WideToUtf8(extraTitle.c_str()) : std::string()},
                  nullptr)) {
        return TkPromptAnswer::Cancel;
    }
    // Each pass takes one answer. prompt_wait clears the answer variable before it waits, so a
    // press handled in an earlier pass is not seen again.
    for (;;) {
        std::string answer;
        // A failed wait counts as Cancel. The loop then ends through prompt_close instead of going
        // round again with a window that may be gone.
        if (!TkEvaluate({"::korvo::prompt_wait"}, &answer)) answer = "cancel";
        if (answer == "extra") {
            // Runs between two waits with the window still open; what the user has typed stays in
            // the Tcl variable behind the entry, and the next pass waits again.
            extraAction();
            continue;
        }
        std::string entered;
        // Closes the window on Ok and Cancel alike, and so comes before the answer is tested. The
        // text can still be returned after the window is destroyed because it lives in a namespace
        // variable, not in the entry.
        TkEvaluate({"::korvo::prompt_close"}, &entered);
        if (answer != "ok") return TkPromptAnswer::Cancel;
        *text = Utf8ToWide(entered);
        return TkPromptAnswer::Ok;
    }
}
