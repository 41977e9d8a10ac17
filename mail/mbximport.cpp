#include "mail/mbximport.h"

#include <cstring>
#include <string>

#include "base/code.h"
#include "base/codeb64.h"
#include "base/dostime.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "html/htmlconv.h"
#include "mail/mbx.h"
#include "mail/mime.h"
#include "text/format.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "ui/window.h"

namespace {

// "VU ZEZUのMBXファイルを指定してください\n%cs\n"
const char kNotMbx[] = "VU Z\x45ZU\x82\xCCM\x42X\x83t\x83@\x83\x43\x83\x8B\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x82\xAD"
                       "\x82\xBE\x82\xB3\x82\xA2\n%cs\n";
// "メモリ不足\n"
const char kNoMemory[] = "\x83\x81\x83\x82\x83\x8A\x95s\x91\xAB\n";

constexpr uint32_t kStatusTimes[3] = {1459774949, 1484969189, 1456415717};  // times 1, 2 and 4

void set_one(HTEXT rec, uint32_t hdr) { rec_sethdrint(rec, hdr, 1); }

void letter_headers(HTEXT rec, char c) {
    switch (c) {
        case 'I':
        case 'N': set_one(rec, 41204236); break;
        case 'L': set_one(rec, 41157202); break;
        case 'S': set_one(rec, 40517357); break;
        case 'W':
            set_one(rec, 41204236);
            set_one(rec, 41245895);
            break;
        case 'Z': set_one(rec, 41204252); break;
        case '_': set_one(rec, 1138091); break;
        default: break;
    }
}

bool ext_is_mbx(const char* path) {
    const char* e = path ? path_ext(path) : nullptr;
    if (!e) return false;
    std::string s = e;
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s == ".mbx";
}

std::string with_ext(const char* path, const char* ext) {
    HTEXT t = text_newstr(path);
    if (!t) return {};
    path_set_ext(t, ext);
    std::string s = text_string(t);
    text_free(t);
    return s;
}

// The folder record naming the imported box.
void folder_record(MAILBOX* box, const char* path, HTEXT cfg) {
    HTEXT rec = text_newstr("\r\n");
    if (!rec) return;
    char* subj = rec_gethdrdup(cfg, REC_HDR_SUBJECT);
    std::string title = subj ? subj : "";
    mem_free(subj);
    if (!subj) {
        const char* fn = path_filename(path);
        title = fn ? fn : "";
        const size_t dot = title.rfind('.');
        if (dot != std::string::npos) title.resize(dot);
    }
    text_setcur(rec, 0);
    rec_sethdrtext(rec, REC_HDR_SUBJECT, title.c_str());
    RECID id{};
    if (!rec_getmsgid(cfg, nullptr, &id) || rec_idisnull(&id)) rec_idnew(&id);
    rec_setmsgid(rec, nullptr, &id);
    HTEXT fcfg = text_new();
    const std::string fpath = box->folder + "/folder.cfg";
    if (fcfg && text_load(fcfg, fpath.c_str()) && rec_append(fcfg, rec)) text_save(fcfg);
    text_free(fcfg);
    text_free(rec);
}

// One legacy record converted and stored; false when it is not to be stored.
void import_record(MAILBOX* box, HTEXT rec) {
    char* status = rec_gethdrdup(rec, 0);
    const std::string st = status ? status : "";
    mem_free(status);
    if (!st.empty() && st[0] == 'D') return;
    FILETIME ft{};
    char* date = rec_gethdrdup(rec, REC_HDR_DATE);
    const bool dated = date && time_parse(date, &ft, time_bias());
    mem_free(date);
    LEGACYSTAT ls{};
    if (!st.empty()) {
        letter_headers(rec, st[0]);
        if (mbx_legacy_status(st.c_str(), int(st.size()), &ls)) {
            const FILETIME* times[3] = {&ls.times[0], &ls.times[1], &ls.times[3]};
            for (int k = 0; k < 3; k++) rec_sethdrint(rec, kStatusTimes[k], int32_t(time_packtime(times[k])));
            if (ls.flags & 8) set_one(rec, 1457979459);
            if (ls.flags & 16) set_one(rec, 1458144400);
            if (ls.flags & 1) set_one(rec, 1481656047);
            if (ls.flags & 2) set_one(rec, 41245895);
            if (ls.flags & 32) set_one(rec, 1481659276);
        }
    }
    if (ls.flags & 4) return;
    char* subj = rec_gethdrdup(rec, REC_HDR_SUBJECT);
    win_trace("%s\n", subj ? subj : "");
    mem_free(subj);
    bool viz = false;
    for (const char* n : {"VIZ-Version:", "x:VIZ-Version:", "VIZ-Display:", "x:VIZ-Display:"}) viz = viz || rec_hasbyname(rec, n);
    if (viz) {
        HTEXT body = rec_getbody(rec);
        HTEXT html = body ? html_from_tagged(body, HFMT_HTML) : nullptr;
        if (html) {
            rec_setbody(rec, html);
            // The body is HTML now; its type says so.
            mime_settype(rec, MIME_HTML);
        }
        text_free(html);
        text_free(body);
        rec_deletebyname(rec, "VIZ-Version:");
        rec_deletebyname(rec, "x:VIZ-Version:");
    }
    rec_deletehdr(rec, 0);
    for (const char* n : {"VIZ-Display:", "x:VIZ-Display:", "x:mbx:", "x:yxcfg:", "x:arg1:", "x:arg2:", "x:arg3:"})
        rec_deletebyname(rec, n);
    mime_decode_message(rec, 1);
    // The legacy decoding leaves the top header alone, as the old store kept it in the internal
    // code; encoded words there (a subject as it was received) would show and stay raw.
    text_rewind(rec);
    mime_decode_header(rec);
    mbx_store(box->owner, rec, dated ? &ft : nullptr, 0);
}

}  // namespace

int mbx_legacy_time(const uint8_t* b, FILETIME* ft) {
    if (!b || !ft) return 0;
    const uint16_t date = uint16_t(b[0] | b[1] << 8), time = uint16_t(b[2] | b[3] << 8);
    if (!date && !time) {
        *ft = FILETIME{};
        return 1;
    }
    return dos_to_filetime(date, time, ft);
}

int mbx_legacy_status(const char* v, int len, LEGACYSTAT* out) {
    if (!out) return 0;
    *out = LEGACYSTAT{};
    if (!v || len < 2 || int(std::strlen(v)) < len) return 0;
    out->second = uint8_t(v[1]);
    if (len == 7) {
        uint32_t n = 0;
        for (int k = 2; k < 7; k++) {
            if (v[k] < '0' || v[k] > '9') return 0;
            n = n * 10 + uint32_t(v[k] - '0');
        }
        out->number = n;
        return 1;
    }
    if (len != 34) return 0;
    int64_t n = 0;
    char* d = code_base64decodedup(v + 2, 32, &n);
    if (!d || n != 24) {
        mem_free(d);
        return 0;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(d);
    out->number = uint32_t(b[0] | b[1] << 8);
    const uint8_t f = b[2];
    out->flags = uint8_t(((f >> 1) & 1) | ((f >> 6) & 1) << 1 | ((f >> 2) & 1) << 2 | ((f >> 4) & 1) << 3 |
                         ((f >> 5) & 1) << 4 | (f & 1) << 5);
    mbx_legacy_time(b + 3, &out->times[0]);
    mbx_legacy_time(b + 7, &out->times[1]);
    mbx_legacy_time(b + 11, &out->times[2]);
    mbx_legacy_time(b + 16, &out->times[3]);
    mem_free(d);
    return 1;
}

void mbx_import_legacy(MAILBOX* box, const char* path) {
    if (!box || !path || !box->owner) return;
    win_trace("%s ", path);
    mbx_flag_set(box, MBB_IMPORT, 1);
    HTEXT cfg = text_new();
    const std::string cpath = with_ext(path, ".cfg");
    if (cfg && text_load(cfg, cpath.c_str())) {
        folder_record(box, path, cfg);
        HTEXT file = text_new();
        if (file && text_load(file, path)) {
            const std::string all = text_string(file);
            win_trace("%d\n", int(all.size()));
            text_free(file);
            file = nullptr;
            // Records run from a marker line to the next one, or to the end.
            auto marker_at = [&](size_t i) { return all.compare(i, MBX_MARKER_LEN, MBX_MARKER) == 0; };
            size_t i = all.find(MBX_MARKER);
            while (i != std::string::npos && (i == 0 || all[i - 1] == '\n') && marker_at(i)) {
                size_t body = all.find('\n', i);
                body = body == std::string::npos ? all.size() : body + 1;
                size_t next = body;
                for (;;) {
                    next = all.find(MBX_MARKER, next);
                    if (next == std::string::npos || all[next - 1] == '\n') break;
                    next++;
                }
                const size_t end = next == std::string::npos ? all.size() : next;
                HTEXT rec = text_new();
                if (!rec || (end > body && text_addbytes(rec, all.data() + body, int64_t(end - body)) != int64_t(end - body))) {
                    text_free(rec);
                    win_trace("%s", kNoMemory);
                    break;
                }
                text_rewind(rec);
                import_record(box, rec);
                text_free(rec);
                i = next;
            }
        }
        text_free(file);
    }
    text_free(cfg);
    mbx_flag_set(box, MBB_IMPORT, 0);
    win_trace("\n");
}

void mbx_import_file(HTEXT mbx, const char* path) {
    MAILBOX* b = mbx_of(mbx);
    if (path && ext_is_mbx(path)) {
        if (b) mbx_import_legacy(b, path);
        return;
    }
    HTEXT msg = text_newf(kNotMbx, path ? path : "");
    win_trace("%s", msg ? text_cstr(msg) : "");
    text_free(msg);
}
