// Composing multipart messages: the multipart frame, parts from files or form fields, and the
// part-information record shared with the mail view.
#include <cstring>
#include <string>

#include "base/code.h"
#include "text/charset.h"
#include "base/codeb64.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "text/codedetect.h"
#include "base/mem.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recattr.h"
#include "text/recfield.h"
#include "edit/vmail.h"
#include "host/msg.h"
#include "mail/mime.h"
#include "mail/mimeint.h"
#include "mail/opendlg.h"
#include "markup/styletype.h"
#include "text/load.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "view/viewnotify.h"

using namespace mime_detail;

namespace {

const char kPreamble[] = "This is a multi-part message in MIME format.\r\n\r\n";

std::string header_line(HTEXT rec, uint32_t id) {
    std::string v;
    if (!mime_detail::hdr(rec, id, &v)) return {};
    char buf[REC_NAMEBUF];
    const char* name = rec_fieldname(buf, id, REC_MAILNAME);
    return std::string(name) + " " + v + "\r\n";
}

// Sets one parameter of a header, creating the header with main when it is missing.
void set_param(HTEXT rec, uint32_t hdr, const char* main, const char* name, const char* value) {
    if (!value) return;
    HTEXT params = rec_gethdrparams(rec, hdr);
    if (!params) {
        rec_sethdrtext(rec, hdr, main);
        params = rec_gethdrparams(rec, hdr);
        if (!params) return;
    }
    rec_setrawbyname(params, name, value);
    rec_sethdrparams(rec, hdr, params);
    text_free(params);
}

void set_main(HTEXT rec, uint32_t hdr, const char* main) {
    if (!main) return;
    HTEXT params = rec_gethdrparams(rec, hdr);
    if (!params) {
        rec_sethdrtext(rec, hdr, main);
        return;
    }
    rec_sethdrtext(params, 0, main);
    rec_sethdrparams(rec, hdr, params);
    text_free(params);
}

std::string ext_of(const char* path) {
    const char* e = path ? path_ext(path) : nullptr;
    std::string s = e ? e : "";
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

bool holds_nul(HTEXT t) {
    Bytes b = bytes(t);
    return std::memchr(b.p, 0, size_t(b.n)) != nullptr;
}

}  // namespace

int mime_make_multipart(HTEXT m, int form) {
    if (!m || rec_bodypos(m) < 0) return 0;
    std::string first;
    if (!form) {
        if (rec_bodypos(m) >= text_len(m)) insert_at(m, text_len(m), "\r\n");
        first = header_line(m, MIME_HDR_CTE) + header_line(m, REC_HDR_CTYPE);
        rec_deletehdr(m, MIME_HDR_CTE);
        rec_deletehdr(m, REC_HDR_CTYPE);
        rec_sethdrtext(m, MIME_HDR_VERSION, "1.0");
        rec_sethdrtext(m, REC_HDR_CTYPE, "multipart/mixed");
    }
    char boundary[48];
    snprintf(boundary, sizeof boundary, "__MIME_BOUNDARY_%d__", int32_t(GetTickCount()));
    HTEXT params = rec_gethdrparams(m, REC_HDR_CTYPE);
    if (!params) params = text_newstr(": \r\n");
    if (!params) return 0;
    if (form) rec_sethdrtext(params, 0, "multipart/form-data");
    rec_setrawbyname(params, "boundary:", boundary);
    rec_sethdrparams(m, REC_HDR_CTYPE, params);
    text_free(params);
    int64_t body = rec_bodypos(m);
    if (!form) {
        std::string head = std::string(kPreamble) + "--" + boundary + "\r\n" + first + "\r\n";
        insert_at(m, body, head);
    }
    Bytes b = bytes(m);
    std::string close = (b.n && b.p[b.n - 1] != '\n' ? "\r\n--" : "--") + std::string(boundary) + "--\r\n";
    insert_at(m, text_len(m), close);
    text_rewind(m);
    return 0;
}

int mime_part_attachment(HTEXT h, HTEXT info, int direction) {
    if (!h || !info) return 0;
    if (direction) {
        std::string type = rec_getstring(info, MIME_PI_TYPE), name = rec_getstring(info, MIME_PI_NAME),
                    fname = rec_getstring(info, MIME_PI_FNAME);
        const bool hasname = rec_has(info, MIME_PI_NAME), hasfname = rec_has(info, MIME_PI_FNAME);
        if (rec_has(info, MIME_PI_TYPE)) set_main(h, REC_HDR_CTYPE, type.c_str());
        if (hasname) set_param(h, REC_HDR_CTYPE, "application/octet-stream", "name:", name.c_str());
        if (!rec_hashdr(h, MIME_HDR_CDISP)) rec_sethdrtext(h, MIME_HDR_CDISP, "attachment");
        if (hasfname) set_param(h, MIME_HDR_CDISP, "attachment", "filename:", fname.c_str());
        if (hasname) set_param(h, MIME_HDR_CDISP, "attachment", "name:", name.c_str());
        return 1;
    }
    HTEXT params = rec_gethdrparams(h, REC_HDR_CTYPE);
    std::string type = hdr_or(params, 0);
    text_free(params);
    HTEXT name = mail_part_name(h, 0, 2);
    HTEXT fname = mail_part_name(h, 0, 3);
    rec_settext(info, MIME_PI_TYPE, type.c_str());
    if (name) rec_settext(info, MIME_PI_NAME, text_cstr(name));
    if (fname) rec_settext(info, MIME_PI_FNAME, text_cstr(fname));
    std::string path = "/";
    if (fname && text_len(fname)) path += text_cstr(fname);
    else if (name && text_len(name)) path += text_cstr(name);
    else {
        const uint32_t id = code_mimetypeid(type.c_str());
        path += id == MIME_HTML ? ".htm" : id == MIME_IMAGE ? ".jpg" : id == MIME_PLAIN ? ".txt" : "";
    }
    rec_settext(info, MIME_PI_FILE, path.c_str());
    text_free(name);
    text_free(fname);
    return 1;
}

int mime_add_part(HTEXT m, const char* path, HTEXT info) {
    if (!m || !info) return 0;
    HTEXT content = rec_gethtext(info, MIME_PI_DATA);
    const int form = rec_getint(info, MIME_PI_FORM) != 0;
    if (!mime_ismultipart(m) || !content) return 0;
    text_setcur(m, 0);
    HTEXT list = text_new();
    if (!list) return 0;
    const int found = mime_find_boundary(m, list, 2);
    text_free(list);
    if (!found) return 0;
    const int64_t at = text_getcur(m);
    const std::string ext = ext_of(path);
    const char* kind = "application/octet-stream";
    if (form) {
        kind = "text/plain";
    } else {
        if (ext.empty() || !style_is_binary_ext(ext.c_str()))
            kind = ext == ".htm" || ext == ".html" ? "text/html" : "text/plain";
        if (holds_nul(content) || ext == ".text") kind = "application/octet-stream";
    }
    const bool stream = std::strcmp(kind, "application/octet-stream") == 0;
    std::string type = rec_has(info, MIME_PI_CTYPE) ? rec_getstring(info, MIME_PI_CTYPE) : kind;
    if (!form && !rec_has(info, MIME_PI_CTYPE)) {
        if (ext == ".jpg" || ext == ".jpeg") type = "image/jpeg";
        else if (ext == ".gif") type = "image/gif";
        else if (ext == ".bmp") type = "image";
    }
    HTEXT h = text_new();
    if (!h) return 0;
    if (form) {
        set_param(h, MIME_HDR_CDISP, "form-data", "name:", path ? path : "");
        rec_sethdrtext(h, REC_HDR_CTYPE, type.c_str());
    } else {
        const char* fn = path ? path_filename(path) : "";
        HTEXT pi = rec_new();
        if (!pi) {
            text_free(h);
            return 0;
        }
        if (stream) {
            rec_sethdrtext(h, MIME_HDR_CTE, "base64");
        } else {
            code_setcharsetparam(h, CODE_SJISEX);
            rec_sethdrtext(h, MIME_HDR_CTE, "8bit");
        }
        rec_settext(pi, MIME_PI_TYPE, type.c_str());
        rec_settext(pi, MIME_PI_NAME, fn ? fn : "");
        rec_settext(pi, MIME_PI_FNAME, fn ? fn : "");
        mime_part_attachment(h, pi, 1);
        text_free(pi);
    }
    std::string part = text_string(h);
    text_free(h);
    if (!part.empty() && part.back() != '\n') part += "\r\n";
    std::string b = boundary_of(m);
    part = "--" + b + "\r\n" + part + "\r\n";
    Bytes c = bytes(content);
    if (stream) {
        int64_t n = 0;
        char* enc = code_base64encode(c.p, c.n, &n, nullptr);
        if (!enc) return 0;
        part.append(enc, size_t(n));
        mem_free(enc);
    } else {
        part.append(c.p, size_t(c.n));
    }
    if (!part.empty() && part.back() != '\n') part += "\r\n";
    return insert_at(m, at, part);
}

int mime_attach(HTEXT m, const char* path, HTEXT info) {
    if (!m || !path || !*path) return 0;
    view_text_freeze(m, 1);
    if (!mime_ismultipart(m)) mime_make_multipart(m, 0);
    int res = 0;
    if (mime_ismultipart(m)) {
        if (info) {
            res = mime_add_part(m, path, info);
        } else if (HTEXT file = text_new()) {
            if (text_load(file, path)) {
                // A text file goes in the internal code; binary bytes stay as they are.
                const std::string ext = ext_of(path);
                if (!holds_nul(file) && ext != ".text" && (ext.empty() || !style_is_binary_ext(ext.c_str())))
                    code_textdecode(file, code_detect(file));
                HTEXT rec = rec_new();
                if (rec && rec_sethtext(rec, MIME_PI_DATA, file) && rec_ownhtext(rec, file)) {
                    res = mime_add_part(m, path, rec);
                }
                text_free(rec);
            }
            text_free(file);
        }
    }
    view_text_freeze(m, 0);
    return res;
}

int mime_attach_chosen(HTEXT m) {
    if (!m) return 0;
    HTEXT path = prompt_attach_file(m);
    if (!path) return 0;
    int64_t n = 0;
    const char* p = text_fieldptr(text_cstr(path), &n);
    const std::string s = p ? std::string(p, size_t(n)) : std::string();
    text_free(path);
    return s.empty() ? 0 : mime_attach(m, s.c_str(), nullptr);
}
