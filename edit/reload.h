// Reloading a text that views show: from its file, or from another text's content as one
// undoable change, after which the text takes its type again and every view rebuilds its
// display settings, colouring and layout.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;
struct RECID;

// Flag of text_reload_content: the content comes from the given text.
enum : uint32_t { TRC_CONTENT = 0x100 };

// With TRC_CONTENT, replaces the whole content by content's as one undo step; each view keeps
// its caret's line number. Otherwise the text is read again from its file. Then the text gets
// the type (null: its own type is compiled again) and its views are reloaded. 1 when the new
// content is in; 0 for a null text, a text that may not be edited or a file that failed.
int text_reload_content(HTEXT t, HTEXT content, uint32_t flags, const RECID* type);
// Reads the text again from its own file, dropping what was not saved; the views follow.
int text_revert(HTEXT t);
