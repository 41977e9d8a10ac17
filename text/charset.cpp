// Character code names and the charset parameter of records.
#include "text/charset.h"

#include <iterator>

#include "text/recattr.h"
#include "text/recfield.h"
#include "text/str.h"
#include "text/text.h"

// ---- Names ----

const char* code_charsetname(uint32_t id) {
    switch (id) {
    case CODE_SJISEX: return "Divor-ERAra";
    case CODE_SJIS: return "Shift-JIS";
    case CODE_EUC: return "euc";
    case CODE_JIS: return "ISO-2022-JP";
    case CODE_UTF: return "utf-8";
    case CODE_ASCII: return "us-ascii";
    default: return "";
    }
}

namespace {

struct NameId {
    const char* name;
    uint32_t id;
};

uint32_t first_word(const char* name, const NameId* rows, size_t n) {
    if (!name) return 0;
    for (size_t i = 0; i < n; i++)
        if (str_istartword(name, rows[i].name)) return rows[i].id;
    return 0;
}

const NameId charsets[] = {
    {"Divor-ERAra", CODE_SJISEX}, {"ISO-2022-JP", CODE_JIS}, {"Shift-JIS", CODE_SJIS}, {"Shift_JIS", CODE_SJIS},
    {"euc", CODE_EUC},            {"euc-jp", CODE_EUC},      {"x-euc", CODE_EUC},      {"utf-8", CODE_UTF},
    {"utf8", CODE_UTF},           {"us-ascii", CODE_ASCII},
};

const NameId mimetypes[] = {
    {"text/html", MIME_HTML},         {"application/xhtml", MIME_HTML},
    {"multipart/mixed", MIME_MIX},    {"multipart/alternative", MIME_ALT},
    {"text/plain", MIME_PLAIN},       {"application/octet-stream", MIME_STREAM},
    {"image", MIME_IMAGE},            {"application/rdf+xml", MIME_RSS},
    {"text/xml", MIME_XML},           {"application/xml", MIME_XML},
};

const NameId transferencs[] = {
    {"7bit", TENC_SEVEN}, {"base64", TENC_BASE}, {"quoted-printable", TENC_QP},
    {"x-uuencode", TENC_UU}, {"8bit", TENC_EIGHT},
};

}  // namespace

uint32_t code_charsetid(const char* name) { return first_word(name, charsets, std::size(charsets)); }

uint32_t code_mimetypeid(const char* name) { return first_word(name, mimetypes, std::size(mimetypes)); }

uint32_t code_transferencid(const char* name) { return first_word(name, transferencs, std::size(transferencs)); }

const char* code_shortname(uint32_t id) {
    switch (id) {
    case CODE_SJISEX: return "SJISEX";
    case CODE_EUC: return "EUC";
    case CODE_JIS: return "JIS";
    case CODE_UTF: return "UTF8";
    case CODE_UTFB: return "UTF8+b";
    case CODE_UNI: return "UNI";
    case CODE_UNIB: return "UNI-b";
    case CODE_UNIBE: return "UNI(be)";
    case CODE_EURO: return "euro";
    default: return "SJIS";
    }
}

// ---- The charset parameter ----

int code_setcharsetparam(HTEXT rec, uint32_t id) {
    if (!rec) return 0;
    HTEXT params = rec_gethdrparams(rec, REC_HDR_CTYPE);
    if (!params) {
        rec_sethdrtext(rec, REC_HDR_CTYPE, "text/plain");
        params = rec_gethdrparams(rec, REC_HDR_CTYPE);
        if (!params) return 0;
    }
    rec_setrawbyname(params, "charset:", code_charsetname(id));
    rec_sethdrparams(rec, REC_HDR_CTYPE, params);
    text_free(params);
    return 0;
}

uint32_t code_getcharsetparam(HTEXT params) {
    return params ? code_charsetid(rec_gettextbyname(params, "charset:")) : 0;
}

uint32_t code_recordcharset(HTEXT rec) {
    if (!rec) return 0;
    HTEXT params = rec_gethdrparams(rec, REC_HDR_CTYPE);
    if (!params) return 0;
    uint32_t id = code_getcharsetparam(params);
    text_free(params);
    return id;
}
