// The clipboard: copy and paste through the platform's general pasteboard. A copy puts the plain
// string there and, beside it, the private type "StringClipType": the identifier of the command
// that made the copy and whether it was a box selection, so that a paste in the editor can restore
// the same kind of selection. Text crosses as UTF-8. UI thread only.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Format numbers of IsClipboardFormatAvailable.
enum : uint32_t {
    CLIPFMT_TEXT = 10,     // a plain string is on the pasteboard
    CLIPFMT_PRIVATE = 13,  // the private type is on it
    CLIPFMT_BOX = 14,      // the box-selection flag of the private type
};
// The private pasteboard type.
inline constexpr const char CLIP_PRIVATE_TYPE[] = "StringClipType";
// Bit of mac_clip_set's flags that marks a box selection.
constexpr uint32_t CLIP_BOX = 2;

// 10, 13: 1 when that is on the pasteboard, else 0. 14: the number on the second line of the
// private string, 0 without one. Any other format: 0.
int IsClipboardFormatAvailable(uint32_t format);
// Copies the text between the logical positions start and end (either order; clamped to the
// text) with LF line ends, and the private string: the identifier in lower-case packed form,
// CR LF, and 1 or 0 for the CLIP_BOX bit of flags. 1; 0 for a null text.
int mac_clip_set(HTEXT text, int64_t start, int64_t end, uint32_t identifier, uint32_t flags);
// The packed identifier of the first word of the private string, 0 without one.
uint32_t mac_clip_type_id();
// New text with the pasteboard's plain string in the internal code, lone LF made CR LF; null
// when there is none. The caller releases it.
HTEXT mac_clip_get();
