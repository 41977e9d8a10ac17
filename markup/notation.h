// Notation conversion: a document written in one tag notation is rewritten tag by tag into the
// written forms of another text type, ruby bases and readings placed as the target writes them,
// and then takes the converted content and the target type as one undoable change.
// UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct tagDIZARO;
typedef tagDIZARO* HVIEW;
struct RECID;

// The target type chosen in the list of text types, then style_convert_notation_to: 1 when the
// text was converted, 0 when no type was chosen or nothing could be converted.
int style_convert_notation(HVIEW view);
// Converts the view's text to the notation of the text type `target`; 1 when converted. A
// conversion that needs the HTML converter while it gives nothing changes nothing and answers 0
// with a status message.
int style_convert_notation_to(HVIEW view, const RECID* target);
// The position just after the first tag of the kind from p on (by the tag scan of the view's
// text), or the end of the text's visible range when none comes first.
const char* tag_skip_to(HVIEW view, const char* p, uint32_t kind);

// Tag kinds named only here.
enum : uint32_t {
    TAG_CTRLRUBY = 867121,     // the control-byte ruby tag, its reading in the "=" attribute
    TAG_ESCLT = 16298,         // an escaped "<"
    TAG_CTRLTAB1 = 99841,      // control-byte tags written as a TAB
    TAG_CTRLTAB2 = 567903836,
};
