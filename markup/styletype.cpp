// Text types of texts, the extension a text looks its type up by, the two extension lists
// with their caches, and the item rules of the text-type dialog.
#include "markup/styletype.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/chr.h"
#include "text/path.h"
#include "text/recfield.h"
#include "text/str.h"
#include "host/msg.h"
#include "host/thr.h"
#include "host/winmsg.h"
#include "markup/textstyle.h"
#include "settings/cfgsys.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/proplist.h"
#include "view/dizaro.h"

const RECID style_binary_list_id{0x781B7224u, 0x20430E00u, 0x827E5222u, 0x85FE57C2u};
const RECID style_image_list_id{0x781B7224u, 0x20430E01u, 0x827E537Au, 0x85FE57C2u};

namespace {

constexpr uint32_t HDR_TO = 735;      // the mail recipient header
constexpr uint32_t HDR_URL = 303817;  // the URL header
constexpr int NAMEBUF = 80;
constexpr int32_t REFRESH_MS = 60001;

// ---- The text type ----

bool single_alnum(const char* p, int len) { return len == 1 && (chr_class[uint8_t(*p)] & CHR_ALNUM); }

// Where the value ends in ".", a letter and then letters and digits; npos when it does not.
// Steps by characters: a trail byte of a two-byte character may look like a letter.
size_t subject_ext(const char* s, size_t n) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < n;) {
        int len = code_charlen(s + i);
        if (len < 1 || size_t(len) > n - i) len = 1;
        if (len == 1 && s[i] == '.') {
            dot = i;
        } else if (dot != std::string::npos) {
            bool first = i == dot + 1;
            if (!single_alnum(s + i, len) || (first && !(chr_class[uint8_t(s[i])] & CHR_ALPHA))) dot = std::string::npos;
        }
        i += size_t(len);
    }
    return dot != std::string::npos && dot + 1 < n ? dot : std::string::npos;
}

// ---- The list caches ----

struct EXTCACHE {
    THRMUTEX mutex;
    uint32_t stamp = 0;  // GetTickCount of the last read; 0 never read
    std::shared_ptr<const std::string> list;
    // Every list handed out stays alive: readers keep the bare pointer beyond a refresh. A
    // list is replaced only when the record's list really changed, so this grows only with
    // the user's own changes.
    std::vector<std::shared_ptr<const std::string>> retired;
    EXTCACHE() { thr_mutex_init(&mutex); }
};

EXTCACHE& image_cache() {
    static EXTCACHE c;
    return c;
}
EXTCACHE& nontext_cache() {
    static EXTCACHE c;
    return c;
}

struct Locked {
    THRMUTEX* m;
    explicit Locked(EXTCACHE& c) : m(&c.mutex) { thr_lock(m); }
    ~Locked() { thr_unlock(m); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

bool fresh(const EXTCACHE& c, uint32_t now) { return c.stamp != 0 && int32_t(now - c.stamp) < REFRESH_MS; }

void replace(EXTCACHE& c, const std::string* value) {
    if (!value) {
        if (c.list) c.retired.push_back(std::move(c.list));
        c.list.reset();
        return;
    }
    if (c.list && *c.list == *value) return;
    if (c.list) c.retired.push_back(std::move(c.list));
    c.list = std::make_shared<const std::string>(*value);
}

// A list of the system record; false when missing. Called with the image list's lock held,
// so that the record is read by one thread at a time and never while the lists are written.
bool read_list(uint32_t key, std::string* out) {
    HTEXT sys = cfg_sys_record();
    int64_t n = 0;
    const char* p = sys ? reinterpret_cast<const char*>(rec_get(sys, key, REC_IDKEY | REC_BODY | REC_RAW, &n)) : nullptr;
    bool found = p && n > 0;
    if (found) out->assign(p, size_t(n));
    text_free(sys);
    return found;
}

void refresh_image(EXTCACHE& img, uint32_t now) {
    std::string list;
    bool has = read_list(STYLE_SYS_IMAGEEXTS, &list);
    img.stamp = now;
    replace(img, has ? &list : nullptr);
}

const char* list_of(const EXTCACHE& c) { return c.list ? c.list->c_str() : nullptr; }

}  // namespace

HTEXT style_text_type(HTEXT t) {
    if (!t) return nullptr;
    if (!t->texttype && !t->notypeauto) style_assign(t, nullptr, nullptr);
    return t->texttype;
}

int32_t style_type_int(HTEXT t, uint32_t key) {
    HTEXT type = style_text_type(t);
    return type ? rec_getint(type, key) : 0;
}

int32_t style_type_int2(HTEXT t, uint32_t key) {
    int32_t v = style_type_int(t, key);
    return v == TYPE_AUTOINDENT_OLD4 ? 4 : v;
}

char* style_type_str(HTEXT t, uint32_t key) {
    HTEXT type = style_text_type(t);
    return type ? rec_getdup(type, key) : nullptr;
}

int style_copy_name(char* buf, const void* name, int size) {
    if (!buf || size <= 0) return 0;
    int64_t n = 0;
    const char* p = name ? text_fieldptr(name, &n) : nullptr;
    if (!p) n = 0;
    int64_t i = 0;
    while (i < n && i < size - 1 && p[i] && p[i] != '\t' && p[i] != '\r' && p[i] != '\n') i++;
    if (i) memcpy(buf, p, size_t(i));
    buf[i] = 0;
    return int(i);
}

const char* style_text_ext(HTEXT t) {
    if (!t) return "";
    if (t->mailmode == 0 && t->filename) {
        const char* e = path_ext(t->filename);
        return e ? e : "";
    }
    if (t->mailmode == 0 && !t->recform) return "";
    if (t->dockind == 1 || t->dockind == 2) return ".htm";
    int64_t n = 0;
    auto* subj = reinterpret_cast<const char*>(rec_get(t, REC_HDR_SUBJECT, REC_MAILNAME | REC_RAW, &n));
    if (subj && n > 0) {
        size_t dot = subject_ext(subj, size_t(n));
        if (dot != std::string::npos) {
            if (!t->namebuf && !(t->namebuf = static_cast<char*>(malloc(NAMEBUF)))) return "";
            size_t len = std::min(size_t(n) - dot, size_t(NAMEBUF - 1));
            memcpy(t->namebuf, subj + dot, len);
            t->namebuf[len] = 0;
            return t->namebuf;
        }
    }
    if (rec_hashdr(t, HDR_TO) || rec_hashdr(t, HDR_URL)) return ".mail";
    return "";
}

// ---- Extension lists ----

char* style_ext_list(const RECID* id) {
    if (!id) return nullptr;
    uint32_t key = 0;
    if (rec_idcmp(id, &style_binary_list_id) == 0) key = STYLE_SYS_BINARYEXTS;
    else if (rec_idcmp(id, &style_image_list_id) == 0) key = STYLE_SYS_IMAGEEXTS;
    if (!key) return nullptr;
    Locked lk(image_cache());
    std::string list;
    return read_list(key, &list) ? str_dupn(list.data(), list.size()) : nullptr;
}

const char* style_image_exts() {
    EXTCACHE& img = image_cache();
    Locked lk(img);
    uint32_t now = GetTickCount();
    if (!fresh(img, now)) refresh_image(img, now);
    return list_of(img);
}

const char* style_binary_exts() {
    EXTCACHE& nt = nontext_cache();
    Locked lk(nt);
    uint32_t now = GetTickCount();
    if (fresh(nt, now)) return list_of(nt);
    nt.stamp = now;
    // Both lists are read at one moment, so the non-text list never joins an older image
    // list to a newer binary list; the image cache takes the list read here.
    EXTCACHE& img = image_cache();
    Locked ilk(img);
    std::string binary;
    bool hasbinary = read_list(STYLE_SYS_BINARYEXTS, &binary);
    refresh_image(img, now);
    const std::string* image = img.list.get();
    std::string joined;
    if (hasbinary)
        joined = binary + " .bk " + (image ? *image : std::string());
    else if (image)
        joined = *image;
    replace(nt, joined.empty() ? nullptr : &joined);
    return list_of(nt);
}

int style_ext_in_list(const char* list, const char* ext) {
    if (!list || !ext || !*ext) return 0;
    size_t n = strlen(ext);
    for (const char* p = list; (p = str_istrfind(p, ext)) != nullptr; p += n) {
        char after = p[n];
        if (after == ';' || after == ' ' || after == '\t' || after == 0) return 1;
    }
    return 0;
}

int style_is_binary_ext(const char* ext) {
    Locked lk(nontext_cache());
    return style_ext_in_list(style_binary_exts(), ext);
}

int style_is_image_ext(const char* ext) {
    Locked lk(image_cache());
    return style_ext_in_list(style_image_exts(), ext);
}

int style_is_image_field(const void* field) {
    int64_t n = 0;
    const char* p = field ? text_fieldptr(field, &n) : nullptr;
    if (!p || n <= 0) return 0;
    std::string copy(p, size_t(n));
    return style_is_image_ext(copy.c_str());
}

int style_ext_lists_set(const char* binary, const char* image) {
    Locked nlk(nontext_cache());
    Locked ilk(image_cache());
    HTEXT sys = cfg_sys_record();
    if (!sys) return 0;
    const char* values[2] = {binary, image};
    const uint32_t keys[2] = {STYLE_SYS_BINARYEXTS, STYLE_SYS_IMAGEEXTS};
    for (int i = 0; i < 2; i++) {
        if (values[i] && *values[i]) rec_settext(sys, keys[i], values[i]);
        else rec_delete(sys, keys[i]);
    }
    int ok = text_saveifdirty(sys);
    text_free(sys);
    return ok;
}

void style_ext_caches_expire() {
    Locked nlk(nontext_cache());
    Locked ilk(image_cache());
    nontext_cache().stamp = image_cache().stamp = 0;
}

// ---- The text-type settings dialog ----

int64_t style_type_dlg_proc(HWND list, uint32_t msg, uint64_t command, int64_t, void*) {
    HVIEW v = list ? list->view : nullptr;
    if (!v || msg != WM_PROPCMD || (command != PROPEV_CHANGED && command != PROPEV_LOADED)) return 0;
    const bool all = command == PROPEV_LOADED;
    const uint32_t changed = all ? 0 : uint32_t(prop_cur_int(v, PROPK_ID));
    auto rule = [&](uint32_t key) { return all || changed == key; };
    if (rule(TYPE_NOTATION)) prop_set_able(v, TYPE_QUOTEDLINKS, prop_get_int(v, TYPE_NOTATION) != 854);
    if (rule(TYPE_HEADMODE)) {
        int on = prop_get_int(v, TYPE_HEADMODE) == 1;
        for (uint32_t k = TYPE_HEADPAT1; k < TYPE_HEADPAT1 + 6; k++) prop_set_able(v, k, on);
    }
    if (rule(TYPE_DISPMODE)) prop_set_able(v, TYPE_DISPVALUE, prop_get_int(v, TYPE_DISPMODE) == 8124);
    if (rule(TYPE_TAGRULES2)) {
        int on = prop_get_int(v, TYPE_TAGRULES2) != 0;
        prop_set_able(v, 5291018, on);
        prop_set_able(v, 1103845418, on);
    }
    if (rule(TYPE_OPTIONS2)) {
        int on = prop_get_int(v, TYPE_OPTIONS2) != 0;
        prop_set_able(v, 6162769, on);
        prop_set_able(v, 248048118, on);
    }
    return 1;
}
