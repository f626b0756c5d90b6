// The message, notification and flag numbers of the script editor's text-editing layer
// (text_edit_layer.h). They are the numbers of the published interface of the text component the
// editor was written against, so the editor's calls read as that interface: every number here is
// accepted by TextEditMessage and nothing else sends them. Constants only.
#pragma once

#include <cstdint>

// Messages: text and positions.
constexpr uint32_t SCI_ADDTEXT = 2001;
constexpr uint32_t SCI_CLEARALL = 2004;
constexpr uint32_t SCI_GETLENGTH = 2006;
// Reads one byte, not one character: a position inside a multi-byte UTF-8 sequence gives only a
// part of that character.
constexpr uint32_t SCI_GETCHARAT = 2007;
constexpr uint32_t SCI_GETCURRENTPOS = 2008;
constexpr uint32_t SCI_GETANCHOR = 2009;
constexpr uint32_t SCI_GETSTYLEAT = 2010;
constexpr uint32_t SCI_REDO = 2011;
constexpr uint32_t SCI_SETUNDOCOLLECTION = 2012;
constexpr uint32_t SCI_SELECTALL = 2013;
// Records the current undoPosition as the saved state. Saved at step 3, undone to 2 and then
// edited afresh, the document can no longer get back to step 3, so savePoint becomes -1.
constexpr uint32_t SCI_SETSAVEPOINT = 2014;
constexpr uint32_t SCI_CANREDO = 2016;
constexpr uint32_t SCI_SETVIEWWS = 2021;
constexpr uint32_t SCI_POSITIONFROMPOINTCLOSE = 2023;
// Drops the selection, whereas SCI_SETCURRENTPOS leaves the anchor where it was and so can stretch
// the selection.
constexpr uint32_t SCI_GOTOPOS = 2025;
constexpr uint32_t SCI_SETANCHOR = 2026;
constexpr uint32_t SCI_SETTABWIDTH = 2036;
// Copies STYLE_DEFAULT over the other styles, so set up the default first and the individual
// styles after this call.
constexpr uint32_t SCI_STYLECLEARALL = 2050;
// Colours are 0xBBGGRR, so pure red is 0x0000ff and the caret line default 0xffff is yellow.
constexpr uint32_t SCI_STYLESETFORE = 2051;
constexpr uint32_t SCI_STYLESETBACK = 2052;
constexpr uint32_t SCI_STYLESETBOLD = 2053;
constexpr uint32_t SCI_STYLESETITALIC = 2054;
constexpr uint32_t SCI_STYLESETSIZE = 2055;
constexpr uint32_t SCI_STYLESETFONT = 2056;
constexpr uint32_t SCI_STYLESETEOLFILLED = 2057;
constexpr uint32_t SCI_SETSELBACK = 2068;
constexpr uint32_t SCI_SETCARETFORE = 2069;
// Nests by a depth count, so each begin needs its own SCI_ENDUNDOACTION; a missing end would keep
// later edits in the same undo group.
constexpr uint32_t SCI_BEGINUNDOACTION = 2078;
constexpr uint32_t SCI_ENDUNDOACTION = 2079;
constexpr uint32_t SCI_INDICSETSTYLE = 2080;
constexpr uint32_t SCI_INDICSETFORE = 2082;
constexpr uint32_t SCI_SETWHITESPACESIZE = 2086;
constexpr uint32_t SCI_SETCARETLINEBACK = 2098;
constexpr uint32_t SCI_AUTOCSHOW = 2100;
constexpr uint32_t SCI_AUTOCCANCEL = 2101;
constexpr uint32_t SCI_AUTOCACTIVE = 2102;
constexpr uint32_t SCI_AUTOCSETSEPARATOR = 2106;
constexpr uint32_t SCI_SETUSETABS = 2124;
constexpr uint32_t SCI_SETINDENTATIONGUIDES = 2132;
constexpr uint32_t SCI_GETLINEENDPOSITION = 2136;
constexpr uint32_t SCI_GETREADONLY = 2140;
constexpr uint32_t SCI_SETCURRENTPOS = 2141;
constexpr uint32_t SCI_SETSELECTIONSTART = 2142;
constexpr uint32_t SCI_GETSELECTIONSTART = 2143;
constexpr uint32_t SCI_SETSELECTIONEND = 2144;
constexpr uint32_t SCI_GETSELECTIONEND = 2145;
constexpr uint32_t SCI_GETFIRSTVISIBLELINE = 2152;
constexpr uint32_t SCI_GETLINE = 2153;
constexpr uint32_t SCI_GETLINECOUNT = 2154;
constexpr uint32_t SCI_GETMARGINLEFT = 2156;
constexpr uint32_t SCI_GETMODIFY = 2159;
// The caller's buffer needs cpMax - cpMin + 1 bytes, the extra one for the closing NUL.
constexpr uint32_t SCI_GETTEXTRANGE = 2162;
constexpr uint32_t SCI_POINTXFROMPOSITION = 2164;
constexpr uint32_t SCI_POINTYFROMPOSITION = 2165;
constexpr uint32_t SCI_LINEFROMPOSITION = 2166;
constexpr uint32_t SCI_POSITIONFROMLINE = 2167;
constexpr uint32_t SCI_SCROLLCARET = 2169;
constexpr uint32_t SCI_REPLACESEL = 2170;
constexpr uint32_t SCI_SETREADONLY = 2171;
constexpr uint32_t SCI_CANPASTE = 2173;
constexpr uint32_t SCI_CANUNDO = 2174;
constexpr uint32_t SCI_EMPTYUNDOBUFFER = 2175;
constexpr uint32_t SCI_UNDO = 2176;
constexpr uint32_t SCI_CUT = 2177;
constexpr uint32_t SCI_COPY = 2178;
constexpr uint32_t SCI_PASTE = 2179;
constexpr uint32_t SCI_CLEAR = 2180;
constexpr uint32_t SCI_GETTEXT = 2182;
constexpr uint32_t SCI_SETTARGETSTART = 2190;
constexpr uint32_t SCI_GETTARGETSTART = 2191;
constexpr uint32_t SCI_SETTARGETEND = 2192;
constexpr uint32_t SCI_GETTARGETEND = 2193;
// Searches between the target positions with the current search flags, so set both beforehand. A
// match becomes the new target, so the range has to be set again before the next search.
constexpr uint32_t SCI_SEARCHINTARGET = 2197;
constexpr uint32_t SCI_SETSEARCHFLAGS = 2198;
constexpr uint32_t SCI_AUTOCSETMAXHEIGHT = 2210;
constexpr uint32_t SCI_AUTOCGETMAXHEIGHT = 2211;
constexpr uint32_t SCI_SETMARGINWIDTHN = 2242;
constexpr uint32_t SCI_GETMARGINWIDTHN = 2243;
constexpr uint32_t SCI_SETMARGINS = 2252;
constexpr uint32_t SCI_GETMARGINS = 2253;
constexpr uint32_t SCI_WORDSTARTPOSITION = 2266;
constexpr uint32_t SCI_WORDENDPOSITION = 2267;
// With the caret after "pri" in "print", choosing "print" gives "printnt" when this is off and
// "print" when it is on.
constexpr uint32_t SCI_AUTOCSETDROPRESTOFWORD = 2270;
constexpr uint32_t SCI_TEXTWIDTH = 2276;
constexpr uint32_t SCI_TEXTHEIGHT = 2279;
constexpr uint32_t SCI_CANCEL = 2325;
constexpr uint32_t SCI_LINELENGTH = 2350;
constexpr uint32_t SCI_BRACEHIGHLIGHT = 2351;
constexpr uint32_t SCI_BRACEBADLIGHT = 2352;
constexpr uint32_t SCI_BRACEMATCH = 2353;
constexpr uint32_t SCI_GETDOCPOINTER = 2357;
// The view gives up its reference to the old document, so take one with SCI_ADDREFDOCUMENT first
// if that document must outlive the switch.
constexpr uint32_t SCI_SETDOCPOINTER = 2358;
// The mask is kept in the document, so it applies to every view showing it.
constexpr uint32_t SCI_SETMODEVENTMASK = 2359;
// Sets where SCI_SEARCHNEXT and SCI_SEARCHPREV start, so it has to come before them.
constexpr uint32_t SCI_SEARCHANCHOR = 2366;
constexpr uint32_t SCI_SEARCHNEXT = 2367;
constexpr uint32_t SCI_SEARCHPREV = 2368;
constexpr uint32_t SCI_USEPOPUP = 2371;
constexpr uint32_t SCI_CREATEDOCUMENT = 2375;
constexpr uint32_t SCI_ADDREFDOCUMENT = 2376;
constexpr uint32_t SCI_RELEASEDOCUMENT = 2377;
constexpr uint32_t SCI_SETXOFFSET = 2397;
constexpr uint32_t SCI_GETXOFFSET = 2398;
// Picks the indicator, 0 to INDIC_MAX inclusive, that later fill and clear calls act on. Those
// calls carry no indicator number, so select it before each group of them.
constexpr uint32_t SCI_SETINDICATORCURRENT = 2500;
constexpr uint32_t SCI_SETINDICATORVALUE = 2502;
constexpr uint32_t SCI_INDICATORFILLRANGE = 2504;
constexpr uint32_t SCI_INDICATORCLEARRANGE = 2505;
constexpr uint32_t SCI_INDICATORVALUEAT = 2507;
constexpr uint32_t SCI_INDICSETALPHA = 2523;
constexpr uint32_t SCI_ANNOTATIONSETTEXT = 2540;
constexpr uint32_t SCI_ANNOTATIONGETTEXT = 2541;
constexpr uint32_t SCI_ANNOTATIONSETSTYLE = 2542;
constexpr uint32_t SCI_ANNOTATIONCLEARALL = 2547;
constexpr uint32_t SCI_ANNOTATIONSETVISIBLE = 2548;
// Added to each annotation's own style number when drawn: style 3 with offset 256 uses view style
// 259.
constexpr uint32_t SCI_ANNOTATIONSETSTYLEOFFSET = 2550;
constexpr uint32_t SCI_RELEASEALLEXTENDEDSTYLES = 2552;
// Extended styles start at 256, so a first block of 10 covers 256 to 265; kTextEditStyleCount
// leaves room for 256 in all.
constexpr uint32_t SCI_ALLOCATEEXTENDEDSTYLES = 2553;
constexpr uint32_t SCI_INDICSETOUTLINEALPHA = 2558;
constexpr uint32_t SCI_SETFIRSTVISIBLELINE = 2613;
constexpr uint32_t SCI_DELETERANGE = 2645;
constexpr uint32_t SCI_GETSELECTIONEMPTY = 2650;
constexpr uint32_t SCI_TARGETWHOLEDOCUMENT = 2690;
constexpr uint32_t SCI_SETTABDRAWMODE = 2699;
// Word sets are numbered 0 to 8 and live in the lexer, so attach the lexer first.
constexpr uint32_t SCI_SETKEYWORDS = 4005;
// The document takes ownership, so the caller must neither delete the lexer nor attach it to a
// second document.
constexpr uint32_t SCI_SETILEXER = 4033;

// Notifications delivered to the view's notification procedure.
constexpr int32_t SCN_CHARADDED = 2001;
// Notification numbers overlap message numbers: 2004 is both SCI_CLEARALL and SCN_MODIFYATTEMPTRO.
// Only the channel tells them apart.
constexpr int32_t SCN_SAVEPOINTREACHED = 2002;
constexpr int32_t SCN_SAVEPOINTLEFT = 2003;
constexpr int32_t SCN_MODIFYATTEMPTRO = 2004;
constexpr int32_t SCN_UPDATEUI = 2007;
constexpr int32_t SCN_MODIFIED = 2008;
constexpr int32_t SCN_AUTOCSELECTION = 2022;
constexpr int32_t SCN_AUTOCCANCELLED = 2025;
constexpr int32_t SCN_AUTOCCHARDELETED = 2026;
constexpr int32_t SCN_AUTOCCOMPLETED = 2030;
constexpr int32_t SCN_AUTOCSELECTIONCHANGE = 2032;

// Modification types of SCN_MODIFIED (and the event mask bits of SCI_SETMODEVENTMASK).
constexpr int32_t SC_MOD_INSERTTEXT = 1;
constexpr int32_t SC_MOD_DELETETEXT = 2;
constexpr int32_t SC_PERFORMED_USER = 0x10;
// Combined with a change type, so test bits with & rather than ==. Undoing a deletion puts text
// back and reports 0x21, insert plus undo.
constexpr int32_t SC_PERFORMED_UNDO = 0x20;
constexpr int32_t SC_PERFORMED_REDO = 0x40;

// Search flags of SCI_SETSEARCHFLAGS.
constexpr int32_t SCFIND_WHOLEWORD = 2;
// Flags combine by OR, 6 asking for whole words with matching case; without this bit the search
// ignores case.
constexpr int32_t SCFIND_MATCHCASE = 4;

// Predefined styles; the Python lexer's styles are 0..19.
constexpr int32_t STYLE_DEFAULT = 32;
constexpr int32_t STYLE_BRACELIGHT = 34;
constexpr int32_t STYLE_BRACEBAD = 35;
constexpr int32_t STYLE_INDENTGUIDE = 37;

// Indicator count and the round-box indicator style the editor draws.
constexpr int32_t INDIC_MAX = 35;
constexpr int32_t INDIC_ROUNDBOX = 7;
