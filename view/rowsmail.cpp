#include "view/rowsmail.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>

#include "base/code.h"
#include "text/charset.h"
#include "base/codeb64.h"
#include "text/textdecode.h"
#include "text/fileutil.h"
#include "base/inert.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/winfile.h"
#include "draw/drawline.h"
#include "host/gdi.h"
#include "host/geom.h"
#include "view/pdfroads.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textline.h"
#include "ui/uimetrics.h"
#include "ui/window.h"
#include "view/dizaro.h"
#include "view/displine.h"
#include "view/viewutil.h"

namespace {

constexpr uint32_t kHtmlKinds[] = {0, 238808, 309495726, 1345636102};
constexpr char kContentType[] = "Content-Type:";
constexpr int kContentTypeLen = 13;
// イメージファイルが読み込めません\n%cs\n
constexpr char kCannotLoad[] =
    "\x83" "C\x83\x81\x81[\x83W\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x93\xC7\x82\xDD\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\n%cs\n";

constexpr uint32_t kPdfImageSetting = 974469355, kPdfImageName = 1047055721, kPdfImageWhole = 343598151;

int image_state(HVIEW v) { return (v->layoutstate & LS_IMAGE) >> LS_IMAGE_SHIFT; }
int attach_state(HVIEW v) { return (v->layoutstate & LS_ATTACH) >> LS_ATTACH_SHIFT; }
void set_image_state(HVIEW v, int s) { v->layoutstate = uint16_t((v->layoutstate & ~LS_IMAGE) | (s << LS_IMAGE_SHIFT)); }
void set_attach_state(HVIEW v, int s) { v->layoutstate = uint16_t((v->layoutstate & ~LS_ATTACH) | (s << LS_ATTACH_SHIFT)); }
void set_imagerow(HVIEW v, int k) { v->layoutstate = uint16_t((v->layoutstate & ~LS_IMAGEROW) | (k << LS_IMAGEROW_SHIFT)); }

int32_t pitch_of(HVIEW v) {
    int32_t h = v->linepitch ? v->linepitch : v->lineheight;
    return h > 0 ? h : 16;
}

bool is_break(char c) { return c == '\r' || c == '\n'; }

DISPLINE hidden(const char* p, int64_t len, bool head) {
    DISPLINE r{};
    r.flags = DLF_HIDDEN | (head ? DLF_HEAD : 0u) | (len > 0 && p[len - 1] == '\n' ? DLF_EOL : 0u);
    r.len = uint64_t(len);
    return r;
}

// The line and the rest of its piece as one hidden row.
DISPLINE hidden_rest(HTEXT t, int64_t phys) { return hidden(t->buf + phys, layout_piece_end(t, phys) - phys, true); }

bool starts_ci(const char* p, int64_t n, const char* word, int64_t wn) {
    return n >= wn && strncasecmp(p, word, size_t(wn)) == 0;
}

// The MIME type after a "Content-Type:" label in the line p[0, n).
uint32_t type_of(const char* p, int64_t n) {
    int64_t a = kContentTypeLen;
    while (a < n && (p[a] == ' ' || p[a] == '\t')) a++;
    std::string name;
    for (int64_t e = a; e < n && p[e] != ';' && !is_break(p[e]) && name.size() < 120; e++) name += p[e];
    return code_mimetypeid(name.c_str());
}

// Appends the logical range of src to dst, in at most two pieces around the gap.
void append_range(HTEXT dst, HTEXT src, int64_t from, int64_t to) {
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, text_len(src));
    if (to <= from) return;
    const int64_t gap = int64_t(src->gapstart);
    if (from < gap) {
        int64_t e = std::min(to, gap);
        text_addbytes(dst, src->buf + from, e - from);
        from = e;
    }
    if (from < to) text_addbytes(dst, src->buf + text_physpos(src, from), to - from);
}

// The bytes of a logical range of the text in order.
std::string range_bytes(HTEXT t, int64_t from, int64_t to) {
    std::string s;
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, text_len(t));
    for (int64_t q = from; q < to;) {
        int64_t ph = text_physpos(t, q);
        int64_t e = std::min(layout_piece_end(t, ph), ph + (to - q));
        s.append(t->buf + ph, size_t(e - ph));
        q += e - ph;
        if (e <= ph) break;
    }
    return s;
}

// The value of a header parameter ("name=", "filename=") in a field's text, quotes removed.
bool header_param(const std::string& field, const char* key, std::string* out) {
    const size_t kn = strlen(key);
    for (size_t at = 0; at + kn <= field.size(); at++) {
        if (strncasecmp(field.c_str() + at, key, kn) != 0) continue;
        if (at > 0 && !(field[at - 1] == ';' || field[at - 1] == ' ' || field[at - 1] == '\t')) continue;
        size_t q = at + kn;
        std::string v;
        if (q < field.size() && field[q] == '"') {
            for (q++; q < field.size() && field[q] != '"'; q++) v += field[q];
        } else {
            for (; q < field.size() && field[q] != ';' && !is_break(field[q]) && field[q] != ' '; q++) v += field[q];
        }
        *out = v;
        return true;
    }
    return false;
}

bool image_name(const std::string& name) {
    static const char* const exts[] = {".gif", ".jpg", ".jpeg", ".tif", ".tiff", ".png"};
    for (const char* e : exts) {
        size_t n = strlen(e);
        if (name.size() >= n && strcasecmp(name.c_str() + name.size() - n, e) == 0) return true;
    }
    return false;
}

// The part list showing the text, other than the view itself.
HVIEW part_list_of(HVIEW v) {
    for (HVIEW w = v->text->view; w; w = w->nextview)
        if (w != v && w->partlist) return w;
    return nullptr;
}

// The selected part's range from the part list's rows after its caret row (logical positions).
void part_range(HVIEW pl, int64_t caret, const DISPLINE* at, HTEXT t, int64_t* body, int64_t* end) {
    *body = -1;
    *end = text_len(t);
    const DISPLINE* before = at;
    for (int64_t n = caret + 1;; n++) {
        DISPLINE* r = view_line(pl, n, 1);
        if (!r) break;
        uint32_t k = r->kindbits & DLK_PART;
        if (k == PART_BOUNDARY || k == PART_CLOSE) {
            *end = int64_t(r->pos);
            break;
        }
        if (k == PART_BODY && *body < 0) {
            auto starts_break = [&](const DISPLINE* q) {
                if (!q->len) return false;
                int64_t ph = text_physpos(t, int64_t(q->pos));
                return ph >= 0 && is_break(t->buf[ph]);
            };
            if (starts_break(before)) *body = int64_t(r->pos);
            else if (starts_break(r)) *body = int64_t(r->pos + r->len);
            else *body = int64_t(r->pos);
        }
        before = r;
    }
    if (*body < 0) *body = *end;
    *body = std::min(*body, *end);
}

// A pending image or attachment row in front of the hidden rest of the text; 0 when none is
// pending or made.
int body_rows(HVIEW v, int64_t phys, DISPLINE rows[MAILROWS_MAX]) {
    HTEXT t = v->text;
    int n = 0;
    if (image_state(v) == 1) {
        DISPLINE& r = rows[n++];
        r = DISPLINE{};
        r.flags = DLF_HEAD;
        r.kindbits = ROW_IMAGE << DLK_SPECIAL_SHIFT;
        SIZE sz{};
        win_bitmap_size(v->viewbitmap, &sz);
        r.height = uint16_t(std::clamp<int64_t>(sz.cy, 0, 0xFFFF));
        set_image_state(v, 2);
        set_imagerow(v, 1);
    } else if (attach_state(v) == 1) {
        DISPLINE& r = rows[n++];
        r = DISPLINE{};
        r.flags = DLF_HEAD;
        r.kindbits = ROW_ATTACHMENT << DLK_SPECIAL_SHIFT;
        r.height = uint16_t(std::clamp(pitch_of(v), 0, 0xFFFF));
        set_attach_state(v, 2);
    } else if (image_state(v) != 2 && attach_state(v) != 2) {
        return 0;
    }
    rows[n++] = hidden_rest(t, phys);
    return n;
}

// The part list's own rows: boundaries shown, the rest hidden with its part kind, and a
// "Content-Type:" header line cut at its type and its boundary value.
int part_list_rows(HVIEW v, int64_t phys, int64_t whole, DISPLINE rows[MAILROWS_MAX]) {
    HTEXT t = v->text;
    const char* p = t->buf + phys;
    const int64_t log = text_logpos(t, phys);
    DISPLINE* prev = view_row_before_cursor(v);
    auto shown = [&](uint32_t kind) {
        DISPLINE& r = rows[0];
        r = DISPLINE{};
        r.flags = DLF_HEAD | (p[whole - 1] == '\n' ? DLF_EOL : 0u);
        r.len = uint64_t(whole);
        r.kindbits = kind;
        r.height = uint16_t(std::clamp(pitch_of(v), 0, 0xFFFF));
        r.ascent = uint16_t(std::clamp(v->rowascent > 0 ? v->rowascent : pitch_of(v) * 4 / 5, 0, 0xFFFF));
        if (uint32_t(v->kind) == 25958) {
            int64_t e = whole;
            while (e > 0 && is_break(p[e - 1])) e--;
            r.tabx = uint16_t(std::clamp<int64_t>(draw_line(v, phys, phys, DRAWOP_OFFSET_X, 0, nullptr, e), 0, 0xFFFF));
        }
        return 1;
    };
    if (whole >= 2 && p[0] == '-' && p[1] == '-') {
        int b = mime_part_boundary(v, p, p + whole, view_line_total(v) + 1);
        if (b) v->hasparts = 1;
        if (b == 1) return shown(PART_BOUNDARY);
        if (b == 2) {
            rows[0] = hidden(p, whole, true);
            rows[0].kindbits = PART_CLOSE;
            return 1;
        }
    }
    if (log == 0) return shown(PART_FIRST);
    uint32_t kind = PART_BODY;
    if (is_break(p[0])) {
        kind = PART_BODY;
    } else if (!prev) {
        kind = PART_HEADER;
    } else if (prev->kindbits & DLK_PART) {
        const bool first = prev->pos == 0 && !layout_prev_rec(v, prev);
        const int64_t p0 = text_physpos(t, 0);
        if (!(first && text_len(t) > 0 && is_break(t->buf[p0]))) kind = PART_HEADER;
    }
    if (kind != PART_HEADER || !starts_ci(p, whole, kContentType, kContentTypeLen)) {
        rows[0] = hidden(p, whole, true);
        rows[0].kindbits = kind;
        return 1;
    }
    int n = 0;
    auto cut = [&](int64_t from, int64_t to, uint32_t k) {
        rows[n] = hidden(p + from, to - from, from == 0);
        rows[n].kindbits = k;
        n++;
    };
    int64_t a = kContentTypeLen;
    while (a < whole && (p[a] == ' ' || p[a] == '\t')) a++;
    cut(0, a, PART_HEADER);
    int64_t e = a;
    while (e < whole && p[e] != ';' && !is_break(p[e])) e++;
    if (e >= whole || is_break(p[e])) {
        cut(a, whole, PART_TYPE);  // the type runs to the line's end
        return n;
    }
    cut(a, e, PART_TYPE);
    static const char kKey[] = "boundary=\"";
    const int64_t kn = int64_t(sizeof kKey - 1);
    int64_t key = -1;
    for (int64_t q = e; q + kn <= whole && !is_break(p[q]); q++)
        if (strncasecmp(p + q, kKey, size_t(kn)) == 0) {
            key = q;
            break;
        }
    int64_t rest = e;
    if (key >= 0) {
        int64_t vs = key + kn, ve = vs;
        while (ve < whole && p[ve] != '"' && !is_break(p[ve])) ve++;
        if (ve < whole && p[ve] == '"') {
            cut(e, vs, PART_HEADER);
            cut(vs, ve, PART_VALUE);
            v->hasparts = 1;
            rest = ve;
        }
    }
    // The rest of the header line stays a header row, its line break with it.
    if (rest < whole) cut(rest, whole, PART_HEADER);
    return n;
}

// The reading side of a mail message.
int reading_rows(HVIEW v, int64_t phys, int64_t whole, int counting, DISPLINE rows[MAILROWS_MAX]) {
    HTEXT t = v->text;
    const char* p = t->buf + phys;
    const int64_t log = text_logpos(t, phys);
    const int64_t bodypos = rec_bodypos(t);
    if (counting && log == bodypos) {
        v->layout.bodytotal = int32_t(std::min<int64_t>(view_line_total(v), INT32_MAX));
        if (!v->astext) {
            v->layout.bodycount = v->layout.bodytotal;
            v->layout.bodyline = int32_t(std::min<int64_t>(text_linenum(t, log) - 1, INT32_MAX));
        }
    }
    const bool ctype = starts_ci(p, whole, kContentType, kContentTypeLen);
    HVIEW pl = part_list_of(v);
    DISPLINE* at = pl && pl->caretdisp > 0 ? view_line(pl, pl->caretdisp, 1) : nullptr;
    const uint32_t ak = at ? at->kindbits & DLK_PART : 0;
    if (at && (ak == PART_BOUNDARY || ak == PART_FIRST)) {
        const int64_t start = int64_t(at->pos);
        if (log < start || (ak == PART_BOUNDARY && log == start)) {
            rows[0] = hidden(p, whole, true);
            return 1;
        }
        if (start != v->partstart || v->partend <= v->partstart) {
            int64_t body = 0, end = 0;
            part_range(pl, pl->caretdisp, at, t, &body, &end);
            v->partstart = start;
            v->partbody = body;
            v->partend = end;
        }
        if (v->partend <= v->partstart) return 0;
        if (log < v->partbody) {
            if (ctype) {
                uint32_t type = type_of(p, whole);
                if (type == 0 || type == MIME_STREAM) {
                    HTEXT name = mime_part_filename(t, text_physpos(t, start == 0 ? 0 : text_nextlinelog(t, start)));
                    if (name && image_name(std::string(text_cstr(name), size_t(text_len(name))))) type = MIME_IMAGE;
                    text_free(name);
                }
                if (type == MIME_HTML) v->layoutstate |= LS_HTMLPART;
                if (type == MIME_IMAGE) view_load_bitmap(v, v->partstart, v->partbody, v->partend);
                else if ((type == MIME_STREAM || type == 0) && attach_state(v) == 0) set_attach_state(v, 1);
            }
            if (v->astext) return 0;
            rows[0] = hidden(p, whole, true);
            return 1;
        }
        if (log < v->partend) return body_rows(v, phys, rows);
        rows[0] = hidden_rest(t, phys);
        return 1;
    }
    if (log < bodypos) {
        if (ctype && type_of(p, whole) == MIME_HTML) v->layoutstate |= LS_HTMLPART;
        if (!pl && std::find(std::begin(kHtmlKinds), std::end(kHtmlKinds), uint32_t(v->kind)) != std::end(kHtmlKinds) &&
            ctype) {
            uint32_t type = type_of(p, whole);
            if (type == MIME_IMAGE) view_load_bitmap(v, -2, bodypos, text_len(t));
            else if (type == MIME_STREAM && attach_state(v) == 0) set_attach_state(v, 1);
        }
        if (v->astext) return 0;
        rows[0] = hidden(p, whole, true);
        return 1;
    }
    if (!pl) return body_rows(v, phys, rows);
    return 0;
}

}  // namespace

int layout_image_zoom(HVIEW v, int32_t bw, int32_t bh, int32_t cw, int32_t ch) {
    if (!v) return 100;
    if (view_has_image_zoom(v)) {
        int32_t pct = 100;
        switch (v->imagezoom) {
        case 1: pct = 50; break;
        case 3: pct = 33; break;
        case 4: pct = 25; break;
        default: break;
        }
        if (v->zoom >= 1 && v->zoom < 100) pct = pct * v->zoom / 100;
        return pct;
    }
    if (bw <= 0 || bh <= 0 || cw <= 0 || ch <= 0) return 100;
    const int64_t byw = int64_t(100) * cw / bw, byh = int64_t(100) * ch / bh;
    switch (v->imagefit) {
    case 2: return int(std::min<int64_t>(byw, INT32_MAX));
    case 3: return int(std::min<int64_t>(byh, INT32_MAX));
    case 4: return int(std::min<int64_t>(std::min(byw, byh), INT32_MAX));
    default: return 100;
    }
}

int layout_mail_rows(HVIEW v, int64_t phys, int64_t whole, int counting, DISPLINE rows[MAILROWS_MAX], int* stop) {
    if (stop) *stop = 0;
    if (!v || !v->text || !rows || whole <= 0) return 0;
    HTEXT t = v->text;
    // (An open PDF section bounds the rows in the row loop itself, as every restricted range does.)
    // Field, list and menu views of a record text show their own rows.
    const uint32_t k = uint32_t(v->kind);
    const bool own = v->recfield || v->listcolumn || k == 25958 || k == 613533 || k == 22087196 || k == 32292632 ||
                     k == 5101250;
    const bool mail = t->recform && v->role != 28 && v->role != 15 && !own;
    if (v->partlist) return part_list_rows(v, phys, whole, rows);
    // An image view of a mail (unless its role shows images) shows the mail's own rows.
    if (v->imagefit && (!t->recform || v->role == 28 || v->role == 15)) {
        int n = 0;
        if (image_state(v) == 0) {
            view_load_bitmap(v, -1, -1, -1);
            SIZE sz{};
            win_bitmap_size(v->viewbitmap, &sz);
            RECT rc{};
            if (v->hwnd) GetClientRect(v->hwnd, &rc);
            v->bitmapzoom = layout_image_zoom(v, sz.cx, sz.cy, rc.right - rc.left, rc.bottom - rc.top);
            DISPLINE& r = rows[n++];
            r = DISPLINE{};
            r.flags = DLF_HEAD;
            r.kindbits = ROW_IMAGE << DLK_SPECIAL_SHIFT;
            r.height = uint16_t(std::clamp<int64_t>(int64_t(sz.cy) * v->bitmapzoom / 100, 0, 0xFFFF));
            set_image_state(v, 2);
            set_imagerow(v, 2);
        }
        rows[n++] = hidden_rest(t, phys);
        if (stop) *stop = 1;
        return n;
    }
    if (mail) return reading_rows(v, phys, whole, counting, rows);
    return 0;
}

int mime_part_boundary(HVIEW v, const char* p, const char* end, int64_t count) {
    if (!v || !v->text || !p || end - p < 2 || p[0] != '-' || p[1] != '-') return 0;
    HTEXT t = v->text;
    int64_t n = end - p;
    while (n > 2 && is_break(p[n - 1])) n--;
    const char* s = p + 2;
    const int64_t sn = n - 2;
    for (int64_t row = 1; row < count; row++) {
        DISPLINE* r = view_line(v, row, 0);
        if (!r) break;
        std::string value;
        if ((r->kindbits & DLK_PART) == PART_FIRST) {
            // The first line stays one shown row, yet a mail often starts with its
            // "Content-Type:": its boundary counts as well.
            std::string line = range_bytes(t, int64_t(r->pos), int64_t(r->pos + r->len));
            if (!starts_ci(line.data(), int64_t(line.size()), kContentType, kContentTypeLen)) continue;
            size_t at = line.find("boundary=\"");
            size_t e = at == std::string::npos ? at : line.find('"', at + 10);
            if (e == std::string::npos) continue;
            value = line.substr(at + 10, e - at - 10);
        } else if ((r->kindbits & DLK_PART) == PART_VALUE && r->len) {
            value = range_bytes(t, int64_t(r->pos), int64_t(r->pos + r->len));
        } else {
            continue;
        }
        if (value.empty()) continue;
        const int64_t vn = int64_t(value.size());
        if (sn < vn || memcmp(s, value.data(), size_t(vn)) != 0) continue;
        if (sn == vn) return 1;
        if (sn == vn + 2 && s[vn] == '-' && s[vn + 1] == '-') return 2;
    }
    return 0;
}

HTEXT mime_part_filename(HTEXT t, int64_t phys) {
    if (!t || !t->buf || phys < 0) return nullptr;
    // The header's fields, each with its continuation lines, up to the first empty line.
    std::string type, disposition;
    int64_t log = text_logpos(t, phys), len = text_len(t);
    std::string* field = nullptr;
    for (int guard = 0; log < len && guard < 10000; guard++) {
        int64_t next = text_nextlinelog(t, log);
        if (next <= log) next = len;
        std::string line = range_bytes(t, log, next);
        log = next;
        if (line.empty() || is_break(line[0])) break;
        if (line[0] == ' ' || line[0] == '\t') {
            if (field) *field += line;
            continue;
        }
        field = nullptr;
        if (starts_ci(line.data(), int64_t(line.size()), kContentType, kContentTypeLen)) field = &type;
        else if (starts_ci(line.data(), int64_t(line.size()), "Content-Disposition:", 20)) field = &disposition;
        if (field) *field = line;
    }
    std::string name;
    if (!header_param(type, "name=", &name) && !header_param(disposition, "filename=", &name)) return nullptr;
    HTEXT out = text_new();
    if (out && !name.empty()) text_addbytes(out, name.data(), int64_t(name.size()));
    return out;
}

void* layout_text_bitmap(HTEXT t, int64_t from, int64_t to) {
    if (!t || !t->buf) return nullptr;
    static const uint16_t kSuffix[] = {'.', 'b', 'm', 'p', 0};
    HTEXT path = file_temp_create(kSuffix);
    if (!path) return nullptr;
    HBITMAP bitmap = nullptr;
    HANDLE h = file_open_ex(path, GENERIC_WRITE, 0, nullptr, 0);
    if (h && h != INVALID_HANDLE_VALUE) {
        std::string bytes = range_bytes(t, from, to);
        uint32_t written = bytes.empty() ? 0 : file_write(h, bytes.data(), uint32_t(std::min<size_t>(bytes.size(), UINT32_MAX)));
        file_close(h);
        if (written) bitmap = mac_load_image_file(text_cstr(path));
    }
    file_delete(path);
    text_free(path);
    SIZE sz{};
    if (bitmap && (!win_bitmap_size(bitmap, &sz) || sz.cx <= 0 || sz.cy <= 0)) {
        // What the platform could not decode is no bitmap.
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

void view_bitmap_free(HVIEW v) {
    if (!v || !v->viewbitmap) return;
    DeleteObject(static_cast<HBITMAP>(v->viewbitmap));
    v->viewbitmap = nullptr;
}

int view_load_bitmap(HVIEW v, int64_t partstart, int64_t bodystart, int64_t partend) {
    if (!v || !v->text || image_state(v) || v->viewbitmap) return 0;
    HTEXT t = v->text;
    if (partstart == -1) {
        set_image_state(v, 1);
        if (t->recform) {
            v->viewbitmap = layout_text_bitmap(t, rec_bodypos(t), text_len(t));
        } else if (text_road_or(0, pdf_roads.has_main_text, t)) {
            // The image the view's settings name, read by the PDF reader.
            HTEXT request = text_new();
            if (request) {
                const char* name = v->dispset ? rec_gethdrtext(v->dispset, kPdfImageSetting) : nullptr;
                if (name) rec_sethdrtext(request, kPdfImageName, name);
                rec_setint(request, kPdfImageWhole, 1);
                v->viewbitmap = text_road_or(nullptr, pdf_roads.getbitmap, v, t, request);
                text_free(request);
            }
        } else {
            v->viewbitmap = layout_text_bitmap(t, 0, text_len(t));
        }
        if (!v->viewbitmap) {
            std::string msg(kCannotLoad);
            size_t at = msg.find("%cs");
            msg.replace(at, 3, t->filename ? t->filename : "");
            win_trace("%s", msg.c_str());
            return 0;
        }
        return 1;
    }
    // A part; -2 stands for the body of a mail without parts, whose header is the mail's.
    if (partstart < 0) partstart = 0;
    uint32_t enc = 0;
    std::string head = range_bytes(t, partstart, bodystart);
    static const char kEnc[] = "Content-Transfer-Encoding:";
    for (size_t q = 0; q < head.size();) {
        size_t e = head.find('\n', q);
        if (e == std::string::npos) e = head.size();
        if (starts_ci(head.data() + q, int64_t(e - q), kEnc, sizeof kEnc - 1)) {
            std::string value;
            for (size_t i = q + sizeof kEnc - 1; i < e; i++)
                if (head[i] != ' ' && head[i] != '\t' && head[i] != '\r') value += head[i];
            enc = code_transferencid(value.c_str());
        }
        q = e + 1;
    }
    set_image_state(v, 1);
    if (enc == TENC_QP || enc == TENC_BASE) {
        HTEXT body = text_new();
        if (!body) return 0;
        append_range(body, t, bodystart, partend);
        if (enc == TENC_QP) code_qpdecodetext(body);
        else code_base64decodetext(body);
        v->viewbitmap = layout_text_bitmap(body, 0, text_len(body));
        text_free(body);
    } else {
        v->viewbitmap = layout_text_bitmap(t, bodystart, partend);
    }
    return v->viewbitmap ? 1 : 0;
}
