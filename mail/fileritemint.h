// What the filer's item modules share: the status line, list kinds and lines as strings.
#pragma once
#include <cstdint>
#include <string>

#include "mail/filer.h"

struct tagTEXT;
typedef tagTEXT* HTEXT;

namespace fitem {

enum : uint32_t {
    kListKind = 2034,       // a list's kind: 16944 a mail folder
    kFolderKey = 10732649,  // a list's folder path
};
// The item view's text is an item text (bound to the own file of a stored message) of kind 1
// (taken from the list) or kind 2 (given directly): bits of FILERWND::mode free of FWM_ bits.
enum : uint16_t { FWM_ITEM1 = 0x1000, FWM_ITEM2 = 0x2000, FWM_ITEMKIND = 0x3000 };
inline void set_item_kind(FILERWND* fw, uint16_t kind) {
    fw->mode = uint16_t((fw->mode & ~FWM_ITEMKIND) | kind);
}

// The status line (the standin of the tests when set); null clears it.
void status(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// 1 for a mailbox text listing a mail folder.
bool is_mail_list(HTEXT t);
std::string list_folder(HTEXT list);
// The list line at p without its line end; "" for null.
std::string line_of(const char* p);
// A header's value ("" when missing or empty) and a field's by its name with the colon.
std::string hdr(HTEXT rec, uint32_t k);
std::string field(HTEXT rec, const char* name);
// A new empty record text with the integer options given.
HTEXT opts_new(uint32_t k1, int32_t v1, uint32_t k2 = 0, int32_t v2 = 0);
// path joined with name by one "/".
std::string join(const std::string& path, const std::string& name);

}  // namespace fitem
