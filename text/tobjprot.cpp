// Protected documents: the header line, the encoder and decoder of the body, the unlock
// loop and the password dialogs. Every copy of a password made here is wiped before its
// memory goes back; none is ever traced or written.
#include "text/tobjprot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "text/fileutil.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/lz.h"
#include "text/roads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "text/textstr.h"
#include "text/tobj.h"

// パスワードは次の条件に対応します。・改行コード「CR+LF」・文字コード「シフトJIS」「UTF-8」「EUC」「JIS」・部分読み込み「なし」
const char TOBJ_MSG_LIMITS[] =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xCD\x8E\x9F\x82\xCC\x8F\xF0\x8C\x8F\x82\xC9\x91\xCE\x89\x9E\x82\xB5\x82\xDC"
    "\x82\xB7\x81" "B\x81" "E\x89\xFC\x8Ds\x83R\x81[\x83h\x81uCR+LF\x81v\x81" "E\x95\xB6\x8E\x9A\x83R\x81[\x83h\x81u"
    "\x83V\x83t\x83gJIS\x81v\x81uUTF-8\x81v\x81uEUC\x81v\x81uJIS\x81v\x81" "E\x95\x94\x95\xAA\x93\xC7\x82\xDD\x8D\x9E"
    "\x82\xDD\x81u\x82\xC8\x82\xB5\x81v";

namespace {

// Messages, dialog titles and item lines in the internal code.
// パスワードが間違っています
const char MSG_WRONG[] = "\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x8A\xD4\x88\xE1\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// パスワードには、5～10字の英数字記号を指定してください。
const char MSG_BADFORM[] =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xC9\x82\xCD\x81" "A5\x81`10\x8E\x9A\x82\xCC\x89p\x90\x94\x8E\x9A\x8BL\x8D\x86"
    "\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// 1回目の指定と違うので取り消します
const char MSG_DIFFER[] =
    "1\x89\xF1\x96\xDA\x82\xCC\x8Ew\x92\xE8\x82\xC6\x88\xE1\x82\xA4\x82\xCC\x82\xC5\x8E\xE6\x82\xE8\x8F\xC1\x82\xB5"
    "\x82\xDC\x82\xB7";
// パスワードを解除しました。次回の保存から暗号化が解かれます
const char MSG_REMOVED[] =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\x8E\x9F\x89\xF1"
    "\x82\xCC\x95\xDB\x91\xB6\x82\xA9\x82\xE7\x88\xC3\x8D\x86\x89\xBB\x82\xAA\x89\xF0\x82\xA9\x82\xEA\x82\xDC\x82\xB7";
// パスワードをセットしました。次回の保存から暗号化されます
const char MSG_SET[] =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x83Z\x83" "b\x83g\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81" "B\x8E\x9F\x89\xF1"
    "\x82\xCC\x95\xDB\x91\xB6\x82\xA9\x82\xE7\x88\xC3\x8D\x86\x89\xBB\x82\xB3\x82\xEA\x82\xDC\x82\xB7";
// 指定したパスワードは使用できません。\nもっと長いものを指定してください。全角文字は使用できないので、使っていたら削除してください。
const char MSG_NOKEY[] =
    "\x8Ew\x92\xE8\x82\xB5\x82\xBD\x83p\x83X\x83\x8F\x81[\x83h\x82\xCD\x8Eg\x97p\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
    "\x82\xF1\x81" "B\n\x82\xE0\x82\xC1\x82\xC6\x92\xB7\x82\xA2\x82\xE0\x82\xCC\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\x91S\x8Ap\x95\xB6\x8E\x9A\x82\xCD\x8Eg\x97p\x82\xC5\x82\xAB\x82\xC8"
    "\x82\xA2\x82\xCC\x82\xC5\x81" "A\x8Eg\x82\xC1\x82\xC4\x82\xA2\x82\xBD\x82\xE7\x8D\xED\x8F\x9C\x82\xB5\x82\xC4"
    "\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// 文書のパスワード / 確認のためもう一度入力してください / 文書をパスワードで暗号化
const char TITLE_OPEN[] = "\x95\xB6\x8F\x91\x82\xCC\x83p\x83X\x83\x8F\x81[\x83h";
const char TITLE_CONFIRM[] =
    "\x8Am\x94" "F\x82\xCC\x82\xBD\x82\xDF\x82\xE0\x82\xA4\x88\xEA\x93x\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
    "\x82\xB3\x82\xA2";
const char TITLE_SET[] = "\x95\xB6\x8F\x91\x82\xF0\x83p\x83X\x83\x8F\x81[\x83h\x82\xC5\x88\xC3\x8D\x86\x89\xBB";
// .パスワード / FNAME ファイル名 / PASSWD パスワード strpw
const char ITEM_CAPTION[] = ".\x83p\x83X\x83\x8F\x81[\x83h\n";
const char ITEM_FNAME[] = "FNAME\t\x83t\x83@\x83" "C\x83\x8B\x96\xBC\t\n";
const char ITEM_PASSWD[] = "PASSWD\t\x83p\x83X\x83\x8F\x81[\x83h\tstrpw\n";
// .パスワードを入力してください
const char ITEM_ENTER[] =
    ".\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n";
// .5～10字の英数字記号で指定してください。 / .パスワードが違うと、文書が開けなくなります。 /
// .パスワードをクリアすると暗号化を解除します。
const char ITEM_SETRULES[] =
    ".5\x81`10\x8E\x9A\x82\xCC\x89p\x90\x94\x8E\x9A\x8BL\x8D\x86\x82\xC5\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE"
    "\x82\xB3\x82\xA2\x81" "B\n"
    ".\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x88\xE1\x82\xA4\x82\xC6\x81" "A\x95\xB6\x8F\x91\x82\xAA\x8AJ\x82\xAF\x82\xC8"
    "\x82\xAD\x82\xC8\x82\xE8\x82\xDC\x82\xB7\x81" "B\n"
    ".\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x83N\x83\x8A\x83" "A\x82\xB7\x82\xE9\x82\xC6\x88\xC3\x8D\x86\x89\xBB\x82\xF0"
    "\x89\xF0\x8F\x9C\x82\xB5\x82\xDC\x82\xB7\x81" "B\n";

constexpr char PREFIX[] = "text-header:";
constexpr size_t PREFIXLEN = sizeof PREFIX - 1;
constexpr char NEWHEADER[] = "text-header: 1.00\n";
constexpr int64_t VERSIONSCAN = 64;   // bytes of a first line enough to read the version
constexpr int64_t NAMESCAN = 256;     // ... and to see whether it is a field line
constexpr uint32_t OPT_FOCUS = 4662;  // option: the field the dialog opens on
constexpr uint32_t VOP_CHANGED = 34038581;  // view operation: the document's state changed
constexpr uint32_t ONELINE_INT = REC_ONELINE | REC_IDKEY | REC_INT;
constexpr uint32_t WRITE_STEP = 1u << 30;
constexpr int ASKS = 3;

// ---- Secrets ----

struct Secret {
    std::string s;
    Secret() = default;
    explicit Secret(std::string v) : s(std::move(v)) {}
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { explicit_bzero(s.data(), s.size()); }
};

struct Keys {
    uint32_t w[2] = {0, 0};
    ~Keys() { explicit_bzero(w, sizeof w); }
};

void wipe_free(char*& s) {
    if (s) {
        explicit_bzero(s, strlen(s));
        free(s);
    }
    s = nullptr;
}

// Releases a text made here whose content may hold a password.
void wipe_text(HTEXT t) {
    if (!t) return;
    if (t->buf) explicit_bzero(t->buf, t->buffsize);
    text_free(t);
}

// ---- Bytes of a text ----

// The bytes of a logical range, copied across the gap.
std::string bytes(HTEXT t, int64_t a, int64_t b) {
    std::string s;
    int64_t pc[4];
    int k = text_splitrange(t, a, b, pc);
    for (int i = 0; i < k; i++) s.append(t->buf + pc[2 * i], static_cast<size_t>(pc[2 * i + 1] - pc[2 * i]));
    return s;
}

// A logical range as one piece: in place when the gap leaves it whole, else a copy that is
// wiped when it goes (the range may be a document's plain body).
struct Span {
    const char* p = nullptr;
    int64_t n = 0;
    char* owned = nullptr;
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;
    Span(HTEXT t, int64_t a, int64_t b) {
        int64_t pc[4];
        int k = text_splitrange(t, a, b, pc);
        if (k == 1) {
            p = t->buf + pc[0];
            n = pc[1] - pc[0];
        } else if (k == 2) {
            int64_t n1 = pc[1] - pc[0], n2 = pc[3] - pc[2];
            owned = static_cast<char*>(malloc(static_cast<size_t>(n1 + n2)));
            if (!owned) return;
            memcpy(owned, t->buf + pc[0], static_cast<size_t>(n1));
            memcpy(owned + n1, t->buf + pc[2], static_cast<size_t>(n2));
            p = owned;
            n = n1 + n2;
        }
    }
    ~Span() {
        if (owned) {
            explicit_bzero(owned, static_cast<size_t>(n));
            free(owned);
        }
    }
    bool ok(int64_t want) const { return n == want && (p || want == 0); }
};

// The line holding a physical position: its logical start and its length with the break.
bool line_at(HTEXT t, int64_t phys, int64_t* at, int64_t* n) {
    if (!t || !t->buf || phys < 0) return false;
    *at = text_logpos(t, phys);
    *n = text_linelenat(t, phys);
    return *at >= 0;
}

bool first_line(HTEXT t, int64_t* at, int64_t* n) { return t && line_at(t, text_topphys(t), at, n); }

int hdrparse_at(HTEXT t, int64_t at, int64_t n) {
    return tobj_hdrparse(bytes(t, at, at + std::min(n, VERSIONSCAN)).c_str());
}

// The right password gives a text with an empty line near its start: CR LF CR LF in the
// first TOBJ_CHECKSPAN bytes of the header bytes followed by the body.
bool passes_check(std::string_view head, const char* body, int64_t n) {
    std::string probe(head.substr(0, static_cast<size_t>(TOBJ_CHECKSPAN)));
    int64_t more = std::min<int64_t>(n, TOBJ_CHECKSPAN - static_cast<int64_t>(probe.size()));
    if (more > 0) probe.append(body, static_cast<size_t>(more));
    bool found = probe.find("\r\n\r\n") != std::string::npos;
    explicit_bzero(probe.data(), probe.size());
    return found;
}

// One header line as a one-line record of its own.
struct Line {
    HTEXT r = text_new();
    explicit Line(const std::string& line) {
        auto n = static_cast<int64_t>(line.size());
        if (r && text_addbytes(r, line.data(), n) != n) {
            text_free(r);
            r = nullptr;
        }
        if (r) text_rewind(r);
    }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;
    ~Line() { text_free(r); }
    bool has(uint32_t id) const { return r && rec_hasfield(r, id, REC_ONELINE | REC_IDKEY); }
    int32_t get(uint32_t id) const { return r ? static_cast<int32_t>(rec_get(r, id, ONELINE_INT, nullptr)) : 0; }
    bool set(uint32_t id, int32_t v) {
        text_rewind(r);
        return r && rec_set(r, id, ONELINE_INT, v);
    }
    bool drop(uint32_t id) {
        text_rewind(r);
        return r && rec_deletefield(r, id, REC_ONELINE | REC_IDKEY);
    }
    std::string str() const { return r ? bytes(r, 0, text_len(r)) : std::string(); }
};

// The integer item of one header line, read as a one-line record.
int32_t line_item(const std::string& line, uint32_t id) { return Line(line).get(id); }

uint32_t body_crc(const char* p, int64_t n) { return text_road_or(0u, text_roads.crc32, static_cast<const void*>(p), n, 0xFFFFFFFFu); }

// The header line a protected form stores: marked protected whatever the text's item says
// (the loader unlocks only a marked header), with the check value of the plain body.
// Empty on failure.
std::string stored_header(const std::string& head, const char* body, int64_t n) {
    Line l(head);
    if (!l.r) return {};
    if (!l.get(TOBJ_PASSWD) && !l.set(TOBJ_PASSWD, 1)) return {};
    if (!l.set(TOBJ_PWCRC, static_cast<int32_t>(body_crc(body, n)))) return {};
    return l.str();
}

// Whether the decoded body is the one stored: by the check value when the header holds
// one, else by the empty line of older forms. The header without the check item goes to
// *plainhead.
bool right_body(const std::string& head, const char* plain, int64_t got, std::string* plainhead) {
    Line l(head);
    if (!l.r) return false;
    if (!l.has(TOBJ_PWCRC)) {
        *plainhead = head;
        return passes_check(head, plain, got);
    }
    if (static_cast<uint32_t>(l.get(TOBJ_PWCRC)) != body_crc(plain, got)) return false;
    // The item as the encoder appends it goes whole, its TAB too.
    size_t item = head.find("\tPWCRC:");
    if (item != std::string::npos) {
        size_t end = head.find_first_of("\t\r\n", item + 1);
        *plainhead = head.substr(0, item) + head.substr(end == std::string::npos ? head.size() : end);
    } else {
        if (!l.drop(TOBJ_PWCRC)) return false;
        *plainhead = l.str();
    }
    return true;
}

// A new work text of the head bytes and n more, the cursor at the top; null on failure.
HTEXT joined(std::string_view head, const char* p, int64_t n) {
    HTEXT t = text_new();
    if (!t) return nullptr;
    auto hn = static_cast<int64_t>(head.size());
    if (text_addbytes(t, head.data(), hn) != hn || text_addbytes(t, p, n) != n) {
        text_free(t);
        return nullptr;
    }
    text_rewind(t);
    t->modified = 0;
    return t;
}

bool write_all(HANDLE h, const char* p, int64_t n) {
    while (n > 0) {
        uint32_t step = static_cast<uint32_t>(std::min<int64_t>(n, WRITE_STEP));
        if (file_write(h, p, step) != step) return false;
        p += step;
        n -= step;
    }
    return true;
}

// The password the record's dialog field holds, copied.
std::string dialog_value(HTEXT rec) {
    int64_t n = 0;
    const char* v = rec_getraw(rec, TOBJ_PASSWD, &n);
    return v && n > 0 ? std::string(v, static_cast<size_t>(n)) : std::string();
}

bool valid_password(const std::string& v) {
    if (v.size() < 5 || v.size() > 10) return false;
    return std::all_of(v.begin(), v.end(), [](char c) {
        auto b = static_cast<unsigned char>(c);
        return b >= 0x20 && b <= 0x7F;
    });
}

void set_item(HTEXT t, int32_t value) {
    text_rewind(t);
    rec_set(t, TOBJ_PASSWD, ONELINE_INT, value);
}

}  // namespace

// ---- The header line ----

int tobj_hdrparse(const char* s) {
    if (!s || strncmp(s, PREFIX, PREFIXLEN) != 0) return 0;
    const char* p = s + PREFIXLEN;
    while (*p == ' ' || *p == '\t') p++;
    int64_t v = str_atoi(p);
    // No number, or none that makes sense, is the first version.
    return v < 1 ? 1 : static_cast<int>(std::min<int64_t>(v, INT32_MAX));
}

int tobj_headerver(HTEXT t) {
    int64_t at = 0, n = 0;
    if (!first_line(t, &at, &n)) return 0;
    return hdrparse_at(t, at, n);
}

int32_t tobj_hdritem(HTEXT t, uint32_t id) {
    int64_t at = 0, n = 0;
    if (!first_line(t, &at, &n) || !hdrparse_at(t, at, n)) return 0;
    return line_item(bytes(t, at, at + n), id);
}

int tobj_addheader(HTEXT t) {
    if (!t || tobj_headerver(t)) return 0;
    int64_t at = 0, n = 0;
    bool field = false;
    if (first_line(t, &at, &n)) field = rec_namecolon(bytes(t, at, at + std::min(n, NAMESCAN)).c_str()) != nullptr;
    text_rewind(t);
    if (text_addstr(t, NEWHEADER) <= 0) return 0;
    t->textheader = 1;
    if (field) return 1;
    text_addnl(t);
    return 2;
}

int tobj_isprotected(HTEXT t) { return tobj_hdritem(t, TOBJ_PASSWD); }

int tobj_lineprotected(HTEXT t) {
    if (!t || !t->buf) return 0;
    int64_t at = 0, n = 0;
    if (!line_at(t, text_linestart(t, static_cast<int64_t>(t->cur)), &at, &n) || !hdrparse_at(t, at, n)) return 0;
    return line_item(bytes(t, at, at + n), TOBJ_PASSWD);
}

int tobj_decodecheck(HTEXT t) {
    if (!t || !t->buf) return 0;
    std::string s = bytes(t, 0, std::min(text_len(t), TOBJ_CHECKSPAN));
    bool ok = passes_check(s, nullptr, 0);
    explicit_bzero(s.data(), s.size());
    return ok ? 1 : 0;
}

// ---- Decoding and encoding ----

HTEXT tobj_decode(HTEXT t, const void* password, int mode) {
    Keys k;
    if (!t || !t->buf || !lz_password_words(password, k.w)) return nullptr;
    int64_t at = 0, n = 0;
    if (!first_line(t, &at, &n)) return nullptr;
    int64_t from = at + n, to = text_len(t);
    int64_t got = 0;
    char* plain = nullptr;
    {
        Span body(t, from, to);
        if (!body.ok(to - from)) return nullptr;
        plain = lz_unpack(body.p, body.n, &got, k.w);
    }
    if (!plain) return nullptr;
    std::string head = bytes(t, at, from), plainhead;
    HTEXT result = nullptr;
    if (right_body(head, plain, got, &plainhead)) {
        if (mode == TDC_NEWTEXT) {
            result = joined(plainhead, plain, got);
        } else {
            // The decoded body goes in before the packed one goes, so that a failure midway
            // leaves the text as it was; then the header loses its check item.
            text_setcur(t, to);
            int64_t added = text_addbytes(t, plain, got);
            auto hn = static_cast<int64_t>(plainhead.size());
            if (added == got && plainhead != head) {
                text_setcur(t, from);
                int64_t put = text_addbytes(t, plainhead.data(), hn);
                if (put == hn) {
                    from += hn;
                    to += hn;
                    text_setcur(t, at);
                    text_delete(t, static_cast<int64_t>(head.size()));
                    from -= static_cast<int64_t>(head.size());
                    to -= static_cast<int64_t>(head.size());
                } else {
                    text_setcur(t, to + std::max<int64_t>(put, 0));
                    text_delete(t, added);
                    if (put > 0) {
                        text_setcur(t, from);
                        text_delete(t, put);
                    }
                    added = -1;
                }
            }
            if (added == got) {
                text_setcur(t, from);
                text_delete(t, to - from);
                text_rewind(t);
                t->modified = 0;
                result = reinterpret_cast<HTEXT>(static_cast<intptr_t>(1));
            } else if (added > 0) {
                text_setcur(t, to);
                text_delete(t, added);
            }
        }
    }
    explicit_bzero(plain, static_cast<size_t>(got));
    free(plain);
    if (result) {
        char* copy = text_fielddup(password);
        wipe_free(t->password);
        t->password = copy;
    }
    return result;
}

HTEXT tobj_encode(HTEXT t, HANDLE h) {
    Keys k;
    if (!t || !t->password || !lz_password_words(t->password, k.w)) return nullptr;
    int64_t at = 0, n = 0;
    if (!tobj_headerver(t) || !first_line(t, &at, &n)) return nullptr;
    int64_t from = at + n, to = text_len(t);
    std::string head = bytes(t, at, from);
    char* block = nullptr;
    int64_t blocklen = 0;
    {
        Span body(t, from, to);
        if (!body.ok(to - from)) return nullptr;
        // A form that no password would open again is never made: besides the header line
        // it needs an empty line near its start.
        if (!passes_check(head, body.p, body.n)) return nullptr;
        head = stored_header(head, body.p, body.n);
        if (head.empty()) return nullptr;
        block = lz_pack(body.p, body.n, &blocklen, k.w);
    }
    if (!block) return nullptr;
    HTEXT result = nullptr;
    if (h) {
        if (write_all(h, head.data(), static_cast<int64_t>(head.size())) && write_all(h, block, blocklen))
            result = reinterpret_cast<HTEXT>(static_cast<intptr_t>(1));
    } else {
        result = joined(head, block, blocklen);
    }
    free(block);
    return result;
}

// ---- Unlocking ----

int tobj_unlock(HTEXT t) {
    if (!t) return 0;
    if (HTEXT list = text_road_or<HTEXT>(nullptr, text_roads.passwords)) {
        text_rewind(list);
        for (;;) {
            if (HTEXT d = tobj_decode(t, list, TDC_NEWTEXT)) {
                text_clear(t);
                text_instext(t, d);
                t->modified = 0;
                text_free(d);
                wipe_text(list);
                return 1;
            }
            if (!text_linedown(list)) break;
        }
        wipe_text(list);
    }
    for (int i = 0; i < ASKS; i++) {
        int r = tobj_askpassword(t);
        if (r == static_cast<int>(TOBJ_CANCELLED)) return 0;
        if (r) return r;
        text_message("%s", MSG_WRONG);
    }
    return 0;
}

int tobj_askpassword(HTEXT t) {
    if (!t) return 0;
    HTEXT rec = rec_new();
    if (!rec) return 0;
    if (const char* name = tobj_getstr(t, TP_FILENAME)) rec_settext(rec, TOBJ_FNAME, name);
    int r = static_cast<int>(TOBJ_CANCELLED);
    if (tobj_pwdialog(rec, TPW_OPEN)) {
        Secret pw(dialog_value(rec));
        r = tobj_decode(t, pw.s.c_str(), TDC_INPLACE) ? 1 : 0;
    }
    wipe_text(rec);
    return r;
}

// ---- The password dialog and the command ----

int tobj_pwdialog(HTEXT rec, int mode) {
    if (!rec) return 0;
    std::string items = ITEM_CAPTION;
    if (mode & TPW_OPEN) items += ITEM_FNAME;
    items += ITEM_PASSWD;
    items += mode ? ITEM_ENTER : ITEM_SETRULES;
    const char* title = mode == TPW_SET ? TITLE_SET : (mode & TPW_OPEN) ? TITLE_OPEN : TITLE_CONFIRM;
    HTEXT opts = rec_new();
    if (!opts) return 0;
    rec_setint(opts, OPT_FOCUS, static_cast<int32_t>(TOBJ_PASSWD));
    int ok = text_road_or(0, text_roads.prop_dialog, rec, static_cast<const void*>(title), static_cast<const void*>(items.c_str()), opts);
    text_free(opts);
    if (!ok) return 0;
    Secret v(dialog_value(rec));
    if (v.s.empty() && mode == TPW_SET) return 1;
    if (!valid_password(v.s)) {
        text_message("%s", MSG_BADFORM);
        return 0;
    }
    return 1;
}

int tobj_setpassword(HTEXT t) {
    if (!t) return 0;
    if (t->newline != 0 || t->partwin) {
        text_message("%s", TOBJ_MSG_LIMITS);
        return 0;
    }
    HTEXT rec = rec_new();
    if (!rec) return 0;
    if (t->password && *t->password) rec_settext(rec, TOBJ_PASSWD, t->password);
    if (!tobj_pwdialog(rec, TPW_SET)) {
        wipe_text(rec);
        return 0;
    }
    Secret pw(dialog_value(rec));
    wipe_text(rec);
    if (!pw.s.empty()) {
        HTEXT again = rec_new();
        bool confirmed = again && tobj_pwdialog(again, TPW_CONFIRM);
        Secret second(confirmed ? dialog_value(again) : std::string());
        wipe_text(again);
        if (!confirmed) return 0;
        if (text_cmp(pw.s.c_str(), second.s.c_str()) != 0) {
            text_message("%s", MSG_DIFFER);
            return 0;
        }
    }

    int64_t line = text_curline(t);
    int result = 0;
    Keys k;
    if (pw.s.empty()) {
        bool had = t->password != nullptr;
        wipe_free(t->password);
        if (tobj_headerver(t)) set_item(t, 0);
        if (had) text_message("%s", MSG_REMOVED);
        result = 1;
    } else if (lz_password_words(pw.s.c_str(), k.w)) {
        line += tobj_addheader(t);
        if (tobj_headerver(t)) {
            set_item(t, 1);
            // The right password is told by an empty line near the start: a text whose
            // header block never ends would be locked for good once saved.
            int64_t at = 0, n = 0;
            if (first_line(t, &at, &n)) {
                Span body(t, at + n, text_len(t));
                if (!passes_check(bytes(t, at, at + n), body.p, body.n)) {
                    text_setcur(t, at + n);
                    if (text_addnl(t) > 0) line++;
                }
            }
            char* copy = text_fielddup(pw.s.c_str());
            wipe_free(t->password);
            t->password = copy;
            text_message("%s", MSG_SET);
            result = 1;
        }
    } else {
        text_message("%s", MSG_NOKEY);
    }
    text_gotoline(t, line);
    if (result) {
        t->modified = 1;
        if (t->view) text_road(text_roads.view_post_op, t->view, VOP_CHANGED);
    }
    return result;
}
