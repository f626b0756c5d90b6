// The message sheet over the main window: the application's image, a text and a "show next time" check
// box whose answer goes to a flag the opener names. Its controller record and its OK action; the
// controls are shown by a presenter: a Tk Toplevel (the default) or a test's stand-in. It is one of the
// sheets of the main window (main_window_sheet.h): showing it ends the one attached. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The text the next message sheet shows.
extern std::u16string MessageSheetText;
// Where OK stores whether "show next time" stays ticked (1) or not (0); null: nowhere.
extern uint8_t* MessageSheetShowNextTime;

// The controls of one showing of the message sheet.
struct MessageDialogWindowController {
    std::string appIcon;          // the resource file of the image shown
    std::u16string message;       // the text shown
    bool showNextTime = false;    // the check box
};

// The controller of the sheet shown now (or last shown); null before the first showing.
extern std::unique_ptr<MessageDialogWindowController> MessageDialog;

// How the sheet reaches the screen: present shows a new controller's controls and hands OK to
// MessageSheetOk; dismiss takes the sheet away. Null members do nothing.
struct MessageSheetPresenter {
    void (*present)(MessageDialogWindowController* controller);
    void (*dismiss)();
};

// Installs the presenter (both null: the Tk Toplevel) and returns the one it replaces. Start-up or a test.
MessageSheetPresenter SetMessageSheetPresenter(MessageSheetPresenter presenter);

// Ends the sheet attached to the main window (response 0), makes a new controller in MessageDialog,
// loads it (MessageSheetWindowDidLoad) and presents it. Returns at once.
void ShowMessageSheet();
// Ticks "show next time" and shows the application's image ("Logo.png") and MessageSheetText.
void MessageSheetWindowDidLoad(MessageDialogWindowController* controller);
// OK: stores the check box into the flag MessageSheetShowNextTime points to (when it points anywhere)
// and closes the sheet.
void MessageSheetOk(MessageDialogWindowController* controller);

// True while the message sheet is up.
bool MessageSheetOpen();
