// The message sheet (see message_sheet.h). The Tk presenter builds the Toplevel .korvo_message with its
// words as separate Tcl objects (scripting/host/tk_dialogs.h); its OK button calls back through the Tcl
// command ::korvo::message::ok. Main thread only.
#include "app/dialogs/message_sheet.h"

#include <tcl.h>

#include "app/dialogs/main_window_sheet.h"
#include "platform/folders.h"
#include "platform/system_string.h"
#include "scripting/host/tk_dialogs.h"
#include "scripting/host/tk_interpreter.h"

// Shows one message at a time in a small window and hands the check box's answer to a byte the
// opener points to. ShowMessageSheet ends the sheet attached before it, fills a new controller,
// and presents it through the installed presenter or Tk. In the Tk window the button, Return and
// the close box all reach TkOkCommand, which brings the Tcl variable into the controller before
// MessageSheetOk stores the answer and ends the sheet. The text is copied at loading, but the flag
// pointer is read only at OK, so its target must live until then.
std::u16string MessageSheetText;
uint8_t* MessageSheetShowNextTime = nullptr;
std::unique_ptr<MessageDialogWindowController> MessageDialog;

namespace {

// True from just before presenting until EndSheet, whose test of it makes a second ending do
// nothing.
bool sheetOpen = false;
MessageSheetPresenter presenter = {};

constexpr const char* kWindow = ".korvo_message";
constexpr const char* kImage = "::korvo::message::image";
constexpr const char* kShowVariable = "::korvo::message::show";
// The interpreter that has the OK command; another interpreter gets the command made again.
Tcl_Interp* commandsMadeIn = nullptr;

int TkOkCommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
    if (MessageDialog == nullptr) return TCL_OK;
    std::string show;
    TkEvaluate({"set", kShowVariable}, &show);
    // A ticked checkbutton holds 1 by Tk's default; any other text counts as unticked.
    MessageDialog->showNextTime = show == "1";
    MessageSheetOk(MessageDialog.get());
    return TCL_OK;
}

void TkDismiss() {
    TkEvaluate({"grab", "release", kWindow}, nullptr);
    TkEvaluate({"destroy", kWindow}, nullptr);
    // Deleted by name, since destroying the label does not delete a Tk photo image.
    TkEvaluate({"image", "delete", kImage}, nullptr);
}

void TkPresent(MessageDialogWindowController* controller) {
    Tcl_Interp* interp = TkInterpreter;
    if (interp == nullptr) return;
    if (commandsMadeIn != interp) {
        // The namespace must exist before the check box variable inside it can be set.
        TkEvaluate({"namespace", "eval", "::korvo::message", ""}, nullptr);
        Tcl_CreateObjCommand(interp, "::korvo::message::ok", TkOkCommand, nullptr, nullptr);
        commandsMadeIn = interp;
    }
    const std::string w = kWindow;
    TkEvaluate({"destroy", w}, nullptr);
    TkEvaluate({"toplevel", w}, nullptr);
    TkEvaluate({"wm", "title", w, ""}, nullptr);
    TkEvaluate({"wm", "resizable", w, "0", "0"}, nullptr);
    TkEvaluate({"wm", "attributes", w, "-topmost", "1"}, nullptr);
    TkEvaluate({"wm", "protocol", w, "WM_DELETE_WINDOW", "::korvo::message::ok"}, nullptr);
    char16_t imagePath[1024] = {};
    GetResourcePath(imagePath, Utf8ToWide(controller->appIcon).c_str());
    if (TkEvaluate({"image", "create", "photo", kImage, "-file", WideToUtf8(imagePath)}, nullptr)) {
        TkEvaluate({"label", w + ".icon", "-image", kImage}, nullptr);
        TkEvaluate({"grid", w + ".icon", "-row", "0", "-column", "0", "-rowspan", "2", "-padx", "12", "-pady", "12"},
                   nullptr);
    }
    TkEvaluate({"label", w + ".message", "-text", WideToUtf8(controller->message.c_str()), "-wraplength", "320",
                "-justify", "left"},
               nullptr);
    TkEvaluate({"grid", w + ".message", "-row", "0", "-column", "1", "-columnspan", "2", "-sticky", "w", "-padx", "12",
                "-pady", "12"},
               nullptr);
    // Set before the check box is made, so that it appears in the controller's state.
    TkEvaluate({"set", kShowVariable, controller->showNextTime ? "1" : "0"}, nullptr);
    TkEvaluate({"checkbutton", w + ".show", "-text", "Show this message next time", "-variable", kShowVariable},
               nullptr);
    TkEvaluate({"grid", w + ".show", "-row", "1", "-column", "1", "-sticky", "w", "-padx", "12"}, nullptr);
    TkEvaluate({"button", w + ".ok", "-text", "OK", "-default", "active", "-command", "::korvo::message::ok"},
               nullptr);
    TkEvaluate({"grid", w + ".ok", "-row", "1", "-column", "2", "-padx", "12", "-pady", "12"}, nullptr);
    TkEvaluate({"bind", w, "<Return>", "::korvo::message::ok"}, nullptr);
    PlaceOverMainWindow(w);
    // A grab fails while the window is not yet viewable; catch lets the sheet go on without one.
    TkEvaluate({"catch", "grab " + w}, nullptr);
}

// Reached from OK or, through EndAttachedSheet, from another sheet that begins. The second way
// stores no answer, so the opener's flag keeps its value.
void EndSheet() {
    if (!sheetOpen) return;
    sheetOpen = false;
    DetachSheet(EndSheet);
    if (presenter.dismiss != nullptr) {
        presenter.dismiss();
    } else if (presenter.present == nullptr) {
        TkDismiss();
    }
}

}  // namespace

MessageSheetPresenter SetMessageSheetPresenter(MessageSheetPresenter replacement) {
    const MessageSheetPresenter previous = presenter;
    presenter = replacement;
    return previous;
}

bool MessageSheetOpen() { return sheetOpen; }

void ShowMessageSheet() {
    EndAttachedSheet();
    MessageDialog = std::make_unique<MessageDialogWindowController>();
    MessageSheetWindowDidLoad(MessageDialog.get());
    // Open and attached before presenting, so a presenter that answers OK at once can already end
    // the sheet.
    sheetOpen = true;
    AttachSheet(EndSheet);
    if (presenter.present != nullptr) {
        presenter.present(MessageDialog.get());
    } else if (presenter.dismiss == nullptr) {
        TkPresent(MessageDialog.get());
    }
}

void MessageSheetWindowDidLoad(MessageDialogWindowController* controller) {
    // Starts ticked whatever the opener's flag holds; the flag is written at OK and not read here.
    controller->showNextTime = true;
    controller->appIcon = "Logo.png";
    controller->message = MessageSheetText;
}

void MessageSheetOk(MessageDialogWindowController* controller) {
    if (MessageSheetShowNextTime != nullptr) *MessageSheetShowNextTime = controller->showNextTime ? 1 : 0;
    EndSheet();
}
