// The script editor's text-editing layer: counted documents of UTF-8 bytes (positions are byte
// positions) with their lines, per-byte styles, indicator values, per-line annotations, save point,
// grouped undo and redo and read-only state, and the view that shows one of them with its selection,
// target search, style and indicator looks, brace highlight, completion list and notifications. The
// editor talks to it only through TextEditMessage with the message numbers of text_edit_messages.h; the
// Tk widget that draws a view (text_edit_tk_view.h) feeds typing and pointer input through the input
// calls at the end. Headless: geometry comes from the view's cell metrics. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scripting/editor/text_edit_messages.h"

struct TextEditView;

// One notification of a view, as its procedure receives it. Fields a code does not use are 0 (text null).
struct TextEditNotification {
    int32_t code;              // an SCN_ number
    int32_t position;          // SCN_MODIFIED: where the change starts; SCN_AUTOCCOMPLETED: the item's start
    int32_t character;         // SCN_CHARADDED, SCN_AUTOCCOMPLETED: the typed character (byte value)
    int32_t modificationType;  // SCN_MODIFIED: SC_MOD_INSERTTEXT or SC_MOD_DELETETEXT with SC_PERFORMED_ bits
    const char* text;          // SCN_MODIFIED: the bytes inserted or deleted; completions: the item
    int32_t length;            // bytes of text
    int32_t linesAdded;        // SCN_MODIFIED: lines added (negative when removed)
    int32_t listType;          // completion notifications: 0 for the completion list
    int32_t listCompletionMethod;  // SCN_AUTOCCOMPLETED: 1 chosen with the keyboard or a double click
};

// Receives every notification of a view; may send further messages to it.
using TextEditNotify = void (*)(TextEditView* view, const TextEditNotification& notification);

// A lexer attached to a document with SCI_SETILEXER; made by CreateTextEditLexer and owned by the
// document from then on.
struct TextEditLexer {
    std::string name;              // "python"
    std::string keywordSets[9];    // SCI_SETKEYWORDS(set, words separated by spaces)
};

// Makes the lexer of that name, or null for a name the layer has no lexer for ("python" only).
TextEditLexer* CreateTextEditLexer(const char* name);

// One undoable change: inserted or deleted bytes at a position.
struct TextEditUndoStep {
    bool isInsertion;      // false: a deletion
    int32_t position;      // byte position
    std::string text;      // the bytes inserted or deleted
    bool startsAction;     // undo stops after taking back this step
    bool typed;            // typed at the keyboard: a following typed step at its end joins its action
};

// An annotation shown under one line.
struct TextEditAnnotation {
    std::string text;  // UTF-8, may hold line feeds
    int32_t style;     // style number before the view's annotation style offset is added
};

// One document: text, styles, indicators, annotations, undo. Counted: freed when the last reference
// (a view showing it, or SCI_ADDREFDOCUMENT) is released.
struct TextEditDocument {
    std::string bytes;                       // the text, UTF-8
    std::vector<int32_t> lineStarts{0};      // first position of each line; lines end after '\n'
    std::vector<uint8_t> styles;             // one style per byte; valid while stylesCurrent
    bool stylesCurrent = false;
    std::vector<int32_t> indicators[INDIC_MAX + 1];  // per-byte value of each indicator; empty when never filled
    std::map<int32_t, TextEditAnnotation> annotations;  // by line
    std::vector<TextEditUndoStep> undoSteps;
    size_t undoPosition = 0;                 // steps done; steps from here on are redo steps
    int64_t savePoint = 0;                   // undoPosition at the save point; -1 when it cannot be reached
    bool collectUndo = true;
    int32_t undoActionDepth = 0;             // BEGINUNDOACTION nesting
    bool actionStarted = false;              // a step was recorded inside the open undo action
    bool readOnly = false;
    int32_t tabWidth = 8;
    bool useTabs = true;
    int32_t modEventMask = 0x7fffffff;       // SCN_MODIFIED types delivered
    int32_t referenceCount = 0;
    TextEditLexer* lexer = nullptr;          // owned; null: every byte has style 0
};

// The look of one style.
struct TextEditStyle {
    uint32_t fore = 0;          // 0xBBGGRR
    uint32_t back = 0xffffff;   // 0xBBGGRR
    bool bold = false;
    bool italic = false;
    bool eolFilled = false;
    int32_t size = 10;          // points
    std::string font = "DejaVu Sans Mono";
};

// The look of one indicator.
struct TextEditIndicatorLook {
    int32_t style = 0;          // INDIC_ROUNDBOX for the editor's marks
    uint32_t fore = 0;          // 0xBBGGRR
    int32_t alpha = 30;         // fill, 0..255
    int32_t outlineAlpha = 50;  // 0..255
};

// A text range for SCI_GETTEXTRANGE: the bytes of [cpMin, cpMax) and a NUL are written to text.
struct TextEditRange {
    intptr_t cpMin;
    intptr_t cpMax;
    char* text;
};

// Styles of a view: 256 ordinary ones, then the extended styles SCI_ALLOCATEEXTENDEDSTYLES hands out.
constexpr int32_t kTextEditStyleCount = 512;

// Geometry of a drawn view, answered by the widget that draws it: the position under a view point
// (-1 when the point is not over a character), and the view point (left, top) of a position.
using TextEditPositionAtPoint = int32_t (*)(void* widget, int32_t x, int32_t y);
using TextEditPointOfPosition = bool (*)(void* widget, int32_t position, int32_t* x, int32_t* y);

// One view: the shown document and everything drawn around its text.
struct TextEditView {
    TextEditDocument* document = nullptr;   // holds one reference
    int32_t caret = 0;
    int32_t anchor = 0;
    int32_t targetStart = 0;
    int32_t targetEnd = 0;
    int32_t searchFlags = 0;
    int32_t searchAnchor = 0;
    TextEditStyle styles[kTextEditStyleCount];
    TextEditIndicatorLook indicatorLooks[INDIC_MAX + 1];
    int32_t indicatorCurrent = 0;
    int32_t indicatorValue = 1;
    int32_t braceFirst = -1;      // highlighted brace (style 34) or bad brace (style 35); -1 none
    int32_t braceSecond = -1;     // its match, -1 for a bad brace
    int32_t viewWhitespace = 0;
    int32_t tabDrawMode = 0;
    int32_t whitespaceSize = 1;
    int32_t indentationGuides = 0;
    int32_t annotationVisible = 0;
    int32_t annotationStyleOffset = 0;
    int32_t allocatedExtendedStyles = 0;
    int32_t marginCount = 5;
    int32_t marginWidths[5] = {0, 16, 0, 0, 0};
    int32_t marginLeft = 1;
    int32_t firstVisibleLine = 0;
    int32_t xOffset = 0;          // pixels
    uint32_t caretFore = 0;
    uint32_t caretLineBack = 0xffff;
    uint32_t selectionBack = 0xc0c0c0;
    int32_t autocSeparator = ' ';
    int32_t autocMaxHeight = 5;
    bool usePopup = true;
    bool autocActive = false;
    std::vector<std::string> autocItems;
    int32_t autocSelected = 0;
    int32_t autocStart = 0;       // where the word being completed starts
    bool autocDropRestOfWord = false;  // a chosen item also replaces the word characters after the caret
    int32_t charWidth = 8;        // cell metrics in pixels, set by the widget from its font
    int32_t lineHeight = 16;
    int32_t textLeft = 0;         // pixels between the view's edge and the text's first column
    bool updatePending = false;   // SCN_UPDATEUI is owed
    bool scrollCaretPending = false;  // the widget should bring the caret into sight
    TextEditNotify notify = nullptr;
    void* owner = nullptr;        // the window that shows the view
    // The drawing widget's geometry; null: the cell metrics above (no widget, as in tests).
    TextEditPositionAtPoint positionAtPoint = nullptr;
    TextEditPointOfPosition pointOfPosition = nullptr;
    void* geometryWidget = nullptr;
};

// The layer's clipboard (SCI_COPY and SCI_CUT write it, SCI_PASTE reads it), shared by every view.
const std::string& TextEditClipboardText();
void SetTextEditClipboardText(const std::string& text);

// A new view showing a new empty document.
TextEditView* CreateTextEditView();
// Releases the view's document and frees the view.
void DestroyTextEditView(TextEditView* view);

// Carries out one message (text_edit_messages.h) on the view and its document; returns the message's
// answer (0 for messages that answer nothing and for numbers the layer does not know). Changes to a
// read-only document are refused with SCN_MODIFYATTEMPTRO.
intptr_t TextEditMessage(TextEditView* view, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);

// The document's styles, lexed again first when the text changed since.
const std::vector<uint8_t>& TextEditDocumentStyles(TextEditDocument* document);

// Input calls of the widget. TypeText inserts typed bytes over the selection and sends
// SCN_CHARADDED for each character; typed characters join one undo action until the caret moves.
void TextEditTypeText(TextEditView* view, const std::string& bytes);
// Deletes the selection, else the character before (backward) or after the caret.
void TextEditDeleteCharacter(TextEditView* view, bool backward);
// Moves the caret (extend: the anchor stays, so the selection grows).
void TextEditMoveCaret(TextEditView* view, int32_t position, bool extend);
// The position of the character boundary before or after position (UTF-8 aware).
int32_t TextEditPositionBefore(const TextEditView* view, int32_t position);
int32_t TextEditPositionAfter(const TextEditView* view, int32_t position);
// The position in line at column (counted in characters, tabs expanded), clamped to the line's end.
int32_t TextEditPositionAtColumn(const TextEditView* view, int32_t line, int32_t column);
// The visual column of a position (characters, tabs expanded).
int32_t TextEditColumnOf(const TextEditView* view, int32_t position);
// Sends SCN_UPDATEUI when one is owed; the widget calls it once its input is handled.
void TextEditDeliverUpdate(TextEditView* view);
// Completion list input: moves the highlighted item by delta (SCN_AUTOCSELECTIONCHANGE), or takes
// it (SCN_AUTOCSELECTION, the item replaces the typed word, SCN_AUTOCCOMPLETED).
void TextEditMoveCompletion(TextEditView* view, int32_t delta);
void TextEditChooseCompletion(TextEditView* view);
