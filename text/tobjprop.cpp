#include "text/tobjprop.h"

#include <cstdlib>
#include <cstring>

#include "base/code.h"
#include "text/recfield.h"
#include "text/services.h"
#include "text/winfile.h"
#include "text/linetab.h"
#include "text/load.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "text/tobjprot.h"

namespace {

constexpr uint16_t PROPF_RECORD = 1u << 14;  // propflags: the text has a property record
constexpr uint8_t DOCKIND_SET = 1u << 2;     // bit 34 of flag run B, in the field b32
constexpr uint16_t TLF0_TABKEYS = 0x0080;    // lineflags[0]: TAB-key mode of the record store

struct DOCKIND {
    uint32_t id;
    uint8_t value;
    bool settable, readable;
};
// 658695 is only read back (for dockind 7); 788594126 and 741623094 are only set.
constexpr DOCKIND kDocKinds[] = {
    {399648, 1, true, true},      {24031, 2, true, true},     {15724625, 4, true, true},
    {26124, 5, true, true},       {2918, 6, true, true},      {658695, 7, false, true},
    {350116, 8, true, true},      {20886, 9, true, true},     {788594126, 14, true, false},
    {741623592, 100, true, true}, {741623094, 'f', true, false},
};

uint32_t key_of(uint32_t id) { return id - TP_KEYBASE; }

// The file name a TP_FILENAME or TP_NAME string gives: its first field, copied.
char* field_copy(const void* str) {
    int64_t n = 0;
    const char* p = str ? text_fieldptr(str, &n) : nullptr;
    if (!p) n = 0;
    char* s = static_cast<char*>(malloc(size_t(n) + 1));
    if (!s) return nullptr;
    if (n) memcpy(s, p, size_t(n));
    s[n] = 0;
    return s;
}

// The text forgets its file: kept handle, names and password go; then the new name.
int set_name(HTEXT t, const void* str, bool sethasname) {
    char* name = field_copy(str);
    if (!name) return 0;
    TextLocked lk(t);
    if (t->hfile) {
        CloseHandle(t->hfile);
        t->hfile = nullptr;
    }
    t->lineflags[0] &= ~TLF0_KEPTFILE;
    text_freenames(t);
    t->hasfile = 0;
    t->filename = name;
    if (sethasname) t->hasname = *name ? 1 : 0;
    text_updfiletime(t);
    return 1;
}

int line_changed(HTEXT t) {
    if (!t->linetab) return 0;
    int64_t n = text_linenumof(t, text_getcur(t));
    if (n <= 0) return 0;
    LINEREC* r = text_linerec(t, n, 1);
    return r && (r->lenmark & LINEREC_MARK) ? 1 : 0;
}

}  // namespace

uint8_t tobj_dockindof(uint32_t kindid) {
    for (const DOCKIND& k : kDocKinds)
        if (k.id == kindid && k.settable) return k.value;
    return 0;
}

uint32_t tobj_dockindid(uint8_t dockind) {
    for (const DOCKIND& k : kDocKinds)
        if (k.value == dockind && k.readable) return k.id;
    return 0;
}

HTEXT tobj_props(HTEXT t) { return t && (t->propflags & PROPF_RECORD) ? t->props : nullptr; }

int tobj_propsetint(HTEXT t, uint32_t id, intptr_t v) {
    switch (id) {
    case TP_VIEW: t->view = reinterpret_cast<HVIEW>(v); return 1;
    case TP_CODE: t->code = uint32_t(v); return 1;
    case TP_NEWLINE: t->newline = v == 126 ? 1 : v == 438 ? 2 : 0; return 1;
    case TP_PROPS:
        if (v && !tobj_props(t)) {
            if (!t->props) t->props = text_new();
            if (t->props) t->propflags |= PROPF_RECORD;
        }
        return 0;
    case TP_MAILMODE: t->mailmode = v & 3; return 1;
    case TP_TEXTHEADER: t->textheader = v & 1; return 1;
    case TP_FLAVOUR: t->kind = v == 86893561 ? 1 : v == 13303 ? 3 : 0; return 1;
    case TP_MODIFIED: t->modified = v & 1; return 1;
    case TP_DOCKIND: {
        uint8_t k = tobj_dockindof(uint32_t(v));
        if (!k) {
            t->b32 &= ~DOCKIND_SET;
            return 0;
        }
        t->dockind = k;
        t->b32 |= DOCKIND_SET;
        return 1;
    }
    case TP_LTATTR: t->ltattr = v & 1; return 1;
    case TP_LTHEADIDS:
        t->ltheadids = v != 0;
        text_linetabinit(t);
        return 0;
    case TP_PLAIN: t->plain = v != 0; return 1;
    case TP_WORK: t->kind = v ? 2 : 0; return 1;
    case TP_TABKEYS:
        if (v & 1) t->lineflags[0] |= TLF0_TABKEYS;
        else t->lineflags[0] &= ~TLF0_TABKEYS;
        return 1;
    case TP_PROCDATA:
        // An owned string would be lost, and the new pointer freed as if it were one.
        if (t->ownsdata) {
            free(t->procdata);
            t->ownsdata = 0;
        }
        t->procdata = reinterpret_cast<void*>(v);
        return 1;
    case TP_ONELINE: t->b24 = v & 1; return 1;
    default: break;
    }
    HTEXT r = tobj_props(t);
    return r ? rec_setint(r, key_of(id), int32_t(v)) : 0;
}

intptr_t tobj_propgetint(HTEXT t, uint32_t id) {
    switch (id) {
    case TP_CODE: return t->code;
    case TP_NEWLINE: return t->newline == 1 ? 126 : t->newline == 2 ? 438 : 163734;
    case TP_RDONLY: return t->rdonly;
    case TP_MAILMODE: return t->mailmode;
    case TP_TEXTHEADER: return t->textheader;
    case TP_NEWFILE: return t->newfile;
    case TP_FLAVOUR: return text_road_or(0u, text_roads.content_kind, t);
    case TP_MODIFIED: return t->modified;
    case TP_BULK: return t->bulk;
    case TP_UNTITLED: return t->untitled;
    case TP_DOCKIND: return tobj_dockindid(t->dockind);
    case TP_UNDO: return reinterpret_cast<intptr_t>(t->undo);
    case TP_VIEWKEY: return t->view ? text_road_or<int64_t>(0, text_roads.view_info, t->view, 1890005u) : 0;
    case TP_LINECHANGED: return line_changed(t);
    case TP_MODCOUNT: return t->modcount;
    case TP_REFCOUNT: return t->refcount;
    case TP_PARTWIN: return reinterpret_cast<intptr_t>(t->partwin);
    case TP_PLAIN: return t->plain;
    case TP_WORK: return t->kind;
    case TP_TABKEYS: return (t->lineflags[0] & TLF0_TABKEYS) ? 1 : 0;
    case TP_PROCDATA: return reinterpret_cast<intptr_t>(t->procdata);
    case TP_ONELINE: return t->b24;
    case TP_PROTECTED: return tobj_isprotected(t);
    case TP_PDFEND:
    case TP_PDFSTART: {
        uint64_t a = 0, b = 0;
        if (!svc_pdf_edit_region(t, &a, &b)) return 0;
        return intptr_t(id == TP_PDFSTART ? a : b);
    }
    case TP_HEADERVER: return tobj_headerver(t);
    case TP_ONE: return 1;
    case TP_ZERO: return 0;
    default: break;
    }
    HTEXT r = tobj_props(t);
    return r ? rec_getint(r, key_of(id)) : 0;
}

int tobj_propsetstr(HTEXT t, uint32_t id, const void* str) {
    switch (id) {
    case TP_DATA:
        if (t->ownsdata) {
            free(t->procdata);
            t->procdata = nullptr;
            t->ownsdata = 0;
        }
        // A structure of the object's procedure is not ours to replace.
        if (t->procdata) return 0;
        t->procdata = field_copy(str);
        if (!t->procdata) return 0;
        t->ownsdata = 1;
        return 1;
    case TP_FILENAME: return set_name(t, str, true);
    case TP_NAME: return set_name(t, str, false);
    default: break;
    }
    HTEXT r = tobj_props(t);
    return r ? rec_settext(r, key_of(id), str) : 0;
}

const char* tobj_propgetstr(HTEXT t, uint32_t id) {
    switch (id) {
    case TP_TYPEEXT: return text_road_or<const char*>("", text_roads.text_ext, t);
    case TP_DATA: return t->ownsdata ? static_cast<const char*>(t->procdata) : nullptr;
    case TP_FILENAME: return t->hasname ? t->filename : nullptr;
    case TP_NAME: return t->filename;
    case TP_WNAME: {
        if (!t->hasname || !t->filename) return nullptr;
        uint16_t* w = code_mbtowdup(t->filename);
        if (!w) return nullptr;
        free(t->wfilename);
        t->wfilename = w;
        return reinterpret_cast<const char*>(w);
    }
    default: break;
    }
    HTEXT r = tobj_props(t);
    return r ? rec_gettext(r, key_of(id)) : nullptr;
}
