// The FepScript editor's information window (see fep_script_info_window.h). A Tk Toplevel without
// decoration holding one text widget; the shown frame is kept here for GetFepScriptInfoRect. Relies on
// the Tk root (TkEvaluate, TkInterpreter), the editor window's text widget, the hover state, the
// placement of fep_script_reference.h and the desktop's opener. Main thread only.
#include "scripting/editor/fep_script_info_window.h"

#include <tcl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/open_url.h"
#include "platform/system_string.h"
#include "scripting/editor/fep_script_editor_window.h"
#include "scripting/editor/fep_script_reference.h"
#include "scripting/editor/fep_script_text_aids.h"
#include "scripting/editor/text_edit_messages.h"
#include "scripting/editor/text_edit_tk_view.h"
#include "scripting/host/tk_interpreter.h"

namespace {

// Shows a description beside the text view, with its colours, links and position set through Tk
// commands. ShowFepScriptInfo decides whether anything should show; if so, BuildInfoWindow makes
// sure the widgets exist, and SetText fills in the text, tags the addresses, asks PlaceInfoWindow
// for a frame and then raises or hides the window. InfoController carries the state between calls:
// the shown frame for GetFepScriptInfoRect and the addresses for LinkCommand, which Tk runs on a
// click. The build has to come before SetText, which addresses the widgets by their paths.
constexpr const char* kInfoWindow = ".korvo_fse_info";
constexpr const char* kInfoText = ".korvo_fse_info.text";
constexpr const char* kBoldFont = "{DejaVu Sans} 12 bold";
constexpr const char* kObliqueFont = "{DejaVu Sans} 12 italic";
// Goes to the widget as -padx and -pady and is allowed for in TextHeight, so the measured height
// follows a change here.
constexpr int32_t kInset = 5;
constexpr int32_t kWidest = 640;
// Turns a pixel height into the line count given to PlaceInfoWindow, which multiplies by a
// constant of its own, also 21; the two have to change together.
constexpr int32_t kInfoLineHeight = 21;
// Pixels kept free at the foot of the screen: a screen 1080 high gives a limit of 1057.
constexpr int32_t kScreenAllowance = 23;

// The window controller: made on first use and kept.
struct QDFepScriptEditorInfoWindowController {
    // Set by the first successful build and not cleared afterwards, so BuildInfoWindow still asks
    // Tk whether the window exists.
    bool built = false;
    bool shown = false;
    int32_t x = 0, y = 0, width = 0, height = 0;  // the shown frame on the screen
    std::vector<std::string> links;               // the addresses of the tags link0, link1, ...
};

QDFepScriptEditorInfoWindowController InfoController;

// Runs a Tk command and reads its answer as an integer; an answer that does not begin with a
// number, such as an empty one, gives 0.
int32_t Number(const std::vector<std::string>& words) {
    std::string answer;
    TkEvaluate(words, &answer);
    return std::atoi(answer.c_str());
}

std::string Colour(uint32_t rgb) {
    // Exactly '#', six hex digits and the NUL; the mask keeps the value to six digits, so 0xffe080
    // becomes #ffe080.
    char text[8];
    std::snprintf(text, sizeof(text), "#%06x", rgb & 0xffffffu);
    return text;
}

// "1.0 + n chars" for the byte offset of text.
std::string IndexOfByte(const std::string& text, size_t offset) {
    // Tk indices count characters while link offsets count bytes, so UTF-8 continuation bytes
    // (10xxxxxx) are passed over: in "é x" the x is at byte 3 but yields "1.0 + 2 chars".
    size_t characters = 0;
    for (size_t at = 0; at < offset && at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xc0) != 0x80) ++characters;
    }
    return "1.0 + " + std::to_string(characters) + " chars";
}

// Runs on a click on a link with the pointer's x and y in the text widget. The tags at that point
// name the address: linkN stands for links[N]. It answers TCL_OK even when nothing matches, so a
// stray click raises no Tcl error.
int LinkCommand(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    if (objc < 3) return TCL_OK;
    std::string names;
    TkEvaluate({kInfoText, "tag", "names", std::string("@") + Tcl_GetString(objv[1]) + "," + Tcl_GetString(objv[2])}, &names);
    for (size_t index = 0; index < InfoController.links.size(); ++index) {
        const std::string tag = "link" + std::to_string(index);
        const size_t at = names.find(tag);
        if (at == std::string::npos) continue;
        const size_t after = at + tag.size();
        // A further digit means a longer number was hit: searching for link1 in "link link12"
        // finds the start of link12, which belongs to index 12.
        if (after < names.size() && std::isdigit(static_cast<unsigned char>(names[after])) != 0) continue;
        OpenURL(Utf8ToWide(InfoController.links[index]).c_str());
        break;
    }
    return TCL_OK;
}

// Makes the widgets, or answers true at once while they still exist. Because existence is checked
// as well as the flag, a window destroyed along with its parent is made again on the next call.
bool BuildInfoWindow() {
    if (InfoController.built) {
        std::string exists;
        if (TkEvaluate({"winfo", "exists", kInfoWindow}, &exists) && exists == "1") return true;
    }
    if (TkInterpreter == nullptr) return false;
    std::string exists;
    if (!TkEvaluate({"winfo", "exists", kInfoWindow}, &exists)) return false;
    if (exists != "1") {
        TkEvaluate({"toplevel", kInfoWindow, "-borderwidth", "1", "-background", "#808080"}, nullptr);
        // Withdrawn before Tk gets to map it, so no empty window flashes up, and overrideredirect
        // takes effect before the window is first shown.
        TkEvaluate({"wm", "withdraw", kInfoWindow}, nullptr);
        TkEvaluate({"wm", "overrideredirect", kInfoWindow, "1"}, nullptr);
        TkEvaluate({"text", kInfoText, "-wrap", "word", "-borderwidth", "0", "-highlightthickness", "0", "-padx",
                    std::to_string(kInset), "-pady", std::to_string(kInset), "-font", kBoldFont, "-foreground", "#000000",
                    "-cursor", "arrow", "-takefocus", "0"},
                   nullptr);
        TkEvaluate({"pack", kInfoText, "-fill", "both", "-expand", "1"}, nullptr);
        TkEvaluate({kInfoText, "tag", "configure", "desc", "-font", kObliqueFont}, nullptr);
        TkEvaluate({kInfoText, "tag", "configure", "link", "-foreground", "#0000ee", "-underline", "1"}, nullptr);
        Tcl_CreateObjCommand(TkInterpreter, "::korvo::fse::on_info_link", LinkCommand, nullptr, nullptr);
        // Tk replaces %x and %y with the pointer's position inside the widget, which is what the
        // @x,y index in LinkCommand expects.
        TkEvaluate({kInfoText, "tag", "bind", "link", "<Button-1>", "::korvo::fse::on_info_link %x %y"}, nullptr);
    }
    InfoController.built = true;
    return true;
}

void HideInfoWindow() {
    if (!InfoController.shown) return;
    InfoController.shown = false;
    TkEvaluate({"wm", "withdraw", kInfoWindow}, nullptr);
}

// The height of the laid-out text at the widest width: wrapped lines of the font's line spacing, and
// the inset above and below.
int32_t TextHeight(const std::string& shown) {
    const int32_t wrap = kWidest - 2 * kInset;
    int32_t lines = 0;
    size_t start = 0;
    // The bound is <= so that an empty text, or the empty line after a final newline, still
    // counts: "a\n" gives two lines.
    while (start <= shown.size()) {
        size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        const int32_t width = Number({"font", "measure", kBoldFont, shown.substr(start, end - start)});
        // Rounds up to whole wrapped lines of 630 pixels: a width of 630 takes one line, 631 takes
        // two, and an empty line of width 0 is raised to one.
        lines += std::max(1, (width + wrap - 1) / wrap);
        start = end + 1;
    }
    return lines * Number({"font", "metrics", kBoldFont, "-linespace"}) + 2 * kInset;
}

// Replaces the widget's content, then places the window. The string shown mirrors what was
// inserted, description first, because both the link offsets and the measured height are taken
// from it.
void SetText(const char* text, bool isApi, const char* funcDesc) {
    // A disabled text widget ignores insert and delete, even from code, so it is enabled for the
    // change and disabled again below.
    TkEvaluate({kInfoText, "configure", "-state", "normal"}, nullptr);
    TkEvaluate({kInfoText, "delete", "1.0", "end"}, nullptr);
    // The numbered tags have to go before links is cleared, since the size of links tells how many
    // there are.
    for (size_t index = 0; index < InfoController.links.size(); ++index) {
        TkEvaluate({kInfoText, "tag", "delete", "link" + std::to_string(index)}, nullptr);
    }
    InfoController.links.clear();
    std::string shown;
    if (funcDesc != nullptr && *funcDesc != '\0') {
        TkEvaluate({kInfoText, "insert", "end", std::string(funcDesc) + "\n", "desc"}, nullptr);
        shown = std::string(funcDesc) + "\n";
    }
    TkEvaluate({kInfoText, "insert", "end", text}, nullptr);
    shown += text;
    for (const InfoLinkRange& link : FindInfoLinks(shown)) {
        const std::string tag = "link" + std::to_string(InfoController.links.size());
        InfoController.links.push_back(shown.substr(link.start, link.end - link.start));
        // Two tags cover each address: the common one carries the look and the click binding, the
        // numbered one tells LinkCommand which address was hit.
        TkEvaluate({kInfoText, "tag", "add", "link", IndexOfByte(shown, link.start), IndexOfByte(shown, link.end)}, nullptr);
        TkEvaluate({kInfoText, "tag", "add", tag, IndexOfByte(shown, link.start), IndexOfByte(shown, link.end)}, nullptr);
    }
    TkEvaluate({kInfoText, "yview", "moveto", "0"}, nullptr);
    TkEvaluate({kInfoText, "configure", "-state", "disabled", "-background",
                Colour(isApi ? kInfoApiBackground : kInfoOtherBackground)},
               nullptr);

    // The text view on the screen (top down) and the lowest usable screen coordinate.
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    // Without a text view there is nothing to place against; the new text stays in the widget and
    // the window's visibility is left as it was.
    if (controller == nullptr || controller->scintillaWidget == nullptr) return;
    const std::string& view = controller->scintillaWidget->path;
    const int32_t left = Number({"winfo", "rootx", view});
    const int32_t top = Number({"winfo", "rooty", view});
    const int32_t right = left + Number({"winfo", "width", view});
    const int32_t bottom = top + Number({"winfo", "height", view});
    const int32_t limit = Number({"winfo", "screenheight", view}) - kScreenAllowance;
    // One line more than the whole lines that fit: a measured height of 67 gives 67 / 21 + 1 = 4,
    // so the last line is not cut off by the division.
    const int32_t lines = TextHeight(shown) / kInfoLineHeight + 1;
    const bool listShowing = SendScintilla(SCI_AUTOCACTIVE, 0, 0) != 0;
    const InfoPlacement placement = PlaceInfoWindow(text, funcDesc, top, left, bottom, right, limit, listShowing, lines);
    if (!placement.show) {
        HideInfoWindow();
        return;
    }
    InfoController.x = placement.x;
    // topOffset is counted from the view's top, whereas placement.x is already a screen
    // coordinate.
    InfoController.y = top + placement.topOffset;
    InfoController.width = placement.width;
    InfoController.height = placement.height;
    // Geometry is set while the window may still be withdrawn, so it appears in its new place. The
    // form is WIDTHxHEIGHT+X+Y, for example 300x64+120+80.
    TkEvaluate({"wm", "geometry", kInfoWindow,
                std::to_string(placement.width) + "x" + std::to_string(placement.height) + "+" + std::to_string(placement.x) +
                    "+" + std::to_string(InfoController.y)},
               nullptr);
    TkEvaluate({"wm", "deiconify", kInfoWindow}, nullptr);
    TkEvaluate({"raise", kInfoWindow}, nullptr);
    InfoController.shown = true;
}

}  // namespace

std::vector<InfoLinkRange> FindInfoLinks(const std::string& text) {
    std::vector<InfoLinkRange> links;
    size_t at = 0;
    while (at < text.size()) {
        const size_t http = text.find("http://", at);
        const size_t https = text.find("https://", at);
        // npos is the largest size_t, so min picks whichever address comes first and yields npos
        // when neither scheme is left.
        const size_t start = std::min(http, https);
        if (start == std::string::npos) break;
        size_t end = start;
        // The unsigned comparison keeps UTF-8 bytes above 0x7f in the address; as signed chars
        // they would be negative and end it.
        while (end < text.size() && static_cast<unsigned char>(text[end]) > ' ' && text[end] != '"' && text[end] != '<' &&
               text[end] != '>') {
            ++end;
        }
        while (end > start && std::strchr(".,;:!?)]}'", text[end - 1]) != nullptr) --end;
        const size_t scheme = text.compare(start, 8, "https://") == 0 ? 8 : 7;
        if (end > start + scheme) links.push_back({start, end});
        // Moves past the scheme at least, so the search advances even when no link was added.
        at = std::max(end, start + scheme);
    }
    return links;
}

// Hiding is the answer to a text that is null or too short and to having neither list nor hovered
// word; SetText may still hide the window if the placement finds no room.
void ShowFepScriptInfo(const char* text, bool isApi, const char* funcDesc) {
    const bool wanted = text != nullptr && std::strlen(text) >= 2 &&
                        (SendScintilla(SCI_AUTOCACTIVE, 0, 0) != 0 || HoveredWordFirst >= 0);
    if (!wanted) {
        HideInfoWindow();
        return;
    }
    if (!BuildInfoWindow()) return;
    SetText(text, isApi, funcDesc);
}

bool GetFepScriptInfoRect(FepScriptInfoRect* rect) {
    if (!InfoController.built || !InfoController.shown) return false;
    // A null rect turns the call into a plain test of whether the window is up, as HoverTimerFired
    // uses it.
    if (rect == nullptr) return true;
    const QDFepScriptEditorWindowController* controller = FepScriptEditorController;
    int32_t viewLeft = 0;
    int32_t viewTop = 0;
    if (controller != nullptr && controller->scintillaWidget != nullptr) {
        viewLeft = Number({"winfo", "rootx", controller->scintillaWidget->path});
        viewTop = Number({"winfo", "rooty", controller->scintillaWidget->path});
    }
    // The stored frame is in screen coordinates; subtracting the view's present origin gives view
    // coordinates. With no view the origin stays 0 and the result remains in screen coordinates.
    rect->left = InfoController.x - viewLeft;
    rect->top = InfoController.y - viewTop;
    rect->right = rect->left + InfoController.width;
    rect->bottom = rect->top + InfoController.height;
    return true;
}
