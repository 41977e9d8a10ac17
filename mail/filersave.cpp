// Saving the item edited in the filer's item view and writing it back into its mailbox, with
// the test that nobody changed the stored message meanwhile; stripping attachments and
// linking replies.
#include <cstring>
#include <string>
#include <vector>

#include "base/code.h"
#include "text/charset.h"
#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "edit/caret.h"
#include "edit/viewinfo.h"
#include "host/msg.h"
#include "host/timer.h"
#include "host/winmsg.h"
#include "mail/filer.h"
#include "mail/fileritem.h"
#include "mail/fileritemint.h"
#include "mail/mbx.h"
#include "mail/mbxint.h"
#include "mail/mbxline.h"
#include "mail/mbxmsg.h"
#include "text/load.h"
#include "text/save.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/tobj.h"
#include "text/undo.h"
#include "ui/autosave.h"
#include "ui/msgbox.h"
#include "ui/window.h"
#include "view/dizaro.h"

using namespace mbxi;
using namespace fitem;

namespace {

constexpr uint32_t kHdrStamp = 1459774949, kHdrLength = 899069, kHdrFolder = 16944;
constexpr uint32_t kHdrInReplyTo = 30487561, kHdrRefs = 30474342;

// 保存できませんでした。\n
constexpr char kSaveFailed[] = "\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B\n";
// 変更されています。\n保存しますか？
constexpr char kAskSave[] =
    "\x95\xCF\x8DX\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\n\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// 保存に失敗しましたが閉じますか?
constexpr char kAskCloseAnyway[] =
    "\x95\xDB\x91\xB6\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x82\xAA\x95\xC2\x82\xB6\x82\xDC\x82\xB7\x82\xA9?";
// 保存します
constexpr char kSaving[] = "\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7";
// 元のファイルがみつかりません\n
constexpr char kGone[] = "\x8C\xB3\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xDD\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";
// 元のファイルが別に編集されているので保存できません\n分岐しますか？
constexpr char kAskBranch[] =
    "\x8C\xB3\x82\xCC\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x95\xCA\x82\xC9\x95\xD2\x8FW\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9"
    "\x82\xCC\x82\xC5\x95\xDB\x91\xB6\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\n\x95\xAA\x8A\xF2\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";

bool is_item_text(FILERWND* fw) { return (fw->mode & FWM_ITEMKIND) != 0; }

// The key of the item for finding its line: everything from its first at sign is ">".
std::string lookup_key(const char* key) {
    std::string k = key ? key : "";
    const size_t at = k.find('@');
    if (at != std::string::npos) k = k.substr(0, at) + ">";
    return k;
}

// The item view is read-only.
bool view_rdonly(FILERWND* fw) {
    HVIEW v = filer_pane_view(fw, FILER_ID_PREVIEW);
    return !v || view_get_info(v, 846328) != 0;
}

}  // namespace

int filer_save_item(FILERWND* fw) {
    HTEXT doc = fw ? fw->preview : nullptr;
    if (!doc) return 0;
    if (!doc->modified) return 1;
    bool ok = true;
    if (!doc->filename) ok = filer_write_back(fw) != 0;
    if (ok) {
        rec_touch(doc);
        ok = doc->filename && text_save(doc);
    }
    if (!ok) {
        win_trace("%s", kSaveFailed);
        return 0;
    }
    doc->modified = 0;
    set_item_kind(fw, FWM_ITEM1);
    return 1;
}

int filer_save_on_close(FILERWND* fw, int flags) {
    HTEXT doc = fw ? fw->preview : nullptr;
    if (!doc) return 1;
    int r = 1;
    if (!doc->modified) {
        if (fw->asave) autosave_store(fw->asave, nullptr, ASE_DROP);
    } else if (view_rdonly(fw)) {
        return 1;
    } else {
        if (flags & 1) return 0;
        int answer = 6;
        if (flags & 2) status("%s", kSaving);
        else answer = msgbox_yesno("%s", kAskSave);
        if (answer == 6) {
            if (filer_save_item(fw)) {
                if (fw->asave) autosave_store(fw->asave, nullptr, ASE_DROP);
            } else {
                r = msgbox_yesno_no("%s", kAskCloseAnyway) == 6 ? 1 : 0;
            }
        } else if (answer == 7) {
            if (fw->asave) autosave_store(fw->asave, doc, ASE_CLOSE);
        } else {
            return 0;
        }
    }
    if (r != 1) return r;
    if ((fw->mode & FWM_DIRECT) && !is_item_text(fw) && doc->modified && !filer_write_back(fw)) return 0;
    if (is_item_text(fw)) {
        text_item_refile(doc);
        set_item_kind(fw, 0);
    }
    if (fw->asave) {
        text_free(fw->asave);
        fw->asave = nullptr;
    }
    return 1;
}

int text_item_refile(HTEXT text) {
    if (!text || !text->filename) return 0;
    const std::string path = text->filename;
    // The own file holds the saved edit: it is filed back, never discarded (for either kind it
    // may be the only copy of the message).
    HTEXT saved = text_new();
    const int ok = saved && text_load(saved, path.c_str());
    if (ok) mbx_own_file_release(saved, 0);
    text_free(saved);
    text_freenames(text);
    return ok ? 1 : 0;
}

int filer_write_back(FILERWND* fw) {
    if (!fw || !fw->wbrec || !fw->preview) return 0;
    HTEXT doc = fw->preview;
    HTEXT box = fw->list;
    HTEXT temp = nullptr;
    const std::string folder = hdr(fw->wbrec, kHdrFolder);
    if (!folder.empty() && (!box || path_compare(folder.c_str(), list_folder(box).c_str()))) {
        temp = mbx_new_windowless();
        if (!temp || !mbx_open(temp, folder.c_str())) {
            text_free(temp);
            return 0;
        }
        box = temp;
    }
    if (!box) return 0;
    mbx_wait_loaded(box);
    const std::string key = lookup_key(fw->itemkey);
    const char* at = key.empty() ? nullptr : mbx_find_text(box, key.c_str(), nullptr);
    if (!at) {
        win_trace("%s", kGone);
        text_free(temp);
        return 0;
    }
    const std::string line = line_of(at);
    bool same = false;
    MBXENTRY e{};
    if (mbx_entry_of(box, line.c_str(), &e) && std::to_string(e.end - e.start) == hdr(fw->wbrec, kHdrLength)) {
        HTEXT stored = text_new();
        if (stored && mbx_read_message(box, line.c_str(), stored, 1))
            same = hdr(stored, kHdrStamp) == hdr(fw->wbrec, kHdrStamp);
        text_free(stored);
    }
    int result = 0;
    if (same) {
        HTEXT copy = text_dup(doc);
        HVIEW v = filer_pane_view(fw, FILER_ID_PREVIEW);
        const int64_t cur = text_getcur(doc);
        if (copy && mbx_open_message(box, line.c_str(), doc, 8192)) {
            // The edit replaces what was loaded; the text stays bound to the own file.
            text_empty(doc, 2);
            const std::string edit = tstr(copy);
            if (!edit.empty()) text_insert(doc, edit.data(), TI_BYTES | uint32_t(edit.size()));
            set_item_kind(fw, (fw->mode & FWM_DIRECT) ? FWM_ITEM2 : FWM_ITEM1);
            result = 1;
        } else if (copy) {
            text_freenames(doc);
            set_text(doc, tstr(copy));
        }
        text_setcur(doc, std::min<int64_t>(cur, text_len(doc)));
        doc->modified = 0;
        if (v) caret_from_text(v, 0);
        undo_enable(doc);
        text_free(copy);
    }
    if (!result && msgbox_yesno("%s", kAskBranch) == 6) {
        RECID id{};
        rec_idnew(&id);
        rec_setmsgid(doc, nullptr, &id);
        text_freenames(doc);
        result = mbx_add_message(box, doc, 8192) ? 1 : 0;
    }
    text_free(temp);
    return result;
}

// ---- Record operations of the mail commands ----

int rec_is_multipart(HTEXT rec) {
    return hdr(rec, REC_HDR_CTYPE).find("boundary=\"") != std::string::npos ? 1 : 0;
}

int msg_strip_attachments(HTEXT mbx, const char* line) {
    const std::string l = line_of(mbx_line(mbx, line));
    if (l.empty()) return 0;
    HTEXT rec = text_new();
    if (!rec || !mbx_read_message(mbx, l.c_str(), rec, 0)) {
        text_free(rec);
        return 0;
    }
    text_freenames(rec);
    rec->kind = 2;
    int removed = 0;
    if (rec_is_multipart(rec)) {
        const std::string ct = hdr(rec, REC_HDR_CTYPE);
        const size_t b = ct.find("boundary=\"") + 10;
        const std::string boundary = "--" + ct.substr(b, ct.find('"', b) - b);
        const std::string all = tstr(rec);
        const int64_t bp = rec_bodypos(rec);
        std::string out = all.substr(0, size_t(std::max<int64_t>(bp, 0)));
        // Parts: the text from one boundary line to the next; the preamble and the closing
        // boundary with what follows are kept as they are.
        const std::vector<std::string> lines = split_lines(all.substr(out.size()));
        // Each part with the boundary line that opens it; the preamble and the closing boundary
        // with what follows are kept as they are.
        std::string part;
        bool inpart = false, closed = false;
        auto flush = [&]() {
            if (!inpart) {
                out += part;
                return;
            }
            std::string type;
            bool first = true;
            for (const std::string& pl : split_lines(part)) {
                if (first) {  // the boundary line
                    first = false;
                    continue;
                }
                if (pl.empty()) break;
                if (strncasecmp(pl.c_str(), "Content-Type:", 13) == 0) {
                    type = pl.substr(13);
                    type.erase(0, type.find_first_not_of(" \t"));
                    type = type.substr(0, type.find_first_of("; \t"));
                }
            }
            const uint32_t id = type.empty() ? 0 : code_mimetypeid(type.c_str());
            if (id == 0 || id == 399648 || id == 27435362) out += part;
            else removed++;
        };
        for (const std::string& x : lines) {
            if (!closed && x.compare(0, boundary.size(), boundary) == 0) {
                flush();
                part.clear();
                closed = x.compare(boundary.size(), 2, "--") == 0;
                inpart = !closed;
            }
            part += x + "\r\n";
        }
        flush();
        if (removed) {
            set_text(rec, out);
            rec_stampmodified(rec);
            if (!mbx_rewrite_message(mbx, l.c_str(), rec, 0)) removed = 0;
        }
    }
    text_free(rec);
    return removed ? 1 : 0;
}

void rec_link_reply(HTEXT reply, HTEXT answered, int flags) {
    if (!reply || !answered) return;
    const std::string id = hdr(answered, REC_HDR_MSGID);
    rec_sethdrraw(reply, kHdrInReplyTo, id.c_str());
    if (flags & 1) {
        rec_deletefield(reply, kHdrRefs, REC_MAILNAME);
        return;
    }
    const std::string refs = hdr(answered, kHdrRefs);
    rec_sethdrraw(reply, kHdrRefs, (refs.empty() ? id : id + " " + refs).c_str());
}
