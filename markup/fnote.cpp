// Footnotes. The commands read a snapshot of the text, work out the section and its note
// area in logical offsets, and write their changes from the back of the text to the front,
// so offsets before a change stay valid.
#include "markup/fnote.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/id.h"
#include "base/mem.h"
#include "edit/caret.h"
#include "edit/vcmdserve.h"
#include "edit/newline.h"
#include "edit/viewinfo.h"
#include "markup/styletype.h"
#include "markup/tagrec.h"
#include "markup/heading.h"
#include "text/text.h"
#include "text/textchr.h"
#include "text/tobj.h"
#include "ui/menu.h"
#include "ui/msgbox.h"
#include "ui/statmsg.h"
#include "view/dizaro.h"

namespace {

constexpr uint32_t KEY_MODE = 10751045, KEY_MARK = 8291, KEY_NOTE = 8288;
constexpr int32_t MODE_MARKDOWN = 399648, MODE_END = 2, MODE_LEVEL1 = 316, MODE_LEVEL5 = 320;
constexpr uint32_t PROP_MENUHELP = 2239356292u;
constexpr uint32_t CMD_JUMP2 = 494260, CMD_RENUMBER2 = 30485281, CMD_NEXT2 = 1154288468, CMD_PREV2 = 1154290829;

// 脚注が見つかりません
const char MSG_NOTFOUND[] = "\x8Br\x92\x8D\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// 脚注記号ではありません
const char MSG_NOMARK[] = "\x8Br\x92\x8D\x8BL\x8D\x86\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1";
// 脚注を使用するには、[設定ダイアログ：スタイル]で設定してください。
const char MSG_CONFIG[] =
    "\x8Br\x92\x8D\x82\xF0\x8Eg\x97p\x82\xB7\x82\xE9\x82\xC9\x82\xCD\x81" "A[\x90\xDD\x92\xE8\x83_\x83" "C\x83"
    "A\x83\x8D\x83O\x81" "F\x83X\x83^\x83" "C\x83\x8B]\x82\xC5\x90\xDD\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82"
    "\xB3\x82\xA2\x81" "B";
// 脚注を入力できます。脚注内で改行する場合は、[Shift+Enter]キーで段落内改行をしてください。
const char MSG_TYPE[] =
    "\x8Br\x92\x8D\x82\xF0\x93\xFC\x97\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB7\x81" "B\x8Br\x92\x8D\x93\xE0\x82\xC5\x89"
    "\xFC\x8Ds\x82\xB7\x82\xE9\x8F\xEA\x8D\x87\x82\xCD\x81" "A[Shift+Enter]\x83L\x81[\x82\xC5\x92i\x97\x8E\x93\xE0"
    "\x89\xFC\x8Ds\x82\xF0\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
const char MENU_TEXT[] =
    "FNJUMP\t\x91\xCE\x89\x9E\x82\xB7\x82\xE9\x92\x8D\x82\xD6\x83W\x83\x83\x83\x93\x83v(&J)\n"  // 対応する注へジャンプ
    "FNRNUM\t\x94\xD4\x8D\x86\x82\xF0\x90U\x82\xE8\x92\xBC\x82\xB7(&R)\n"                        // 番号を振り直す
    "--\n"
    "FNPREV\t\x91O\x82\xCC\x8Br\x92\x8D(&P)\n"        // 前の脚注
    "FNNEXT\t\x8E\x9F\x82\xCC\x8Br\x92\x8D(&N)\n";  // 次の脚注

std::map<HVIEW, FNOTESET>& sets() {
    static std::map<HVIEW, FNOTESET> m;
    return m;
}

// Full-width digits are 0x824F ("０") to 0x8258 ("９").
int zdigit(const unsigned char* p) { return p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58 ? p[1] - 0x4F : -1; }
bool line_end(unsigned char c) { return c == 0 || c == '\r' || c == '\n' || c == 0x1A; }

// Copies a pattern into its field, cut at a whole character so a NUL ends it.
uint32_t take_pattern(char (&field)[32], const char* s) {
    memset(field, 0, sizeof field);
    if (!s) return 0;
    size_t n = 0;
    while (s[n]) {
        int l = std::max(1, text_chrlen(s + n));
        if (n + size_t(l) > sizeof field - 1) break;
        n += size_t(l);
    }
    memcpy(field, s, n);
    return uint32_t(n);
}

std::string content(HTEXT t) {
    std::string s;
    if (!t || !t->buf) return s;
    s.append(t->buf, t->gapstart);
    s.append(t->buf + t->gapend, t->buffsize - t->gapend);
    s.resize(size_t(std::min<int64_t>(int64_t(s.size()), text_len(t))));
    return s;
}

// The text of one command: its bytes, line starts and the settings in force.
struct Doc {
    HVIEW v;
    HTEXT t;
    const FNOTESET* fs;
    std::string s;
    std::vector<int64_t> lines;  // line starts; lines.back() may equal s.size() for an empty last line
    std::string eol;

    explicit Doc(HVIEW view) : v(view), t(view->text), fs(fnote_settings(view)), s(content(view->text)) {
        lines.push_back(0);
        for (size_t i = 0; i < s.size(); i++)
            if (s[i] == '\n') lines.push_back(int64_t(i + 1));
        eol = s.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    }
    int64_t size() const { return int64_t(s.size()); }
    const char* at(int64_t p) const { return s.c_str() + p; }
    int64_t line_of(int64_t p) const {
        return int64_t(std::upper_bound(lines.begin(), lines.end(), p) - lines.begin()) - 1;
    }
    int64_t line_end_of(size_t i) const { return i + 1 < lines.size() ? lines[i + 1] : size(); }
    int heading(size_t i) const {
        if (lines[i] >= size()) return 0;
        return outline_heading_level(t, text_physpos(t, lines[i]), nullptr);
    }
    bool starts_section(size_t i) const {
        int h = heading(i);
        return h > 0 && (fs->mode == 1 && (fs->level == 0 || h <= fs->level));
    }
    int mark_at(int64_t p, int64_t* len) const { return fnote_match(at(p), fs->mark, len); }
    int note_at_line(size_t i, int64_t* len = nullptr) const {
        int64_t l = 0;
        int n = lines[i] < size() ? fnote_match(at(lines[i]), fs->note, &l) : 0;
        if (len) *len = l;
        return n;
    }
    // Character starts of [a, b).
    std::vector<int64_t> chars(int64_t a, int64_t b) const {
        std::vector<int64_t> v;
        for (int64_t p = a; p < b; p += std::max(1, text_chrlen(at(p)))) v.push_back(p);
        return v;
    }
};

// A section and its note area: the body is [start, notes), the note area [notes, end); the
// line indexes are of the same bounds.
struct Section {
    int64_t start, notes, end;
    size_t notesline, endline;
    bool empty() const { return notes == end; }
};

Section section_of(const Doc& d, int64_t pos) {
    size_t cl = size_t(d.line_of(pos));
    size_t first = 0, endl = d.lines.size();
    if (d.fs->mode == 1) {
        for (size_t i = cl + 1; i-- > 0;)
            if (d.starts_section(i)) {
                first = i + 1;
                break;
            }
        for (size_t i = first; i < d.lines.size(); i++)
            if (d.starts_section(i)) {
                endl = i;
                break;
            }
        if (endl < first) endl = first;
    }
    Section sec{};
    sec.start = first < d.lines.size() ? d.lines[first] : d.size();
    sec.end = endl < d.lines.size() ? d.lines[endl] : d.size();
    sec.endline = endl;
    // The note lines that end the section; an empty last line at the text's end is no line.
    size_t last = endl;
    if (last == d.lines.size() && last > 0 && d.lines[last - 1] == d.size()) last--;
    size_t i = last;
    while (i > first && d.note_at_line(i - 1) && !d.heading(i - 1)) i--;
    sec.notesline = i;
    if (i == last) {
        sec.notes = sec.end;
        sec.notesline = endl;
    } else {
        sec.notes = d.lines[i];
    }
    return sec;
}

struct Edit {
    int64_t pos, len;
    std::string with;
    bool note = false;  // the new note line
};

// Applies edits given in increasing order, from the back.
void apply_edits(HTEXT t, const std::vector<Edit>& edits) {
    for (size_t k = edits.size(); k-- > 0;) {
        const Edit& e = edits[k];
        text_setcur(t, e.pos);
        if (e.len) text_delete(t, e.len);
        if (!e.with.empty()) {
            text_setcur(t, e.pos);
            text_insert(t, e.with.data(), TI_BYTES | uint32_t(e.with.size()));
        }
    }
}
int64_t shift_before(const std::vector<Edit>& edits, int64_t pos) {
    int64_t d = 0;
    for (const Edit& e : edits)
        if (e.pos < pos || (e.pos == pos && e.len == 0)) d += int64_t(e.with.size()) - std::min(e.len, pos - e.pos);
    return d;
}

std::string format(const char* pattern, int n) {
    char buf[128];
    int len = fnote_format(buf, sizeof buf, pattern, n);
    return std::string(buf, size_t(len));
}

// Renumbers the marks of [a, b) 1, 2, 3 … in reading order; a new mark goes in at `insert`
// (when it lies in the range or at b) and gets number *newnum. Old and new numbers of each
// existing mark go to pairs.
std::vector<Edit> number_marks(const Doc& d, int64_t a, int64_t b, int64_t insert, int* newnum,
                               std::vector<std::pair<int, int>>* pairs) {
    std::vector<Edit> edits;
    int running = 1;
    bool done = insert < 0;
    for (int64_t p = a; p < b;) {
        if (!done && p == insert) {
            *newnum = running;
            edits.push_back({p, 0, format(d.fs->mark, running++)});
            done = true;
        }
        int64_t len = 0;
        if (int n = d.mark_at(p, &len)) {
            if (pairs) pairs->push_back({running, n});
            if (n != running) edits.push_back({p, len, format(d.fs->mark, running)});
            running++;
            p += len;
            continue;
        }
        p += std::max(1, text_chrlen(d.at(p)));
    }
    if (!done && insert == b) {
        *newnum = running;
        edits.push_back({b, 0, format(d.fs->mark, running)});
    }
    return edits;
}

// Where a new note area goes when the section has none: what to write first and where.
int64_t empty_place(const Doc& d, const Section& sec, std::string* lead) {
    lead->clear();
    if (sec.end < d.size()) return sec.end;  // before the heading that ends the section
    if (d.size() > 0 && d.s.back() != '\n') *lead = d.eol;
    return d.size();
}

void finish(HVIEW v, int64_t pos) {
    text_setcur(v->text, std::clamp<int64_t>(pos, 0, text_len(v->text)));
    caret_sync(v);
}

bool configured(HVIEW v) {
    const FNOTESET* fs = fnote_settings(v);
    return fs && fs->mode != 0 && v->text;
}

// The rest of a note line after its pattern, without its line end.
std::string note_rest(const Doc& d, size_t line) {
    int64_t len = 0;
    d.note_at_line(line, &len);
    int64_t a = d.lines[line] + len, b = d.line_end_of(line);
    while (b > a && (d.s[size_t(b - 1)] == '\n' || d.s[size_t(b - 1)] == '\r')) b--;
    return d.s.substr(size_t(a), size_t(b - a));
}

int do_jump(HVIEW v) {
    Doc d(v);
    const int64_t s = std::clamp<int64_t>(caret_offset(v), 0, d.size());
    Section sec = section_of(d, s);
    if (s < sec.notes || sec.empty()) {
        const int64_t ls = d.lines[size_t(d.line_of(s))];
        int num = 0;
        for (int64_t q : [&] {
                 auto c = d.chars(ls, std::min(s + 1, d.size()));
                 std::reverse(c.begin(), c.end());
                 return c;
             }()) {
            if (q > s) continue;
            int64_t len = 0;
            if (int n = d.mark_at(q, &len)) {
                if (q + len >= s) num = n;
                break;
            }
        }
        if (!num) {
            fnote_message(2);
            return 0;
        }
        for (size_t i = sec.notesline; i < sec.endline && i < d.lines.size(); i++)
            if (d.note_at_line(i) == num) {
                finish(v, d.lines[i]);
                return 0;
            }
        fnote_message(1);
        return 0;
    }
    int num = d.note_at_line(size_t(d.line_of(s)));
    if (!num) {
        fnote_message(2);
        return 0;
    }
    for (int64_t p = sec.start; p < sec.notes;) {
        int64_t len = 0;
        if (d.mark_at(p, &len) == num) {
            finish(v, p);
            return 0;
        }
        p += len ? len : std::max(1, text_chrlen(d.at(p)));
    }
    fnote_message(1);
    return 0;
}

int do_step(HVIEW v, bool forward) {
    Doc d(v);
    const int64_t s = std::clamp<int64_t>(caret_offset(v), 0, d.size());
    auto hit = [&](int64_t q) {
        int64_t len = 0;
        if (d.mark_at(q, &len)) return true;
        size_t li = size_t(d.line_of(q));
        return d.lines[li] == q && d.note_at_line(li) != 0;
    };
    std::vector<int64_t> cs = d.chars(0, d.size());
    auto it = std::lower_bound(cs.begin(), cs.end(), s);
    if (forward) {
        for (auto j = (it != cs.end() && *it == s) ? it + 1 : it; j != cs.end(); ++j)
            if (hit(*j)) {
                finish(v, *j);
                return 0;
            }
    } else {
        for (auto j = it; j != cs.begin();) {
            --j;
            if (hit(*j)) {
                finish(v, *j);
                return 0;
            }
        }
    }
    fnote_message(1);
    return 0;
}

int do_renumber(HVIEW v) {
    Doc d(v);
    const int64_t saved = std::clamp<int64_t>(caret_save_pos(v), 0, d.size());
    Section sec = section_of(d, saved);
    int unused = 0;
    std::vector<std::pair<int, int>> pairs;
    std::vector<Edit> edits = number_marks(d, sec.start, sec.notes, -1, &unused, &pairs);

    struct Copied {
        int num;
        std::string rest;
        bool taken = false;
    };
    std::vector<Copied> copied;
    for (size_t i = sec.notesline; i < sec.endline && i < d.lines.size(); i++) {
        if (d.lines[i] >= d.size()) break;
        copied.push_back({d.note_at_line(i), note_rest(d, i)});
    }
    std::string area;
    std::vector<std::string> notes;
    for (auto [now, old] : pairs) {
        std::string line = format(d.fs->note, now);
        for (Copied& c : copied)
            if (!c.taken && c.num == old) {
                c.taken = true;
                line += c.rest;
                break;
            }
        notes.push_back(line);
    }
    std::vector<std::string> orphans;
    for (const Copied& c : copied)
        if (!c.taken && c.num) orphans.push_back(c.rest);
    for (const std::string& o : orphans) area += o + d.eol;
    if (!orphans.empty()) area += d.eol;
    for (const std::string& n : notes) area += n + d.eol;
    int64_t from = sec.notes, len = sec.end - sec.notes;
    std::string lead;
    if (sec.empty()) from = empty_place(d, sec, &lead);
    if (!sec.empty() && sec.end == d.size() && d.s.back() != '\n' && !area.empty())
        area.resize(area.size() - d.eol.size());  // the text ended without a line end
    if (!area.empty() || len) edits.push_back({from, sec.empty() ? 0 : len, lead + area});
    const int64_t shift = shift_before(edits, saved);
    apply_edits(d.t, edits);
    finish(v, saved + shift);
    return 0;
}

}  // namespace

// ---- Settings ----

void fnote_settings_apply(HVIEW v) {
    if (!v) return;
    sets().erase(v);
    HTEXT t = v->text;
    if (!t || v->kind != 0) return;
    const int32_t m = style_type_int(t, KEY_MODE);
    if (!m) return;
    FNOTESET fs{};
    if (m == MODE_MARKDOWN) {
        fs.markdown = 1;
    } else if (m == MODE_END) {
        fs.mode = 2;
    } else {
        fs.mode = 1;
        fs.level = m >= MODE_LEVEL1 && m <= MODE_LEVEL5 ? uint8_t(m - MODE_LEVEL1 + 1) : 0;
    }
    char* mark = style_type_str(t, KEY_MARK);
    char* note = style_type_str(t, KEY_NOTE);
    fs.marklen = take_pattern(fs.mark, mark);
    fs.notelen = take_pattern(fs.note, note);
    mem_free(mark);
    mem_free(note);
    sets()[v] = fs;
}

void fnote_settings_free(HVIEW v) { sets().erase(v); }

void fnote_settings_set(HVIEW v, const FNOTESET& fs) {
    if (v) sets()[v] = fs;
}

FNOTESET* fnote_settings(HVIEW v) {
    auto it = sets().find(v);
    return it == sets().end() ? nullptr : &it->second;
}

// ---- Patterns ----

int fnote_match(const char* p, const char* pattern, int64_t* len) {
    if (len) *len = 0;
    if (!p || !pattern) return 0;
    const auto* q = reinterpret_cast<const unsigned char*>(pattern);
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    int64_t n = 0;
    int number = 0;
    while (*q && !line_end(s[n])) {
        if (*q == '0') {
            q++;
            continue;
        }
        if (zdigit(q) == 0) {
            q += 2;
            continue;
        }
        if (*q >= '1' && *q <= '9') {
            if (s[n] < '0' || s[n] > '9') return 0;
            number = 0;
            while (s[n] >= '0' && s[n] <= '9') number = std::min(number * 10 + (s[n++] - '0'), 1 << 24);
            q++;
            continue;
        }
        if (zdigit(q) > 0) {
            if (zdigit(s + n) < 0) return 0;
            number = 0;
            while (zdigit(s + n) >= 0) {
                number = std::min(number * 10 + zdigit(s + n), 1 << 24);
                n += 2;
            }
            q += 2;
            continue;
        }
        const int ql = std::max(1, text_chrlen(reinterpret_cast<const char*>(q)));
        const int sl = std::max(1, text_chrlen(reinterpret_cast<const char*>(s + n)));
        if (ql != sl || memcmp(q, s + n, size_t(ql)) != 0) return 0;
        q += ql;
        n += sl;
    }
    // A "0" left at the end asks for nothing.
    while (*q == '0' || zdigit(q) == 0) q += *q == '0' ? 1 : 2;
    if (*q || !number) return 0;
    if (len) *len = n;
    return number;
}

int fnote_format(char* out, int size, const char* pattern, int number) {
    std::string r;
    bool two = false;
    for (const char* q = pattern; q && *q;) {
        const auto* u = reinterpret_cast<const unsigned char*>(q);
        if (*q == '0') {
            two = true;
            q++;
        } else if (zdigit(u) == 0) {
            two = true;
            q += 2;
        } else if (*q >= '1' && *q <= '9') {
            char buf[16];
            snprintf(buf, sizeof buf, two ? "%02d" : "%d", number);
            r += buf;
            two = false;
            q++;
        } else if (zdigit(u) > 0) {
            std::string digits = std::to_string(number);
            if (two && number < 10) r += "\x82\x4F";
            for (char c : digits) {
                r += '\x82';
                r += char(0x4F + (c - '0'));
            }
            two = false;
            q += 2;
        } else {
            int l = std::max(1, text_chrlen(q));
            r.append(q, size_t(l));
            q += l;
        }
    }
    int n = std::min<int>(int(r.size()), size > 0 ? size - 1 : 0);
    if (size > 0) {
        memcpy(out, r.data(), size_t(n));
        out[n] = 0;
    }
    return n;
}

void fnote_put_number(HTEXT t, const char* pattern, int number) {
    if (!t) return;
    char buf[128];
    int n = fnote_format(buf, sizeof buf, pattern, number);
    const int64_t at = text_getcur(t);
    text_insert(t, buf, TI_BYTES | uint32_t(n));
    text_setcur(t, at + n);
}

// ---- Commands ----

void fnote_section_start(HVIEW v) {
    if (!configured(v)) return;
    Doc d(v);
    Section sec = section_of(d, std::clamp<int64_t>(text_getcur(v->text), 0, d.size()));
    text_setcur(v->text, sec.start);
}

int fnote_goto_notes(HVIEW v) {
    if (!configured(v)) return 0;
    Doc d(v);
    Section sec = section_of(d, std::clamp<int64_t>(text_getcur(v->text), 0, d.size()));
    if (!sec.empty()) {
        text_setcur(v->text, sec.notes);
        return 1;
    }
    std::string lead;
    int64_t at = empty_place(d, sec, &lead);
    if (!lead.empty()) {
        text_setcur(v->text, at);
        text_insert(v->text, lead.data(), TI_BYTES | uint32_t(lead.size()));
    }
    text_setcur(v->text, at + int64_t(lead.size()));
    return 1;
}

int fnote_insert(HVIEW v) {
    if (!configured(v)) {
        fnote_message(0);
        return 0;
    }
    Doc d(v);
    const int64_t s = std::clamp<int64_t>(caret_offset(v), 0, d.size());
    Section sec = section_of(d, s);
    if (s > sec.notes || (s == sec.notes && !sec.empty())) return 0;
    int n = 0;
    std::vector<Edit> edits = number_marks(d, sec.start, sec.notes, s, &n, nullptr);
    if (!n) return 0;

    // The new note line goes before the first note numbered n or higher; those after shift by one.
    const std::string line = format(d.fs->note, n);
    int64_t notepos = -1;
    std::string lead;
    for (size_t i = sec.notesline; i < sec.endline && i < d.lines.size() && !sec.empty(); i++) {
        int64_t len = 0;
        int num = d.note_at_line(i, &len);
        if (!num) continue;
        if (notepos < 0 && num >= n) {
            notepos = d.lines[i];
            edits.push_back({notepos, 0, line + d.eol, true});
        }
        if (notepos >= 0) edits.push_back({d.lines[i], len, format(d.fs->note, num + 1)});
    }
    int64_t caret;
    if (notepos < 0) {
        // At the end of the area: after its last line, or in the empty place.
        if (sec.empty()) {
            notepos = empty_place(d, sec, &lead);
            // A text that ended without a line end still does.
            edits.push_back({notepos, 0, lead + line + (lead.empty() ? d.eol : ""), true});
        } else if (sec.end == d.size() && d.s.back() != '\n') {
            notepos = d.size();
            lead = d.eol;
            edits.push_back({notepos, 0, lead + line, true});
        } else {
            notepos = sec.end;
            edits.push_back({notepos, 0, line + d.eol, true});
        }
        caret = notepos + int64_t(lead.size()) + int64_t(line.size());
    } else {
        caret = notepos + int64_t(line.size());
    }
    // Edits at the new note's own place come before it (the renumbered old note follows).
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.pos < b.pos; });
    int64_t shift = 0;
    for (const Edit& e : edits) {
        if (e.note) break;
        shift += int64_t(e.with.size()) - e.len;
    }
    apply_edits(d.t, edits);
    finish(v, caret + shift);
    statmsg_printf("%s", MSG_TYPE);
    return 1;
}

int fnote_command(HVIEW v, uint32_t id) {
    if (!v || !v->text) return 0;
    if (!configured(v)) {
        fnote_message(0);
        return 0;
    }
    if (id == FNCMD_MENU) {
        HTEXT menu = text_new();
        if (!menu) return 0;
        text_insert(menu, MENU_TEXT, TI_BYTES | uint32_t(strlen(MENU_TEXT)));
        tobj_setstr(menu, PROP_MENUHELP, "hed:fnotex");
        text_rewind(menu);
        const uint32_t chosen = menu_popup_simple(menu);
        text_free(menu);
        if (chosen == id_pack("FNJUMP")) id = FNCMD_JUMP;
        else if (chosen == id_pack("FNRNUM")) id = FNCMD_RENUMBER;
        else if (chosen == id_pack("FNPREV")) id = FNCMD_PREV;
        else if (chosen == id_pack("FNNEXT")) id = FNCMD_NEXT;
        else return 0;
    }
    switch (id) {
    case FNCMD_JUMP:
    case CMD_JUMP2: return do_jump(v);
    case FNCMD_RENUMBER:
    case CMD_RENUMBER2: return do_renumber(v);
    case FNCMD_NEXT:
    case CMD_NEXT2: return do_step(v, true);
    case FNCMD_PREV:
    case CMD_PREV2: return do_step(v, false);
    default: return 0;
    }
}

void fnote_message(int code) {
    if (code == 1) statmsg_printf("%s", MSG_NOTFOUND);
    else if (code == 2) statmsg_printf("%s", MSG_NOMARK);
    else msgbox_ok("%s", MSG_CONFIG);
}

int fnote_exec(HVIEW v, uint32_t id) {
    switch (id) {
    case FNCMD_INSERT:
    case FNCMD_JUMP:
    case FNCMD_NEXT:
    case FNCMD_MENU:
    case FNCMD_PREV:
    case FNCMD_RENUMBER: break;
    default: return 0;
    }
    const FNOTESET* fs = fnote_settings(v);
    if (view_get_info(v, NOTATION_MARKDOWN) || (fs && fs->markdown)) return vcmd_served(v, id);
    if (id == FNCMD_INSERT) fnote_insert(v);
    else fnote_command(v, id);
    return 1;
}
