// Key specifications and key files: the bytes as a key file ("mykey.key": lines of a
// specification, a TAB and a command), its well-formed lines kept as a key table; every
// line's specification parsed, printed, formatted for display and looked up in the table
// in both modes, and run as a query.
#include "frame/keytab.h"
#include "fuzzcommon.h"
#include "view/keymap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    HTEXT file = fuzz::text_of(data, size);
    KEYSTATE* st = id_keystate_new();
    view_keymap_add_lines(st->table, file, "mykey.key");
    text_rewind(st->table);
    std::string all = fuzz::content(file);
    text_free(file);
    HTEXT shown = text_new();
    int lines = 0;
    for (size_t at = 0; at < all.size() && lines < 200; lines++) {
        size_t lf = all.find('\n', at);
        std::string line = all.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
        at = lf == std::string::npos ? all.size() : lf + 1;
        std::string spec = line.substr(0, line.find('\0'));
        KEYSPEC ks;
        if (id_keyspec_parse(spec.c_str(), &ks)) {
            char buf[KEYSPEC_MAXLEN];
            id_keyspec_print(&ks, buf);
        }
        id_keyspec_format(shown, spec.c_str());
        id_keyfind(st->table, spec.c_str(), 0);
        id_keyfind(st->table, spec.c_str(), 1);
        id_keyrun(st, nullptr, spec.c_str(), KEY_QUERY);
        id_keyprefix(st, nullptr, spec.c_str());
    }
    id_keyprefix(st, nullptr, nullptr);
    HTEXT list = text_newstr("quit\t\r\nsave\t\r\n");
    id_keylist_annotate(list, st->table, 0);
    id_keylist_annotate(list, st->table, 1);
    text_free(list);
    text_free(shown);
    id_keystate_free(st);
    return 0;
}
