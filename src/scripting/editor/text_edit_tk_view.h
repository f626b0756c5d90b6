// The Tk text widget that draws a text-editing layer view: after each batch of messages the widget is
// brought in step with the view's document (one delete and one insert for the changed bytes), its
// styles and indicators (tags per line, only on lines whose look changed), the brace highlight, the
// annotations (a label in the annotation's style after the end of its line), the
// selection, the caret, the first visible line, the indentation guides and the completion list (a
// listbox in an undecorated Toplevel under the caret). The widget never edits its own text: the
// editor's key and mouse handlers feed the layer, and the owner's bindings on
// kTextEditCompletionBindTag take clicks in the completion list. Tk calls go to the Tk root's
// interpreter. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextEditView;

// The bind tag of the completion list's listbox (it has no other class bindings); %W nearest %y gives
// the row under the pointer.
constexpr const char* kTextEditCompletionBindTag = "KorvoCompletionList";

// What the widget shows, kept to tell what changed.
struct TextEditTkView {
    std::string path;                      // the Tk text widget
    TextEditView* view;                    // the layer view it draws (not owned)
    std::string shownText;                 // the bytes the widget holds
    std::vector<uint64_t> shownLines;      // per line, the signature of its look (0: unknown)
    std::vector<std::string> shownStyles;  // per style tag, its configured look
    std::vector<std::string> shownIndicators;
    std::string measuredFont;              // the base font the view's cell metrics were measured for
    std::string shownBase;                 // the widget's own font, colours and tab stops, as one key
    int32_t shownFirstLine = 0;
    int32_t shownXOffset = 0;              // pixels
    std::string shownAnnotations;          // the annotations shown, as one key; empty when none
    int32_t shownAnnotationCount = 0;      // labels made for them, named <path>.annotation<n>
    std::vector<std::string> shownCompletions;  // the items the completion list shows; empty while hidden
    int32_t shownCompletionSelected = -1;
    int32_t textEdge = 0;                  // pixels from the window's left edge to the text's first column
    std::string shownGuideKey;             // the tab stops, scroll offset and colour the guide tags show
    int32_t shownGuideTags = 0;            // guide tags made: ig1..ig<n>, tag igN draws levels 1..N
};

// Prepares the existing text widget at path for view: its tags, font and colours from the view's
// styles, and the cell metrics the layer's geometry uses. Null without a Tk root.
TextEditTkView* CreateTextEditTkView(TextEditView* view, const std::string& path);
void DestroyTextEditTkView(TextEditTkView* widget);

// Brings the widget in step with its view.
void SyncTextEditTkView(TextEditTkView* widget);

// The layer position of a Tk text index ("line.char", or any index the widget understands, such as
// "@x,y"), or -1 when the widget does not answer.
int32_t TextEditTkPositionOfIndex(TextEditTkView* widget, const std::string& index);

// The Tk index ("line.char") of a layer position in text.
std::string TextEditTkIndexOf(const std::string& text, int32_t position);

// Takes the widget's first visible line and horizontal offset into the view after Tk scrolled it.
void NoteTextEditTkScrolled(TextEditTkView* widget);
