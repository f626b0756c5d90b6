// The Tk text widget of a text-editing layer view (see text_edit_tk_view.h). Positions become Tk
// indices by counting lines and characters (UTF-8 lead bytes) in the shown bytes. Colours arrive as
// 0xBBGGRR; indicators are drawn as their colour blended over black with their fill alpha.
// Visible whitespace shows indentation only: tabs and spaces on two dim grounds (Tk strikes no tab).
// Indentation guides are dotted lines in the indentation at each tab stop after the first column, in
// the indent-guide style's colour; Tk draws them as the background stipple of a tag over the line's
// leading blanks (see the guide bitmaps below). Lines with visible whitespace show its grounds instead.
// The completion list's rows carry kTextEditCompletionBindTag for the window that takes their clicks.
// Relies on scripting/host/tk_interpreter.h for Tcl calls. Main thread only.
#include "scripting/editor/text_edit_tk_view.h"

#include <tk.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

#include "scripting/editor/text_edit_layer.h"
#include "scripting/host/tk_interpreter.h"

namespace {

// Styles given tags: the lexer's 0..39 (32 and the brace styles among them).
constexpr int32_t kTaggedStyles = 40;
// Indicators drawn.
constexpr int32_t kDrawnIndicators[] = {8, 9, 10, 11, 12, 13, 14};
// The indicator style of dotted underlines.
constexpr int32_t kIndicatorDots = 10;

// Restyles lines: for each pair of words (line number, runs) the tags of the line are removed and
// the runs (tag, first character, end character, ...) added. Raising puts indicators over styles and
// the braces and selection over both.
constexpr const char* kWidgetProcedures = R"tcl(
namespace eval ::korvo::textedit {}
proc ::korvo::textedit::restyle {t args} {
    set tags [$t tag names]
    foreach {line runs} $args {
        foreach tag $tags {
            if {$tag ne "sel"} { $t tag remove $tag $line.0 "$line.0 lineend +1c" }
        }
        foreach {tag first last} $runs { $t tag add $tag $line.$first $line.$last }
    }
}
)tcl";

std::string Colour(uint32_t bgr) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
    return text;
}

// colour over black with alpha (0..255).
uint32_t OverBlack(uint32_t bgr, int32_t alpha) {
    const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
    const uint32_t r = (bgr & 0xff) * a / 255;
    const uint32_t g = ((bgr >> 8) & 0xff) * a / 255;
    const uint32_t b = ((bgr >> 16) & 0xff) * a / 255;
    return r | (g << 8) | (b << 16);
}

// Reads "x y width height" from a Tk bbox answer; false when it is empty.
bool ParseBox(const std::string& box, int32_t values[4]) {
    std::string numbers = box;
    for (char& character : numbers) character = std::isdigit(static_cast<unsigned char>(character)) || character == '-' ? character : ' ';
    return std::sscanf(numbers.c_str(), "%d %d %d %d", &values[0], &values[1], &values[2], &values[3]) == 4;
}

// The family Tk draws for a style's font name.
std::string FontFamily(const std::string& name) {
    if (name == "Menlo" || name.empty()) return "DejaVu Sans Mono";
    return name;
}

std::string FontSpec(const TextEditStyle& style) {
    std::string spec = "{" + FontFamily(style.font) + "} " + std::to_string(style.size);
    if (style.bold) spec += " bold";
    if (style.italic) spec += " italic";
    return spec;
}

bool IsLeadByte(char byte) { return (static_cast<unsigned char>(byte) & 0xc0) != 0x80; }

uint64_t Mix(uint64_t hash, uint64_t value) {
    hash ^= value;
    return hash * 1099511628211ull;
}

// Indentation guides. Tk fills a tag's background through its stipple bitmap from the window's left
// edge and the display line's top, so a guide tag's bitmap holds the dotted lines at their x in the
// window: one bitmap per guide count, tab-stop width and left edge of the text (which moves with
// horizontal scrolling). Bitmaps are defined once and kept for the process (Tk keeps their bits).
constexpr int32_t kGuideBitmapWidth = 4096;  // wider than any text view, so the pattern never repeats
constexpr const char* kSolidBitmap = "korvo_solid";
// Lines blank lines look past for the indentation of their code, as the editor component does.
constexpr int32_t kGuideLookLines = 20;

// The bits of every bitmap defined, by name.
std::map<std::string, std::unique_ptr<unsigned char[]>>& DefinedBitmaps() {
    static std::map<std::string, std::unique_ptr<unsigned char[]>> bitmaps;
    return bitmaps;
}

// Defines a two-row bitmap of width whose first row has the bits at xs set (the second row is empty,
// which makes the lines dotted), or a solid one when solid; false without Tk.
bool DefineBitmap(const std::string& name, int32_t width, const std::vector<int32_t>& xs, bool solid) {
    if (DefinedBitmaps().count(name) != 0) return true;
    if (TkInterpreter == nullptr) return false;
    const int32_t rowBytes = (width + 7) / 8;
    const int32_t height = solid ? 8 : 2;
    std::unique_ptr<unsigned char[]> bits(new unsigned char[static_cast<size_t>(rowBytes * height)]());
    if (solid) {
        std::fill(bits.get(), bits.get() + rowBytes * height, static_cast<unsigned char>(0xff));
    } else {
        for (const int32_t x : xs) {
            if (x >= 0 && x < width) bits[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(1u << (x % 8));
        }
    }
    if (Tk_DefineBitmap(TkInterpreter, name.c_str(), bits.get(), width, height) != TCL_OK) return false;
    DefinedBitmaps()[name] = std::move(bits);
    return true;
}

// Per line: how many guides it shows (levels 1..count) and whether they run on past its end.
struct LineGuides {
    int32_t count = 0;
    bool overEnd = false;
};

// The guides of every line of text for the view's guide mode: 1 (real) only in a line's own
// indentation; 2 (look forward) a blank line also takes the indentation of the next line with text;
// 3 (look both) that of the previous one too. A guide stands at every tab stop before the indentation.
std::vector<LineGuides> IndentationGuides(const TextEditView* view, const std::string& text) {
    const int32_t tab = std::max(1, view->document->tabWidth);
    std::vector<int32_t> indent;
    std::vector<bool> blank;
    for (size_t at = 0;;) {
        int32_t column = 0;
        for (; at < text.size() && (text[at] == ' ' || text[at] == '\t'); ++at) column = text[at] == '\t' ? (column / tab + 1) * tab : column + 1;
        indent.push_back(column);
        blank.push_back(at >= text.size() || text[at] == '\n');
        while (at < text.size() && text[at] != '\n') ++at;
        if (at >= text.size()) break;
        ++at;
    }
    const int32_t lines = static_cast<int32_t>(indent.size());
    std::vector<LineGuides> guides(static_cast<size_t>(lines));
    if (view->indentationGuides == 0) return guides;
    for (int32_t line = 0; line < lines; ++line) {
        int32_t space = indent[static_cast<size_t>(line)];
        LineGuides& shown = guides[static_cast<size_t>(line)];
        if (blank[static_cast<size_t>(line)] && view->indentationGuides >= 2) {
            int32_t next = line;
            while (next < std::min(line + kGuideLookLines, lines) && blank[static_cast<size_t>(next)]) ++next;
            if (next > line) {
                shown.overEnd = true;
                space = std::max(space, next < lines ? indent[static_cast<size_t>(next)] : 0);
            }
            int32_t previous = line;
            while (view->indentationGuides == 3 && previous > std::max(line - kGuideLookLines, 0) && blank[static_cast<size_t>(previous)]) --previous;
            if (previous < line) space = std::max(space, indent[static_cast<size_t>(previous)]);
        }
        shown.count = space > 0 ? (space - 1) / tab : 0;
    }
    return guides;
}

// The runs of one line (bytes [start, end) of the document, end before its line feed) as a Tcl list.
std::string LineRuns(const TextEditView* view, const std::vector<uint8_t>& styles, int32_t start, int32_t end, LineGuides guides) {
    const TextEditDocument* document = view->document;
    std::string runs;
    auto add = [&](const std::string& tag, int32_t first, int32_t last) {
        runs += tag + " " + std::to_string(first) + " " + std::to_string(last) + " ";
    };
    // Character columns of each byte boundary.
    std::vector<int32_t> column(static_cast<size_t>(end - start + 1), 0);
    int32_t count = 0;
    for (int32_t at = start; at < end; ++at) {
        column[static_cast<size_t>(at - start)] = count;
        if (IsLeadByte(document->bytes[at])) {
            column[static_cast<size_t>(at - start)] = count;
            ++count;
        }
    }
    column[static_cast<size_t>(end - start)] = count;
    auto col = [&](int32_t at) {
        // A continuation byte belongs to the character its lead byte opened.
        int32_t lead = at;
        while (lead > start && lead < end && !IsLeadByte(document->bytes[lead])) --lead;
        return column[static_cast<size_t>(lead - start)];
    };
    for (int32_t at = start; at < end;) {
        int32_t next = at;
        const uint8_t style = styles[static_cast<size_t>(at)];
        while (next < end && styles[static_cast<size_t>(next)] == style) ++next;
        if (style < kTaggedStyles) add("s" + std::to_string(style), col(at), col(next));
        at = next;
    }
    for (const int32_t indicator : kDrawnIndicators) {
        const std::vector<int32_t>& values = document->indicators[indicator];
        if (values.empty()) continue;
        for (int32_t at = start; at < end;) {
            if (values[static_cast<size_t>(at)] == 0) {
                ++at;
                continue;
            }
            int32_t next = at;
            while (next < end && values[static_cast<size_t>(next)] != 0) ++next;
            add("i" + std::to_string(indicator), col(at), col(next));
            at = next;
        }
    }
    // Visible indentation: tabs and spaces on grounds of their own; else the guides over the leading
    // blanks (and on past the line's end, where the tagged line feed fills the rest of the line).
    int32_t blanks = start;
    while (blanks < end && (document->bytes[blanks] == ' ' || document->bytes[blanks] == '\t')) ++blanks;
    if (view->viewWhitespace != 0) {
        for (int32_t at = start; at < blanks; ++at) add(document->bytes[at] == '\t' ? "wstab" : "wsspace", col(at), col(at) + 1);
    } else if (guides.count > 0) {
        const std::string tag = "ig" + std::to_string(guides.count);
        if (guides.overEnd) {
            runs += tag + " 0 " + std::to_string(col(blanks)) + "+1c ";
        } else if (blanks > start) {
            add(tag, 0, col(blanks));
        }
    }
    const int32_t braceStyle = view->braceSecond >= 0 ? 34 : 35;
    for (const int32_t brace : {view->braceFirst, view->braceSecond}) {
        if (brace >= start && brace < end) add("s" + std::to_string(braceStyle), col(brace), col(brace) + 1);
    }
    return runs;
}

uint64_t LineSignature(const TextEditView* view, const std::vector<uint8_t>& styles, int32_t start, int32_t end, LineGuides guides) {
    const TextEditDocument* document = view->document;
    uint64_t hash = 14695981039346656037ull;
    hash = Mix(hash, static_cast<uint64_t>(guides.count) * 2 + (guides.overEnd ? 1 : 0));
    for (int32_t at = start; at < end; ++at) {
        hash = Mix(hash, static_cast<unsigned char>(document->bytes[at]));
        hash = Mix(hash, styles[static_cast<size_t>(at)]);
        for (const int32_t indicator : kDrawnIndicators) {
            const std::vector<int32_t>& values = document->indicators[indicator];
            if (!values.empty() && values[static_cast<size_t>(at)] != 0) hash = Mix(hash, 1000 + indicator);
        }
        if (at == view->braceFirst || at == view->braceSecond) hash = Mix(hash, view->braceSecond >= 0 ? 34 : 35);
    }
    hash = Mix(hash, static_cast<uint64_t>(view->viewWhitespace));
    return hash == 0 ? 1 : hash;
}

void ConfigureTags(TextEditTkView* widget) {
    const TextEditView* view = widget->view;
    bool changed = false;
    widget->shownStyles.resize(kTaggedStyles);
    for (int32_t style = 0; style < kTaggedStyles; ++style) {
        const TextEditStyle& look = view->styles[style];
        const std::string key = Colour(look.fore) + Colour(look.back) + FontSpec(look);
        if (widget->shownStyles[static_cast<size_t>(style)] == key) continue;
        widget->shownStyles[static_cast<size_t>(style)] = key;
        changed = true;
        TkEvaluate({widget->path, "tag", "configure", "s" + std::to_string(style), "-foreground", Colour(look.fore),
                    "-background", Colour(look.back), "-font", FontSpec(look)},
                   nullptr);
    }
    widget->shownIndicators.resize(INDIC_MAX + 1);
    for (const int32_t indicator : kDrawnIndicators) {
        const TextEditIndicatorLook& look = view->indicatorLooks[indicator];
        const std::string key = Colour(look.fore) + std::to_string(look.alpha) + "/" + std::to_string(look.style);
        if (widget->shownIndicators[static_cast<size_t>(indicator)] == key) continue;
        widget->shownIndicators[static_cast<size_t>(indicator)] = key;
        changed = true;
        const std::string tag = "i" + std::to_string(indicator);
        if (look.style == kIndicatorDots && look.alpha == 0) {
            // Tk underlines only solidly: dots are drawn as a sparse stipple of the colour behind the text.
            TkEvaluate({widget->path, "tag", "configure", tag, "-background", Colour(look.fore), "-bgstipple", "gray12",
                        "-underline", "0"},
                       nullptr);
        } else if (look.style == INDIC_ROUNDBOX || look.alpha > 0) {
            // Solid, so a guide's stipple under the box does not thin it out.
            TkEvaluate({widget->path, "tag", "configure", tag, "-background", Colour(OverBlack(look.fore, std::max(look.alpha, 48))),
                        "-bgstipple", kSolidBitmap, "-underline", "0"},
                       nullptr);
        } else {
            TkEvaluate({widget->path, "tag", "configure", tag, "-background", "", "-bgstipple", "", "-underline", "1"}, nullptr);
        }
    }
    // Priority: styles, then indicators, then the brace styles, then the selection.
    if (changed) {
        for (const int32_t indicator : kDrawnIndicators) TkEvaluate({widget->path, "tag", "raise", "i" + std::to_string(indicator)}, nullptr);
        TkEvaluate({widget->path, "tag", "raise", "s34"}, nullptr);
        TkEvaluate({widget->path, "tag", "raise", "s35"}, nullptr);
        TkEvaluate({widget->path, "tag", "raise", "sel"}, nullptr);
    }
    const TextEditStyle& base = view->styles[STYLE_DEFAULT];
    const std::string baseKey = Colour(base.back) + FontSpec(base) + Colour(view->caretFore) + Colour(view->selectionBack) +
                                std::to_string(view->document->tabWidth * view->charWidth);
    if (baseKey == widget->shownBase) return;
    widget->shownBase = baseKey;
    TkEvaluate({widget->path, "configure", "-background", Colour(base.back), "-font", FontSpec(base), "-insertbackground",
                Colour(view->caretFore), "-selectbackground", Colour(view->selectionBack), "-inactiveselectbackground",
                Colour(view->selectionBack), "-selectforeground", "", "-tabs",
                std::to_string(view->document->tabWidth * view->charWidth)},
               nullptr);
}

// Gives the guide tags ig1..igNeeded the bitmaps of the widget's present tab stops and scroll offset
// and the indent-guide style's colour. New tags go just under the indicators, over the styles.
void ConfigureGuideTags(TextEditTkView* widget, int32_t needed) {
    const TextEditView* view = widget->view;
    const int32_t stop = std::max(1, view->document->tabWidth) * std::max(1, view->charWidth);
    const int32_t left = widget->textEdge - widget->shownXOffset;
    const std::string colour = Colour(view->styles[STYLE_INDENTGUIDE].fore);
    const std::string key = std::to_string(stop) + "/" + std::to_string(left) + colour;
    auto configure = [&](int32_t count) {
        const std::string name = "korvo_guides_" + std::to_string(count) + "_" + std::to_string(stop) + "_" + std::to_string(left);
        std::vector<int32_t> xs;
        for (int32_t level = 1; level <= count; ++level) xs.push_back(left + level * stop);
        if (!DefineBitmap(name, kGuideBitmapWidth, xs, false)) return;
        TkEvaluate({widget->path, "tag", "configure", "ig" + std::to_string(count), "-background", colour, "-bgstipple", name}, nullptr);
    };
    if (key != widget->shownGuideKey) {
        widget->shownGuideKey = key;
        for (int32_t count = 1; count <= widget->shownGuideTags; ++count) configure(count);
    }
    for (; widget->shownGuideTags < needed; ++widget->shownGuideTags) {
        configure(widget->shownGuideTags + 1);
        TkEvaluate({widget->path, "tag", "lower", "ig" + std::to_string(widget->shownGuideTags + 1), "i" + std::to_string(kDrawnIndicators[0])},
                   nullptr);
    }
}

// Shows each annotation as a label after the end of its line, in its style; the labels are made
// again when the annotations change or the text changed under them (a deletion takes them away).
void SyncAnnotations(TextEditTkView* widget, bool textChanged) {
    const TextEditView* view = widget->view;
    const TextEditDocument* document = view->document;
    std::string key;
    if (view->annotationVisible != 0) {
        for (const auto& [line, annotation] : document->annotations) {
            key += std::to_string(line) + ":" + std::to_string(annotation.style) + ":" + annotation.text + '\0';
        }
    }
    if (key == widget->shownAnnotations && !(textChanged && !key.empty())) return;
    for (int32_t index = 0; index < widget->shownAnnotationCount; ++index) {
        TkEvaluate({"destroy", widget->path + ".annotation" + std::to_string(index)}, nullptr);
    }
    widget->shownAnnotationCount = 0;
    widget->shownAnnotations = key;
    if (key.empty()) return;
    for (const auto& [line, annotation] : document->annotations) {
        const int32_t styleNumber = std::clamp(view->annotationStyleOffset + annotation.style, 0, kTextEditStyleCount - 1);
        const TextEditStyle& style = view->styles[styleNumber];
        const std::string label = widget->path + ".annotation" + std::to_string(widget->shownAnnotationCount++);
        TkEvaluate({"label", label, "-text", annotation.text, "-font", FontSpec(style), "-foreground", Colour(style.fore),
                    "-background", Colour(style.back), "-justify", "left", "-anchor", "w", "-borderwidth", "0", "-padx", "6"},
                   nullptr);
        TkEvaluate({widget->path, "window", "create", std::to_string(line + 1) + ".0 lineend", "-window", label, "-padx", "12"},
                   nullptr);
    }
}

// The completion list's window and listbox.
constexpr const char* kCompletionWindow = ".korvo_completion";
constexpr const char* kCompletionList = ".korvo_completion.list";

// Shows the view's completion list under the caret with its highlighted item, or hides it.
void SyncCompletionList(TextEditTkView* widget) {
    const TextEditView* view = widget->view;
    if (!view->autocActive) {
        if (!widget->shownCompletions.empty()) TkEvaluate({"wm", "withdraw", kCompletionWindow}, nullptr);
        widget->shownCompletions.clear();
        widget->shownCompletionSelected = -1;
        return;
    }
    std::string exists;
    TkEvaluate({"winfo", "exists", kCompletionWindow}, &exists);
    if (exists != "1") {
        TkEvaluate({"toplevel", kCompletionWindow, "-borderwidth", "1", "-background", "#808080"}, nullptr);
        TkEvaluate({"wm", "withdraw", kCompletionWindow}, nullptr);
        TkEvaluate({"wm", "overrideredirect", kCompletionWindow, "1"}, nullptr);
        TkEvaluate({"listbox", kCompletionList, "-activestyle", "none", "-exportselection", "0", "-borderwidth", "0",
                    "-highlightthickness", "0", "-background", "#202020", "-foreground", "#ffffff",
                    "-selectbackground", Colour(view->selectionBack)},
                   nullptr);
        TkEvaluate({"pack", kCompletionList, "-fill", "both", "-expand", "1"}, nullptr);
        // Clicks go to the owner's bindings only: the list's own class bindings would move its selection
        // behind the view's back.
        TkEvaluate({"bindtags", kCompletionList, std::string(kTextEditCompletionBindTag) + " " + kCompletionWindow + " all"}, nullptr);
    }
    if (widget->shownCompletions != view->autocItems) {
        TkEvaluate({kCompletionList, "delete", "0", "end"}, nullptr);
        for (const std::string& item : view->autocItems) TkEvaluate({kCompletionList, "insert", "end", item}, nullptr);
        size_t widest = 8;
        for (const std::string& item : view->autocItems) widest = std::max(widest, item.size());
        TkEvaluate({kCompletionList, "configure", "-font", FontSpec(view->styles[STYLE_DEFAULT]), "-height",
                    std::to_string(std::min<size_t>(view->autocItems.size(), static_cast<size_t>(std::max(1, view->autocMaxHeight)))),
                    "-width", std::to_string(std::min<size_t>(widest + 1, 60))},
                   nullptr);
        widget->shownCompletions = view->autocItems;
        widget->shownCompletionSelected = -1;
        // Under the caret's line, at the start of the word being completed.
        std::string box;
        std::string left;
        std::string top;
        TkEvaluate({widget->path, "bbox", TextEditTkIndexOf(widget->shownText, view->autocStart)}, &box);
        TkEvaluate({"winfo", "rootx", widget->path}, &left);
        TkEvaluate({"winfo", "rooty", widget->path}, &top);
        int32_t values[4] = {0, 0, 0, 0};
        ParseBox(box, values);
        TkEvaluate({"wm", "geometry", kCompletionWindow,
                    "+" + std::to_string(std::atoi(left.c_str()) + values[0]) + "+" +
                        std::to_string(std::atoi(top.c_str()) + values[1] + values[3])},
                   nullptr);
        TkEvaluate({"wm", "deiconify", kCompletionWindow}, nullptr);
        TkEvaluate({"raise", kCompletionWindow}, nullptr);
    }
    if (widget->shownCompletionSelected != view->autocSelected) {
        const std::string index = std::to_string(view->autocSelected);
        TkEvaluate({kCompletionList, "selection", "clear", "0", "end"}, nullptr);
        TkEvaluate({kCompletionList, "selection", "set", index}, nullptr);
        TkEvaluate({kCompletionList, "see", index}, nullptr);
        widget->shownCompletionSelected = view->autocSelected;
    }
}

int32_t LineCountOf(const std::string& text) { return static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')) + 1; }

int32_t LineOfPosition(const std::string& text, size_t position) {
    return static_cast<int32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

// The character under a widget point, from the widget's own layout; -1 off characters.
int32_t PositionAtWidgetPoint(void* context, int32_t x, int32_t y) {
    TextEditTkView* widget = static_cast<TextEditTkView*>(context);
    const std::string point = "@" + std::to_string(x) + "," + std::to_string(y);
    std::string index;
    std::string box;
    if (!TkEvaluate({widget->path, "index", point}, &index) || !TkEvaluate({widget->path, "bbox", index}, &box)) return -1;
    int32_t values[4] = {0, 0, 0, 0};
    if (!ParseBox(box, values) || x < values[0] || x >= values[0] + values[2] || y < values[1] || y >= values[1] + values[3]) return -1;
    const int32_t position = TextEditTkPositionOfIndex(widget, index);
    if (position < 0 || position >= static_cast<int32_t>(widget->shownText.size()) || widget->shownText[static_cast<size_t>(position)] == '\n') {
        return -1;
    }
    return position;
}

bool WidgetPointOfPosition(void* context, int32_t position, int32_t* x, int32_t* y) {
    TextEditTkView* widget = static_cast<TextEditTkView*>(context);
    std::string box;
    int32_t values[4] = {0, 0, 0, 0};
    if (!TkEvaluate({widget->path, "bbox", TextEditTkIndexOf(widget->shownText, position)}, &box) || !ParseBox(box, values)) return false;
    *x = values[0];
    *y = values[1];
    return true;
}

}  // namespace

std::string TextEditTkIndexOf(const std::string& text, int32_t position) {
    const size_t end = std::min<size_t>(static_cast<size_t>(std::max(0, position)), text.size());
    int32_t line = 1;
    int32_t character = 0;
    for (size_t at = 0; at < end; ++at) {
        if (text[at] == '\n') {
            ++line;
            character = 0;
        } else if (IsLeadByte(text[at])) {
            ++character;
        }
    }
    return std::to_string(line) + "." + std::to_string(character);
}

int32_t TextEditTkPositionOfIndex(TextEditTkView* widget, const std::string& index) {
    std::string answer;
    if (!TkEvaluate({widget->path, "index", index}, &answer)) return -1;
    const size_t dot = answer.find('.');
    if (dot == std::string::npos) return -1;
    const int32_t line = std::atoi(answer.substr(0, dot).c_str());
    const int32_t character = std::atoi(answer.substr(dot + 1).c_str());
    const std::string& text = widget->shownText;
    size_t at = 0;
    for (int32_t current = 1; current < line && at < text.size(); ++at) {
        if (text[at] == '\n') ++current;
    }
    for (int32_t count = 0; at < text.size() && text[at] != '\n'; ++at) {
        if (IsLeadByte(text[at])) {
            if (count == character) break;
            ++count;
        }
    }
    return static_cast<int32_t>(at);
}

TextEditTkView* CreateTextEditTkView(TextEditView* view, const std::string& path) {
    std::string exists;
    if (!TkEvaluate({"namespace", "exists", "::korvo::textedit"}, &exists)) return nullptr;
    if (exists != "1") TkEvaluate({"eval", kWidgetProcedures}, nullptr);
    TextEditTkView* widget = new TextEditTkView();
    widget->path = path;
    widget->view = view;
    view->positionAtPoint = PositionAtWidgetPoint;
    view->pointOfPosition = WidgetPointOfPosition;
    view->geometryWidget = widget;
    for (int32_t style = 0; style < kTaggedStyles; ++style) TkEvaluate({path, "tag", "configure", "s" + std::to_string(style)}, nullptr);
    TkEvaluate({path, "tag", "configure", "wstab", "-background", "#2c2c4c"}, nullptr);
    TkEvaluate({path, "tag", "configure", "wsspace", "-background", "#262626"}, nullptr);
    // The selection paints solidly over guides.
    if (DefineBitmap(kSolidBitmap, 8, {}, true)) TkEvaluate({path, "tag", "configure", "sel", "-bgstipple", kSolidBitmap}, nullptr);
    SyncTextEditTkView(widget);
    return widget;
}

void DestroyTextEditTkView(TextEditTkView* widget) {
    if (widget == nullptr) return;
    widget->view->positionAtPoint = nullptr;
    widget->view->pointOfPosition = nullptr;
    widget->view->geometryWidget = nullptr;
    delete widget;
}

void SyncTextEditTkView(TextEditTkView* widget) {
    if (widget == nullptr) return;
    TextEditView* view = widget->view;
    TextEditDocument* document = view->document;
    // Metrics of the base font, for the layer's geometry.
    const std::string baseFont = FontSpec(view->styles[STYLE_DEFAULT]);
    if (baseFont != widget->measuredFont) {
        std::string measured;
        if (TkEvaluate({"font", "measure", baseFont, "0"}, &measured)) view->charWidth = std::max(1, std::atoi(measured.c_str()));
        if (TkEvaluate({"font", "metrics", baseFont, "-linespace"}, &measured)) view->lineHeight = std::max(1, std::atoi(measured.c_str()));
        if (TkEvaluate({widget->path, "cget", "-padx"}, &measured)) view->textLeft = std::atoi(measured.c_str());
        widget->textEdge = view->textLeft;
        for (const char* option : {"-borderwidth", "-highlightthickness"}) {
            if (TkEvaluate({widget->path, "cget", option}, &measured)) widget->textEdge += std::atoi(measured.c_str());
        }
        widget->measuredFont = baseFont;
    }
    ConfigureTags(widget);

    // The text: one delete and one insert over the bytes that differ.
    const std::string& now = document->bytes;
    std::string& was = widget->shownText;
    const bool textChanged = now != was;
    if (widget->shownLines.size() != static_cast<size_t>(LineCountOf(was))) widget->shownLines.assign(static_cast<size_t>(LineCountOf(was)), 0);
    if (now != was) {
        size_t prefix = 0;
        const size_t shorter = std::min(now.size(), was.size());
        while (prefix < shorter && now[prefix] == was[prefix]) ++prefix;
        while (prefix > 0 && ((prefix < was.size() && !IsLeadByte(was[prefix])) || (prefix < now.size() && !IsLeadByte(now[prefix])))) --prefix;
        size_t suffix = 0;
        while (suffix < shorter - prefix && now[now.size() - 1 - suffix] == was[was.size() - 1 - suffix]) ++suffix;
        while (suffix > 0 && !IsLeadByte(was[was.size() - suffix])) --suffix;
        const std::string first = TextEditTkIndexOf(was, static_cast<int32_t>(prefix));
        const std::string last = TextEditTkIndexOf(was, static_cast<int32_t>(was.size() - suffix));
        TkEvaluate({widget->path, "delete", first, last}, nullptr);
        const std::string inserted = now.substr(prefix, now.size() - suffix - prefix);
        if (!inserted.empty()) TkEvaluate({widget->path, "insert", first, inserted}, nullptr);
        const int32_t firstLine = LineOfPosition(was, prefix);
        const int32_t oldLastLine = LineOfPosition(was, was.size() - suffix);
        const int32_t newLastLine = LineOfPosition(now, now.size() - suffix);
        widget->shownLines.erase(widget->shownLines.begin() + firstLine, widget->shownLines.begin() + oldLastLine + 1);
        widget->shownLines.insert(widget->shownLines.begin() + firstLine, static_cast<size_t>(newLastLine - firstLine + 1), 0);
        was = now;
    }

    // Lines whose look changed get their tags again.
    const std::vector<uint8_t>& styles = TextEditDocumentStyles(document);
    const std::vector<LineGuides> guides = IndentationGuides(view, now);
    int32_t guideCount = 0;
    for (const LineGuides& line : guides) guideCount = std::max(guideCount, line.count);
    std::vector<std::string> words{"::korvo::textedit::restyle", widget->path};
    int32_t lineStart = 0;
    for (size_t line = 0; line < widget->shownLines.size(); ++line) {
        int32_t lineEnd = lineStart;
        while (lineEnd < static_cast<int32_t>(now.size()) && now[static_cast<size_t>(lineEnd)] != '\n') ++lineEnd;
        const LineGuides lineGuides = line < guides.size() ? guides[line] : LineGuides{};
        const uint64_t signature = LineSignature(view, styles, lineStart, lineEnd, lineGuides);
        if (signature != widget->shownLines[line]) {
            widget->shownLines[line] = signature;
            words.push_back(std::to_string(line + 1));
            words.push_back(LineRuns(view, styles, lineStart, lineEnd, lineGuides));
        }
        lineStart = lineEnd + 1;
    }
    if (words.size() > 2) TkEvaluate(words, nullptr);

    SyncAnnotations(widget, textChanged);

    // Selection, caret and scrolling.
    TkEvaluate({widget->path, "tag", "remove", "sel", "1.0", "end"}, nullptr);
    const int32_t selectionStart = std::min(view->caret, view->anchor);
    const int32_t selectionEnd = std::max(view->caret, view->anchor);
    if (selectionEnd > selectionStart) {
        TkEvaluate({widget->path, "tag", "add", "sel", TextEditTkIndexOf(now, selectionStart), TextEditTkIndexOf(now, selectionEnd)},
                   nullptr);
    }
    TkEvaluate({widget->path, "mark", "set", "insert", TextEditTkIndexOf(now, view->caret)}, nullptr);
    if (view->firstVisibleLine != widget->shownFirstLine) {
        TkEvaluate({widget->path, "yview", std::to_string(view->firstVisibleLine + 1) + ".0"}, nullptr);
        widget->shownFirstLine = view->firstVisibleLine;
    }
    // Horizontal scrolling goes by whole characters in Tk.
    if (view->xOffset != widget->shownXOffset) {
        TkEvaluate({widget->path, "xview", "moveto", "0"}, nullptr);
        const int32_t columns = view->xOffset / std::max(1, view->charWidth);
        if (columns > 0) TkEvaluate({widget->path, "xview", "scroll", std::to_string(columns), "units"}, nullptr);
        widget->shownXOffset = view->xOffset;
    }
    if (view->scrollCaretPending) {
        view->scrollCaretPending = false;
        TkEvaluate({widget->path, "see", "insert"}, nullptr);
        NoteTextEditTkScrolled(widget);
    }
    ConfigureGuideTags(widget, guideCount);
    SyncCompletionList(widget);
}

void NoteTextEditTkScrolled(TextEditTkView* widget) {
    std::string answer;
    if (!TkEvaluate({widget->path, "index", "@0,0"}, &answer)) return;
    const int32_t line = std::max(0, std::atoi(answer.c_str()) - 1);
    widget->shownFirstLine = line;
    widget->view->firstVisibleLine = line;
    // The top display line starts left of the text's edge by the horizontal offset.
    std::string lineBox;
    int32_t values[4] = {0, 0, 0, 0};
    if (TkEvaluate({widget->path, "dlineinfo", "@0,0"}, &lineBox) && ParseBox(lineBox, values)) {
        const int32_t offset = std::max(0, widget->view->textLeft - values[0]);
        widget->shownXOffset = offset;
        widget->view->xOffset = offset;
    }
    // The guides stand where the text's tab stops now are.
    ConfigureGuideTags(widget, 0);
}
