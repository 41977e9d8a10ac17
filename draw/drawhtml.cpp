#include "draw/drawhtml.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/chr.h"
#include "base/datetime.h"
#include "draw/draw.h"
#include "draw/drawprim.h"
#include "draw/drawrun.h"
#include "draw/drawstate.h"
#include "draw/drawtag.h"
#include "edit/viewutil.h"
#include "base/htmlscan.h"
#include "markup/htmltag.h"
#include "draw/htmlview.h"
#include "text/text.h"
#include "text/textchr.h"
#include "view/dizaro.h"

namespace {

// Element identifiers of the tags drawn here.
constexpr uint32_t kBreak = 90, kHref = 70165, kSrc = 555114857, kImage = 12139, kInput = 15791240,
                   kForm = 300037, kSelect = 1157821904;
constexpr uint32_t kFeedDate = 188645, kFeedLink = 572051;
constexpr int kDefaultBox = 15;  // "size" and "cols" without a value
constexpr int kAltWidth = 20;    // character widths an image's alt text may take

int32_t scale_of(HVIEW v) { return v->unitscale > 0 ? v->unitscale : 1; }
int32_t char_w(HVIEW v) { return (v->halfwidth > 0 ? v->halfwidth : 8) * scale_of(v); }
int32_t mark_w(HVIEW v) {
    const int32_t d = v->digitwidth > 0 ? v->digitwidth : v->halfwidth > 0 ? v->halfwidth : 8;
    return std::max(0, d + v->charspacing) * scale_of(v);
}
bool drawing(HVIEW v) { return v->rd.drawing && !v->rd.capture; }
int32_t clamp32(int64_t x) { return int32_t(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)); }
bool line_end(const char* p) { return chr_class[static_cast<unsigned char>(*p)] & CHR_EOL; }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void fill(HVIEW v, int32_t x1, int32_t x2) {
    if (x2 <= x1 || !drawing(v)) return;
    DRAWBRUSH back(v);
    draw_view_rect(v, x1, v->drawtop, x2, v->drawtop + v->drawheight, DVR_INCLUSIVE);
}

// Text in a colour of its own; the context's colour comes back after it.
void text_in(HVIEW v, const char* s, int64_t n, uint32_t color) {
    const bool paint = drawing(v);
    const uint32_t old = paint ? draw_set_text_color(v, color) : 0;
    draw_text(v, v->drawcurx, s, n);
    if (paint) draw_set_text_color(v, old);
}

void gap(HVIEW v) { draw_run(v, v->drawcurx, nullptr, CELL_GAP); }

std::string attr(const char* tag, const char* name, bool* present = nullptr) {
    int64_t n = 0;
    const char* p = html_attr_value(tag, name, &n);
    if (present) *present = p != nullptr;
    return p ? std::string(p, size_t(n)) : std::string();
}

// A value as it is shown: its character entities decoded.
std::string decoded(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        char ch[12];
        int n = s[i] == '&' ? html_entity_decode(s.c_str() + i, ch) : 0;
        if (n > 0 && size_t(n) <= s.size() - i) {
            out += ch;
            i += size_t(n);
        } else {
            out += s[i++];
        }
    }
    return out;
}

// A box of "size" or "cols" character widths, clamped so that a box of it, brackets included,
// fits the row's limit.
int32_t box_width(HVIEW v, const char* tag, const char* name) {
    const std::string s = attr(tag, name);
    long n = s.empty() ? kDefaultBox : std::strtol(s.c_str(), nullptr, 10);
    if (n <= 0) n = kDefaultBox;
    const int64_t cw = std::max(char_w(v), 1);
    int64_t limit = 1000 * cw;
    if (v->wrapwidth) limit = std::max<int64_t>(int64_t(view_column_width(v)) * scale_of(v) - 9 * scale_of(v), cw);
    return clamp32(std::min<int64_t>(int64_t(n) * cw, limit));
}

// A field box from the pen x: its brackets, the text inside in box lines, and the closing bracket
// at the box's right end (width: from the box's start, 0 none).
void field(HVIEW v, const std::string& text, int32_t width, bool dropdown) {
    const int32_t start = v->drawcurx;
    draw_run(v, start, nullptr, CELL_OPEN);
    v->rd.boxlines = 1;
    if (!text.empty()) draw_text(v, v->drawcurx, text.data(), int64_t(text.size()));
    if (dropdown) draw_run(v, v->drawcurx, nullptr, CELL_DROPDOWN);
    v->rd.boxlines = 0;
    const int64_t extra = width ? std::max<int64_t>(0, int64_t(start) + width - v->drawcurx) : 0;
    draw_run(v, v->drawcurx, nullptr, CELL_CLOSE, extra);
}

// "dc:date": the date before the next "<" of the line as "YYYY-MM-DD hh:mm:ss"; where the line
// goes on, or null when it is no date.
const char* feed_date(HVIEW v, const char* after) {
    if (*after < '0' || *after > '9') return nullptr;
    const char* lt = after;
    while (!line_end(lt) && *lt != '<') lt++;
    if (*lt != '<') return nullptr;
    FILETIME ft{};
    SYSTEMTIME st{};
    // A text that is no date stays as it is written.
    if (!(time_parsen(after, lt - after, &ft, time_bias()) & TMP_DATE) || !FileTimeToSystemTime(&ft, &st)) return nullptr;
    char s[48];
    int n = std::snprintf(s, sizeof s, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay, st.wHour,
                          st.wMinute, st.wSecond);
    draw_text(v, v->drawcurx, s, n);
    return lt;
}

bool ends_with_nocase(const std::string& s, const char* ext) {
    const size_t n = strlen(ext);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

void image(HVIEW v, const char* tag) {
    const std::string alt = decoded(attr(tag, "alt"));
    if (!alt.empty()) {
        gap(v);
        const uint32_t clip = v->rd.cellclip;
        const int32_t right = clamp32(int64_t(v->drawcurx) + int64_t(kAltWidth) * char_w(v));
        v->rd.cellclip = CELLCLIP_TEXT;
        v->rd.clipright = right;
        draw_text(v, v->drawcurx, alt.data(), int64_t(alt.size()));
        v->drawcurx = std::min(v->drawcurx, right);  // measuring takes the clip too
        v->rd.cellclip = clip;
        gap(v);
    }
    bool has = false;
    const std::string src = attr(tag, "src", &has);
    if (v->rd.link) {
        gap(v);
        if (v->htmlurls && !src.empty())
            draw_text(v, v->drawcurx, src.data(), int64_t(src.size()));
        else
            draw_text(v, v->drawcurx, "link", 4);
        gap(v);
    } else if (has) {
        if (v->htmlurls)
            text_in(v, src.data(), int64_t(src.size()), v->tagcolor);
        else if (ends_with_nocase(src, ".jpg"))
            text_in(v, "jpg", 3, v->tagcolor);
        else if (!ends_with_nocase(src, ".gif"))
            text_in(v, "img", 3, v->tagcolor);
    }
}

void input(HVIEW v, const char* tag, int selstate) {
    bool checked = false;
    attr(tag, "checked", &checked);
    switch (html_input_kind(tag)) {
    case INPUT_CHECKBOX:
        gap(v);
        draw_run(v, v->drawcurx, nullptr, checked ? CELL_BOX_CHECKED : CELL_BOX);
        break;
    case INPUT_RADIO:
        gap(v);
        draw_run(v, v->drawcurx, nullptr, checked ? CELL_DIAMOND_CHECKED : CELL_DIAMOND);
        break;
    case INPUT_TEXT:
    case INPUT_PASSWORD: {
        std::string value = decoded(attr(tag, "value"));
        if (html_input_kind(tag) == INPUT_PASSWORD) {
            int64_t chars = 0;
            for (size_t i = 0; i < value.size() && chars < 10; chars++)
                i += size_t(std::clamp<int64_t>(text_chrlen(value.c_str() + i), 1, int64_t(value.size() - i)));
            value.assign(size_t(chars), '*');
        }
        field(v, value, box_width(v, tag, "size"), false);
        break;
    }
    case INPUT_IMAGE: {
        const std::string alt = decoded(attr(tag, "alt"));
        if (!alt.empty()) draw_button(v, v->drawcurx, alt.data(), int64_t(alt.size()), selstate);
        break;
    }
    case INPUT_SUBMIT: {
        bool has = false;
        std::string value = decoded(attr(tag, "value", &has));
        if (!has) value = "\x8C\x9F\x8D\xF5";  // 検索
        draw_button(v, v->drawcurx, value.data(), int64_t(value.size()), selstate);
        break;
    }
    default: break;
    }
}

// The select's chosen option in a drop-down field; where the line goes on: past the closing
// select tag, or at the line's end.
const char* select(HVIEW v, const char* tag, const char* after) {
    int64_t n = 0;
    const char* s = html_select_value(tag, &n, 1);
    field(v, s && n > 0 ? decoded(std::string(s, size_t(n))) : std::string("    "), 0, true);
    const char* q = after;
    while (!line_end(q)) {
        if (*q == '<' && html_tag_is(q, "select") == 2) {
            const int len = html_tag_len(q);
            return len ? q + len : q + 1;
        }
        q++;
    }
    return q;
}

// Logical offset of the start of the line that holds the text's first "<body" tag, 0 without
// one: that line and the ones after it are the document's body.
int64_t body_start(HTEXT t) {
    const uint64_t gap = t->gapend - t->gapstart, len = t->buffsize - gap;
    auto at = [&](uint64_t i) { return i < t->gapstart ? t->buf[i] : t->buf[i + gap]; };
    uint64_t line = 0;
    for (uint64_t i = 0; i + 5 < len; i++) {
        const char c = at(i);
        if (c == '\n' || c == '\r') line = i + 1;
        if (c != '<') continue;
        char name[4];
        for (int k = 0; k < 4; k++) {
            const char b = at(i + 1 + k);
            name[k] = b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b;
        }
        const char next = at(i + 5);
        if (!memcmp(name, "body", 4) && !letter(next) && !(next >= '0' && next <= '9') && next != '_')
            return int64_t(line);
    }
    return 0;
}

}  // namespace

int32_t draw_tag_mark(HVIEW v, int icon, int variant) {
    if (!v) return 0;
    const int32_t end = clamp32(int64_t(v->drawcurx) + mark_w(v));
    if (drawing(v) && icon) {
        if (ICONENTRY* e = icon_cache_get(v, ICONSTRIP_HTMLTAG)) {
            const uint32_t old = draw_set_text_color(v, v->tagcolor);
            draw_icon(v, e, 8, 8, 0, uint32_t(variant + 0x30), icon);
            draw_set_text_color(v, old);
        }
    }
    fill(v, std::min(v->drawcurx, end), end);
    return v->drawcurx = end;
}

int32_t draw_button(HVIEW v, int32_t x, const char* text, int64_t len, int selstate) {
    if (!v) return x;
    if (!text) text = "";
    if (len < 0) len = int64_t(strlen(text));
    v->drawcurx = x;
    // A button inside a link leaves the link as it found it.
    const uint32_t link = v->rd.link;
    const bool paint = drawing(v);
    const uint32_t color = paint ? draw_set_text_color(v, v->textfg) : 0;
    html_draw_inline_tag(v, "<a>", selstate);
    field(v, std::string(text, size_t(len)), 0, false);
    html_draw_inline_tag(v, "</a>", selstate);
    v->rd.link = link;
    if (paint) draw_set_text_color(v, color);
    return v->drawcurx;
}

int html_rowspan_pending(HVIEW, int64_t, DRAWSTATE*) { return 0; }

const char* draw_html_tag(HVIEW v, const char* line, const char* tag, int64_t taglen, int selstate) {
    (void)line;
    if (!v || !tag || taglen <= 0) return tag;
    const char* after = tag + taglen;
    const bool rendered = v->htmlrender;
    // 1. Outside rendered mode every tag is a tag mark.
    if (!rendered) {
        int variant = 0;
        const int icon = drawing(v) ? html_tag_class(v, tag, &variant) : 0;
        draw_tag_mark(v, icon, variant);
    }
    // 2. The labelled fields of a news feed's entries.
    if (rendered && v->htmlfeed) {
        static const struct {
            uint32_t id;
            const char* label;
        } labels[] = {{34038581, "\x95\xAA\x97\xDE:"},  // 分類:
                      {kFeedDate, "\x93\xFA\x95\x74:"},  // 日付:
                      {303817, "\x92\x98\x8E\xD2:"},     // 著者:
                      {159932, "\x8A\x54\x97\x76:"},     // 概要:
                      {kFeedLink, "link:"}};
        const uint32_t f = html_meta_field(tag + 1);
        for (const auto& l : labels) {
            if (l.id != f) continue;
            text_in(v, l.label, -1, v->rd.markcolor);
            gap(v);
            if (f == kFeedDate) {
                const char* lt = feed_date(v, after);
                return lt ? lt : after;
            }
            if (f == kFeedLink) html_draw_inline_tag(v, "<a>", selstate);
            break;
        }
        // The feed's link ends with its element.
        if (tag[1] == '/' && html_meta_field(tag + 2) == kFeedLink) html_draw_inline_tag(v, "</a>", selstate);
    }
    // 3. The element by its identifier.
    const uint32_t open = html_tag_id(tag, 0), close = html_tag_id(tag, 1);
    if (open == kBreak) {
        if (rendered) {
            const int32_t end = clamp32(int64_t(v->drawcurx) + mark_w(v));
            // No line-break bitmap is among the resources: the mark's cell stays background.
            fill(v, v->drawcurx, end);
            v->drawcurx = end;
        }
    } else if (open == kHref || open == kSrc) {
        bool has = false;
        const std::string url = attr(tag, open == kHref ? "href" : "src", &has);
        if (has) {
            const uint32_t link = v->rd.link;
            gap(v);
            html_draw_inline_tag(v, "<a>", selstate);
            if (v->htmlurls)
                draw_text(v, v->drawcurx, url.data(), int64_t(url.size()));
            else
                draw_text(v, v->drawcurx, "link", 4);
            html_draw_inline_tag(v, "</a>", selstate);
            v->rd.link = link;
            gap(v);
        }
    } else if (open == kImage) {
        image(v, tag);
    } else if (open == kInput) {
        input(v, tag, selstate);
    } else if (close == kForm) {
        draw_button(v, v->drawcurx, "(\x91\x97\x90\x4D)", -1, selstate);  // (送信)
    } else if (open == kSelect) {
        return select(v, tag, after);
    } else if (html_tag_is(tag, "textarea") == 1) {
        field(v, "(\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x7B\x83\x62\x83\x4E\x83\x58)", box_width(v, tag, "cols"),
              false);  // (テキストボックス)
    }
    // 4. Links switch the link state for the text that follows.
    html_draw_inline_tag(v, tag, selstate);
    return after;
}

int draw_html_row(HVIEW v, int64_t phys) {
    if (!v || !v->tagdisp || !v->text || !v->text->buf) return 0;
    HTEXT t = v->text;
    if (!v->htmlbodyok || v->htmlbodytext != t || v->htmlbodymod != t->modcount) {
        v->htmlbody = body_start(t);
        v->htmlbodymod = t->modcount;
        v->htmlbodytext = t;
        v->htmlbodyok = 1;
    }
    const int64_t gap = int64_t(t->gapend - t->gapstart);
    const int64_t logical = uint64_t(phys) < t->gapstart ? phys : phys - gap;
    return logical >= v->htmlbody ? 1 : 0;
}

int draw_html_link_at(const char* line, const char* p) {
    int link = 0;
    for (const char* q = line; q && q < p && !line_end(q);) {
        if (*q != '<') {
            q++;
            continue;
        }
        if (int k = html_tag_is(q, "a")) link = k == 1;
        const int n = html_tag_len(q);
        q += n ? n : 1;
    }
    return link;
}

int64_t draw_html_unit(HVIEW v, const char* line, const char* tag, const char* end, int64_t x, int draw,
                       uint8_t* link, int64_t* w, int selstate) {
    int64_t unused = 0;
    if (!w) w = &unused;
    *w = 0;
    if (!v || !tag || !end || end - tag < 2 || *tag != '<') return 0;
    const char c = tag[1];
    if (!letter(c) && !(c == '/' && end - tag > 2 && letter(tag[2])) && c != '!') return 0;
    const int n = html_tag_len(tag);
    if (n <= 0 || n > end - tag) return 0;
    const int32_t pen = v->drawcurx, clipright = v->rd.clipright;
    const uint32_t wasdrawing = v->rd.drawing, waslink = v->rd.link, clip = v->rd.cellclip, box = v->rd.boxlines;
    HTEXT capture = v->rd.capture;
    if (!draw) {
        v->rd.drawing = 0;
        v->rd.capture = nullptr;
    }
    v->rd.link = link && *link;
    v->drawcurx = clamp32(x);
    // Values and words start in the colour of the text around them, not in a run's colour left over.
    if (draw && drawing(v)) draw_set_text_color(v, selstate ? v->selfg : v->rd.link ? v->colors[0] : v->textfg);
    const char* next = draw_html_tag(v, line, tag, n, selstate);
    *w = std::max<int64_t>(0, int64_t(v->drawcurx) - clamp32(x));
    if (link) *link = v->rd.link;
    v->rd.drawing = wasdrawing;
    v->rd.capture = capture;
    v->rd.link = waslink;
    v->rd.cellclip = clip;
    v->rd.clipright = clipright;
    v->rd.boxlines = box;
    v->drawcurx = pen;
    return std::clamp<int64_t>(next ? next - tag : n, 1, end - tag);
}
