// The clipboard over the platform's general pasteboard.
#include "host/clip.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/id.h"
#include "text/textid.h"
#include "host/shell.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

std::optional<std::string> private_string() { return pf::Pasteboard::general().string(CLIP_PRIVATE_TYPE); }

// The bytes of a work text, all of them.
std::string bytes_of(HTEXT t) {
    int64_t n = text_len(t);
    if (n <= 0) return {};
    return std::string(text_cstr(t), static_cast<size_t>(n));
}

// Every CR LF made LF. A trail byte of the internal code is never CR or LF, so bytes will do.
std::string lf_ends(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); i++)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

// Every LF without a CR before it made CR LF, the internal line break.
std::string crlf_ends(const std::string& s) {
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out += '\r';
        out += s[i];
    }
    return out;
}

}  // namespace

int IsClipboardFormatAvailable(uint32_t format) {
    switch (format) {
    case CLIPFMT_TEXT:
        return pf::Pasteboard::general().hasType(pf::Pasteboard::kString) ? 1 : 0;
    case CLIPFMT_PRIVATE:
        return pf::Pasteboard::general().hasType(CLIP_PRIVATE_TYPE) ? 1 : 0;
    case CLIPFMT_BOX: {
        std::optional<std::string> p = private_string();
        if (!p) return 0;
        size_t nl = p->find('\n');
        if (nl == std::string::npos) return 0;
        return static_cast<int>(std::strtol(p->c_str() + nl + 1, nullptr, 10));
    }
    default:
        return 0;
    }
}

int mac_clip_set(HTEXT text, int64_t start, int64_t end, uint32_t identifier, uint32_t flags) {
    if (!text) return 0;
    int64_t len = text_len(text);
    int64_t a = std::clamp<int64_t>(std::min(start, end), 0, len);
    int64_t b = std::clamp<int64_t>(std::max(start, end), 0, len);
    std::string part;
    if (b > a) {
        HTEXT work = text_new();
        if (!work) return 0;
        if (text_addpart(work, text, a, b) == b - a) part = lf_ends(bytes_of(work));
        text_free(work);
        if (part.empty()) return 0;  // out of memory: the old copy stays
    }
    pf::Pasteboard& pb = pf::Pasteboard::general();
    pb.declareTypes({pf::Pasteboard::kString, CLIP_PRIVATE_TYPE});
    pb.setString(pf::Pasteboard::kString, mac_utf8_of(part.data(), static_cast<int64_t>(part.size())));

    std::string mode;
    if (HTEXT id = text_new()) {
        text_addid(id, identifier);
        mode = bytes_of(id);
        text_free(id);
    }
    mode += "\r\n";
    mode += (flags & CLIP_BOX) ? '1' : '0';
    pb.setString(CLIP_PRIVATE_TYPE, mode);
    return 1;
}

uint32_t mac_clip_type_id() {
    std::optional<std::string> p = private_string();
    if (!p) return 0;
    return id_oftext(p->c_str());
}

HTEXT mac_clip_get() {
    std::optional<std::string> s = pf::Pasteboard::general().string(pf::Pasteboard::kString);
    if (!s) return nullptr;
    return mac_text_of_utf8(crlf_ends(*s));
}
