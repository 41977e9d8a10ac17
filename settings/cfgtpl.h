// Templates: the records of the template kind that the mail composer starts a message, a
// reply or a forward from. A template's body is plain lines with placeholders in angle
// brackets, expanded by the mail programs.
#pragma once
#include <cstdint>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Keys of a mail folder's "mbx.cfg" that hold template record IDs.
enum : uint32_t {
    CFGTPL_KEY1 = 954095,
    CFGTPL_KEY2 = 34357163,
    CFGTPL_KEY3 = 34362343,
    CFGTPL_KEY4 = 1236805536,
};

// 1 when the key is one of the four template keys.
int cfg_is_template_key(uint32_t key);
// For the template kind: appends "標準", "返信" and "転送" to the list and returns 1; any
// other kind: 0, nothing appended.
int preset_templates(HTEXT set, HTEXT list, uint32_t kind);
