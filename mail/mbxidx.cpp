// The mailbox index: parsing message files into index lines, the fingerprint line, loading
// and rebuilding one file's index, list entries, the file list and the message counts.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/datetime.h"
#include "text/fileutil.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/winfile.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/sched.h"
#include "text/text.h"
#include "text/textadd.h"

using namespace mbxi;

namespace {

bool ieq(std::string_view a, const char* b) {
    size_t n = strlen(b);
    return a.size() == n && strncasecmp(a.data(), b, n) == 0;
}

int64_t line_end(const std::string& s, int64_t i) {
    size_t e = s.find('\n', static_cast<size_t>(i));
    return e == std::string::npos ? static_cast<int64_t>(s.size()) : static_cast<int64_t>(e) + 1;
}

// A tail that a cut file leaves of a marker line: a proper prefix of the marker line at the
// end of the bytes, or a whole marker line with nothing after it.
bool marker_fragment(const std::string& s, int64_t at) {
    static const char full[] = "\x08<mh>\r\n";
    int64_t n = static_cast<int64_t>(s.size()) - at;
    if (n <= 0 || n > 7) return false;
    if (mbx_marker_len(s.data() + at, n) == n) return true;
    return memcmp(s.data() + at, full, static_cast<size_t>(n)) == 0 && mbx_marker_len(s.data() + at, n) == 0;
}

// The next record boundary at or after from: a marker line at a line start, or a fragment
// of one at the end.
int64_t next_marker(const std::string& s, int64_t from) {
    const int64_t n = static_cast<int64_t>(s.size());
    for (int64_t i = from; i < n;) {
        const void* hit = memchr(s.data() + i, 0x08, static_cast<size_t>(n - i));
        if (!hit) return -1;
        int64_t p = static_cast<const char*>(hit) - s.data();
        if ((p == 0 || s[static_cast<size_t>(p) - 1] == '\n') &&
            (mbx_marker_len(s.data() + p, n - p) || marker_fragment(s, p)))
            return p;
        i = p + 1;
    }
    return -1;
}

int32_t dec(std::string_view v) {
    std::string t(v.substr(0, std::min<size_t>(v.size(), 20)));
    return static_cast<int32_t>(strtol(t.c_str(), nullptr, 10));
}

std::string clean(std::string_view v) {
    std::string s(v);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string idtext(const char* p) {
    RECID id{};
    rec_idparse(&id, p);
    char buf[REC_IDFORMLEN] = {};
    rec_idformat(&id, buf);
    return buf;
}

// The schedule is switched on by its first word.
bool recv_on(std::string_view v) {
    size_t b = v.find_first_not_of(" \t");
    if (b == std::string_view::npos) return false;
    v.remove_prefix(b);
    return sched_word_active(v.data(), int64_t(std::min(v.size(), v.find_first_of(" \t")))) != 0;
}

struct MSGHEAD {
    uint32_t flags = 0;
    uint32_t edate = 0, ydate = 0;
    std::string_view subject, from, to, date, msgid, inreply, refs;
    bool hasto = false, hassubject = false, hasmsgid = false, hasinreply = false, hasrefs = false, hasdate = false,
         hasfrom = false;
};

void take_header(MSGHEAD* h, std::string_view name, std::string_view v) {
    auto first = [](bool* has, std::string_view* dst, std::string_view val) {
        if (!*has) *dst = val, *has = true;
    };
    if (ieq(name, "Subject")) first(&h->hassubject, &h->subject, v);
    else if (ieq(name, "From")) first(&h->hasfrom, &h->from, v);
    else if (ieq(name, "To")) first(&h->hasto, &h->to, v);
    else if (ieq(name, "Date")) first(&h->hasdate, &h->date, v);
    else if (ieq(name, "Message-Id")) first(&h->hasmsgid, &h->msgid, v);
    else if (ieq(name, "In-reply-to")) first(&h->hasinreply, &h->inreply, v);
    else if (ieq(name, "References")) first(&h->hasrefs, &h->refs, v);
    else if (ieq(name, "Content-Type")) {
        if (v.size() >= 9 && strncasecmp(v.data(), "multipart", 9) == 0 &&
            (v.size() == 9 || !isalnum(static_cast<unsigned char>(v[9]))))
            h->flags |= MBXF_MULTI;
        std::string_view t = v.substr(0, v.find_first_of("; \t"));
        if (ieq(t, "application/rdf+xml")) h->flags |= MBXF_RSS;
    } else if (name.size() > 2 && (name[0] == 'x' || name[0] == 'X') && name[1] == ':') {
        std::string_view x = name.substr(2);
        if (ieq(x, "recv")) {
            if (recv_on(v)) h->flags |= MBXF_RECV;
        } else if (ieq(x, "rcvnx")) {
            if (dec(v) == 1) h->flags |= MBXF_RECV;
        } else if (ieq(x, "new")) {
            if (dec(v) == 1) h->flags |= MBXF_NEW;
        }
        else if (ieq(x, "task")) {
            if (dec(v) == 1) h->flags |= MBXF_TASK;
        }
        else if (ieq(x, "send")) {
            if (dec(v) == 1) h->flags |= MBXF_SEND;
        }
        else if (ieq(x, "sent")) {
            if (dec(v) == 1) h->flags |= MBXF_SENT;
        }
        else if (ieq(x, "check")) {
            if (dec(v) == 1) h->flags |= MBXF_CHECK;
        }
        else if (ieq(x, "rcvhf")) h->flags |= MBXF_RCVHF;
        else if (ieq(x, "rss")) {
            if (dec(v) == 1) h->flags |= MBXF_RSS;
        }
        else if (ieq(x, "del")) {
            if (dec(v) == 1) h->flags |= MBXF_DEL;
        }
        else if (ieq(x, "done")) {
            if (dec(v) == 1) h->flags |= MBXF_DONE;
        }
        else if (ieq(x, "edate")) h->edate = static_cast<uint32_t>(dec(v));
        else if (ieq(x, "ydate")) h->ydate = static_cast<uint32_t>(dec(v));
    }
}

struct COUNTS {
    int32_t c[6] = {};
    void add(uint32_t f) {
        if (f & MBXF_NEW) c[0]++;
        if ((f & MBXF_SEND) && !(f & MBXF_TASK)) c[1]++;
        if ((f & MBXF_TASK) && !(f & MBXF_SEND)) c[2]++;
        if (f & MBXF_RECV) c[3]++;
        if (f & MBXF_DEL) c[4]++;
        if ((f & MBXF_TASK) && (f & MBXF_SEND)) c[5]++;
    }
    std::string str() const {
        std::string s;
        for (int i = 0; i < 6; i++) s += (i ? "|" : "") + std::to_string(c[i]);
        return s;
    }
};

// One message at [start, end) of s: its header block runs to hdrend (the body start).
void write_line(const std::string& s, int64_t start, int64_t hs, int64_t body, int64_t end, std::string* out,
                COUNTS* counts) {
    MSGHEAD h;
    for (int64_t i = hs; i < body;) {
        int64_t e = line_end(s, i);
        int64_t le = e;
        while (le > i && (s[static_cast<size_t>(le) - 1] == '\n' || s[static_cast<size_t>(le) - 1] == '\r')) le--;
        std::string_view l(s.data() + i, static_cast<size_t>(le - i));
        i = e;
        if (l.empty() || l[0] == ' ' || l[0] == '\t') continue;  // folded continuation
        size_t from = l.size() >= 2 && l[0] == 'x' && l[1] == ':' ? 2 : 0;
        size_t colon = l.find(':', from);
        if (colon == std::string_view::npos) continue;
        size_t v = colon + 1;
        if (v < l.size() && l[v] == '\t') v++;
        else
            while (v < l.size() && l[v] == ' ') v++;
        take_header(&h, l.substr(0, colon), l.substr(v));
    }
    counts->add(h.flags);
    std::string line = "01\t000 0000 " + b36(h.flags) + " " + b36(static_cast<uint64_t>(start)) + " " +
                       b36(static_cast<uint64_t>(body - start)) + " " + b36(static_cast<uint64_t>(end - body)) + " " +
                       b36(h.edate) + " " + b36(h.ydate) + "\t";
    if (h.hasmsgid) line += idtext(std::string(h.msgid).c_str());
    line += "\t";
    if (h.hasrefs) {
        std::string r(h.refs);
        size_t p = 0;
        bool any = false;
        while ((p = r.find('<', p)) != std::string::npos) {
            if (r.find('>', p) == std::string::npos) break;
            line += (any ? " " : "") + idtext(r.c_str() + p);
            any = true;
            p++;
        }
    } else if (h.hasinreply) {
        std::string r(h.inreply);
        size_t lt = r.find('<');
        line += idtext(r.c_str() + (lt == std::string::npos ? 0 : lt));
    }
    line += "\t";
    if ((h.flags & (MBXF_SEND | MBXF_SENT)) && h.hasto) line += "To:" + clean(h.to);
    else if (h.hasfrom) line += clean(h.from);
    line += "\t";
    if (h.hasdate) {
        FILETIME ft{};
        uint32_t got = time_parsen(h.date.data(), static_cast<int64_t>(h.date.size()), &ft, time_bias());
        SYSTEMTIME st{};
        if ((got & TMP_DATE) && FileTimeToSystemTime(&ft, &st)) {
            char b[40];
            snprintf(b, sizeof b, "%04d/%02d/%02d", st.wYear, st.wMonth, st.wDay);
            line += b;
            if (got & TMP_TIME) {
                snprintf(b, sizeof b, " %02d:%02d:%02d", st.wHour, st.wMinute, st.wSecond);
                line += b;
            }
        }
    }
    line += "\t1\t";
    std::string title = h.hassubject ? clean(h.subject) : std::string();
    if (title.empty() && end > body) {
        HTEXT t = text_new();
        HTEXT tt = nullptr;
        if (t) {
            text_insert(t, s.data() + body, TI_BYTES | static_cast<uint32_t>(std::min<int64_t>(end - body, 4096)));
            tt = str_rangetitle(t, 0, text_len(t), 0);
        }
        title = clean(tstr(tt));
        text_free(tt);
        text_free(t);
    }
    line += title.empty() ? std::string(MBX_UNTITLED) : title;
    line += "\r\n";
    *out += line;
}

// Header block of the record whose header lines start at hs: the body start (after the empty
// line) or, without one, the next boundary.
int64_t header_end(const std::string& s, int64_t hs, int64_t limit, bool month) {
    for (int64_t i = hs; i < limit;) {
        if (month && i > hs && (mbx_marker_len(s.data() + i, limit - i) || marker_fragment(s, i))) return i;
        int64_t e = line_end(s, i);
        if (e > limit) e = limit;
        int64_t le = e;
        while (le > i && (s[static_cast<size_t>(le) - 1] == '\n' || s[static_cast<size_t>(le) - 1] == '\r')) le--;
        if (le == i) return e;
        i = e;
    }
    return limit;
}

}  // namespace

char* mbx_index_header(char* buf, size_t size, const FILETIME* ft, int64_t filesize) {
    if (!buf || !size) return buf;
    tzset();
    long west = timezone / 60 / 60;
    uint64_t t = ft ? static_cast<uint64_t>(secs_of(*ft)) : 0;
    std::string s = "IDX118 " + std::to_string(west) + " " + b36(static_cast<uint64_t>(filesize < 0 ? 0 : filesize)) +
                    " " + b36(t & 0xFFFFFFFFu) + " " + b36(t >> 32) + "\t";
    snprintf(buf, size, "%s", s.c_str());
    return buf;
}

int mbx_parse_bytes(std::string* sp, std::string* out, int64_t base, const FILETIME* ft, uint32_t flags, bool* cut) {
    if (!sp || !out) return 0;
    std::string& s = *sp;
    if (cut) *cut = false;
    const bool own = flags & 1;
    COUNTS counts;
    std::string lines;
    if (own) {
        if (s.compare(0, 8, MBX_DELED) == 0) {
            s.clear();
            if (cut) *cut = true;
        }
        if (!s.empty()) {
            int64_t n = static_cast<int64_t>(s.size());
            int64_t hs = mbx_marker_len(s.data(), n);
            int64_t body = header_end(s, hs, n, false);
            write_line(s, 0, hs, body, n, &lines, &counts);
        }
    } else {
        int64_t p = base > 0 ? base : next_marker(s, 0);
        while (p >= 0 && p < static_cast<int64_t>(s.size())) {
            int64_t n = static_cast<int64_t>(s.size());
            int m = mbx_marker_len(s.data() + p, n - p);
            if (!m) break;  // a fragment at the end yields no line
            int64_t hs = p + m;
            int64_t next = next_marker(s, hs);
            int64_t end = next < 0 ? n : next;
            if (s.compare(static_cast<size_t>(hs), 8, MBX_DELED) == 0 && base <= 0) {
                s.erase(static_cast<size_t>(p), static_cast<size_t>(end - p));
                if (cut) *cut = true;
                continue;
            }
            if (hs == n) break;  // a marker line with nothing after it: what a cut leaves
            int64_t body = header_end(s, hs, end, true);
            write_line(s, p, hs, body, end, &lines, &counts);
            if (base > 0) break;
            p = next;
        }
    }
    if (base <= 0 && !own) {
        char head[128];
        FILETIME z{0, 0};
        mbx_index_header(head, sizeof head, ft ? ft : &z, static_cast<int64_t>(s.size()));
        *out += std::string(head) + counts.str() + "\r\n";
    }
    *out += lines;
    return 1;
}

namespace {
std::string own_index(std::string* bytes, const FILETIME* ft, bool* cut);
}

int mbx_parse_headers(HTEXT msg, HTEXT out, int64_t base, const FILETIME* ft, uint32_t flags) {
    if (!msg || !out) return 0;
    std::string s = tstr(msg);
    const char* fn = msg->filename;
    size_t fl = fn ? strlen(fn) : 0;
    const bool byname = fl >= 4 && strcasecmp(fn + fl - 4, ".mbf") == 0;
    std::string o;
    bool cut = false;
    // An own file known by its name is parsed for its index file, with the first line.
    if (byname && !(flags & 1) && base <= 0) o = own_index(&s, ft, &cut);
    else mbx_parse_bytes(&s, &o, base, ft, flags | (byname ? 1u : 0u), &cut);
    if (cut) {
        text_empty0(msg);
        if (!s.empty()) text_insert(msg, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
        msg->modified = 1;
    }
    text_gotoend(out);
    if (!o.empty()) text_insert(out, o.data(), TI_BYTES | static_cast<uint32_t>(o.size()));
    return 1;
}

namespace {

// The first line of an own file's index (its parse writes none: the loader needs one).
std::string own_index(std::string* bytes, const FILETIME* ft, bool* cut) {
    std::string lines;
    mbx_parse_bytes(bytes, &lines, 0, ft, 1, cut);
    COUNTS c;
    MBXENTRY e{};
    size_t i = 0;
    while (i < lines.size()) {
        size_t nl = lines.find('\n', i);
        std::string l = lines.substr(i, nl - i);
        if (mbx_entry_get(nullptr, l.c_str(), &e)) c.add(e.flags);
        i = nl == std::string::npos ? lines.size() : nl + 1;
    }
    char head[128];
    FILETIME z{0, 0};
    mbx_index_header(head, sizeof head, ft ? ft : &z, static_cast<int64_t>(bytes->size()));
    return std::string(head) + c.str() + "\r\n" + lines;
}

bool is_own_path(const std::string& p) { return p.size() >= 4 && strcasecmp(p.c_str() + p.size() - 4, ".mbf") == 0; }

// Checks an index against its file: every line parses, the records tile the file from the
// first to its end, and the counts agree with the lines' flags. A cut or garbled index is
// then stale rather than hiding messages.
bool index_sound(const std::string& idx, int64_t size) {
    size_t nl = idx.find('\n');
    if (nl == std::string::npos) return false;
    std::string head = idx.substr(0, nl);
    size_t tab = head.find('\t');
    if (tab == std::string::npos) return false;
    std::string cnt = head.substr(tab + 1);
    if (!cnt.empty() && cnt.back() == '\r') cnt.pop_back();
    COUNTS c;
    int64_t at = -1;
    size_t i = nl + 1;
    while (i < idx.size()) {
        size_t e = idx.find('\n', i);
        if (e == std::string::npos) return false;  // a cut last line
        std::string l = idx.substr(i, e - i);
        i = e + 1;
        MBXENTRY en{};
        if (l.compare(0, 3, "01\t") != 0 || !mbx_entry_get(nullptr, l.c_str(), &en)) return false;
        if (mbx_field(l, 7) != "1") return false;
        // Records tile the file from its start (a month file begins with its first marker).
        if (en.start != (at < 0 ? 0 : at)) return false;
        if (en.start < 0 || en.body < en.start || en.end < en.body || en.end > size) return false;
        at = en.end;
        c.add(en.flags);
    }
    if (at != size && (at >= 0 || size > 0)) return false;
    return c.str() == cnt;
}

// Rebuilds the index of a message file; the index's bytes go to *idx. 1 also when the file
// does not exist; 0 when it cannot be read or the index cannot be written.
int rebuild(const std::string& ip, std::string* idx) {
    idx->clear();
    std::string n = native(ip);
    FSTAT f = fstat_of(n);
    if (!f.exists) return 1;
    if (f.dir) return 0;
    const bool own = is_own_path(ip);
    // A month file is read, cut and replaced under an exclusive lock: a record appended or a
    // mark written meanwhile would be lost with the old file. Own files are written whole.
    int fd = -1;
    if (!own) {
        // Read-only will do: a flock needs no write access, and a folder may be shared read-only.
        fd = open_locked(n, O_RDONLY, LOCK_EX);
        if (fd < 0) return errno == ENOENT ? 1 : 0;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return 0;
        }
        f.size = st.st_size;
        f.mtime = st.st_mtim.tv_sec;
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    std::string bytes;
    if (!(fd >= 0 ? read_fd(fd, &bytes) : read_all(n, &bytes))) return 0;
    std::string ni = native(idx_of(ip));
    if (bytes.empty()) {
        ::unlink(ni.c_str());
        ::unlink(n.c_str());
        return 1;
    }
    FILETIME ft = ft_of(f.mtime);
    bool cut = false;
    const int64_t size = static_cast<int64_t>(bytes.size());
    if (own) *idx = own_index(&bytes, &ft, &cut);
    else mbx_parse_bytes(&bytes, idx, 0, &ft, 0, &cut);
    if (cut && bytes.empty()) {
        idx->clear();
        ::unlink(ni.c_str());
        ::unlink(n.c_str());
        return 1;
    }
    // The cut file keeps its old write time, so that its new index matches it.
    if (cut && !write_replace(n, bytes, f.mtime, true, fd, size)) return 0;
    write_replace(ni, *idx, -1, false);
    return 1;
}

}  // namespace

// Internal: the index bytes of a message file, rebuilt when stale. 1 with the bytes (empty
// for an empty file), 0 when stale and not rebuilt.
int mbx_index_bytes(MAILBOX* box, const std::string& ip, std::string* idx, uint32_t* out) {
    idx->clear();
    std::string n = native(ip);
    FSTAT f = fstat_of(n);
    if (!f.exists) return 0;
    std::string ni = native(idx_of(ip));
    FSTAT fi = fstat_of(ni);
    bool stale;
    if (fi.exists) {
        stale = f.mtime > fi.mtime;
        if (!stale) {
            char head[128];
            FILETIME ft = ft_of(f.mtime);
            mbx_index_header(head, sizeof head, &ft, f.size);
            stale = !read_all(ni, idx) || idx->compare(0, strlen(head), head) != 0 || !index_sound(*idx, f.size);
        }
    } else stale = f.size > 0;
    if (stale) {
        if (!rebuild(ip, idx)) {
            if (out) *out |= 1;
            idx->clear();
            return 0;
        }
    } else if (!fi.exists) idx->clear();
    if (box && mbx_flag(box, MBB_NOSORT)) {
        size_t nl = idx->find('\n');
        if (nl != std::string::npos) idx->resize(nl + 1);
    }
    return 1;
}

HTEXT mbx_index_load(MAILBOX* box, const void* path, const FINDDATA*, const FINDDATA*, uint32_t* out) {
    std::string ip = ipath(path), idx;
    if (!mbx_index_bytes(box, ip, &idx, out) || idx.empty()) return nullptr;
    HTEXT t = text_new();
    if (t) text_insert(t, idx.data(), TI_BYTES | static_cast<uint32_t>(idx.size()));
    if (t) text_rewind(t);
    return t;
}

int mbx_index_rebuild_file(const void* path) {
    std::string idx;
    return rebuild(ipath(path), &idx);
}

// ---- Entries ----

std::string mbx_field(const std::string& line, int n) {
    size_t i = 0;
    for (int f = 1; f < n; f++) {
        size_t t = line.find('\t', i);
        if (t == std::string::npos) return {};
        i = t + 1;
    }
    size_t t = line.find('\t', i);
    size_t e = t == std::string::npos ? line.size() : t;
    while (e > i && (line[e - 1] == '\r' || line[e - 1] == '\n')) e--;
    return line.substr(i, e - i);
}

MBXENTRY* mbx_entry_get(HTEXT mbx, const char* line, MBXENTRY* e) {
    if (!e) return nullptr;
    *e = MBXENTRY{};
    std::string l;
    if (line) {
        const char* end = strpbrk(line, "\r\n");
        l.assign(line, end ? static_cast<size_t>(end - line) : strlen(line));
    } else if (mbx) {
        int64_t cur = text_getcur(mbx);
        std::string all = tstr(mbx);
        if (cur < 0 || cur >= static_cast<int64_t>(all.size())) return nullptr;
        size_t s = all.rfind('\n', cur ? static_cast<size_t>(cur) - 1 : 0);
        s = cur == 0 || s == std::string::npos ? 0 : s + 1;
        if (cur > 0 && all[static_cast<size_t>(cur) - 1] == '\n') s = static_cast<size_t>(cur);
        size_t en = all.find_first_of("\r\n", s);
        l = all.substr(s, en == std::string::npos ? std::string::npos : en - s);
    } else return nullptr;
    size_t t1 = l.find('\t');
    if (t1 == std::string::npos) return nullptr;
    size_t t2 = l.find('\t', t1 + 1);
    const char* p = l.data() + t1 + 1;
    const char* end = l.data() + (t2 == std::string::npos ? l.size() : t2);
    uint64_t w[8] = {};
    int got = 0;
    for (; got < 8; got++) {
        while (p < end && *p == ' ') p++;
        if (!rd36(p, end, &w[got])) break;
    }
    e->box = static_cast<uint32_t>(w[0]);
    e->fileline = static_cast<uint32_t>(w[1]);
    e->flags = static_cast<uint32_t>(w[2]);
    if (got < 8) return nullptr;
    e->start = static_cast<int64_t>(w[3] & INT64_MAX);
    e->body = e->start + static_cast<int64_t>(w[4] & 0xFFFFFFFFFFFFull);
    e->end = e->body + static_cast<int64_t>(w[5] & 0xFFFFFFFFFFFFull);
    e->edate = static_cast<uint32_t>(w[6]);
    e->ydate = static_cast<uint32_t>(w[7]);
    e->infile = e->fileline != 0 && !(e->flags & MBXF_OWNITEM);
    if (e->flags & MBXF_HIT) {
        std::string f6 = mbx_field(l, 6);
        size_t par = f6.find('(');
        if (par != std::string::npos) {
            e->hitpos = strtoll(f6.c_str() + par + 1, nullptr, 10);
            size_t colon = f6.find(':', par);
            if (colon != std::string::npos) e->hitlen = strtoll(f6.c_str() + colon + 1, nullptr, 10);
        }
    }
    return e;
}

MBXENTRY* mbx_entry_of(HTEXT mbx, const char* line, MBXENTRY* e) { return mbx_entry_get(mbx, line, e); }

int mbx_index_renumber(HTEXT index, uint32_t box, uint32_t fileline) {
    if (!index) return 0;
    std::string s = tstr(index);
    size_t nl = s.find('\n');
    s.erase(0, nl == std::string::npos ? s.size() : nl + 1);
    std::string num = b36(box, 3) + " " + b36(fileline, 4);
    for (size_t i = 0; i < s.size();) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        if (e - i >= 11) s.replace(i + 3, 8, num);
        i = e + 1;
    }
    text_empty0(index);
    if (!s.empty()) text_insert(index, s.data(), TI_BYTES | static_cast<uint32_t>(s.size()));
    text_rewind(index);
    return 1;
}
