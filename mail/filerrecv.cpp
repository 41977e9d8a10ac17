// Receiving a web mailbox: every due item becomes a message of its own in the same box.
#include <string>
#include <vector>

#include "text/path.h"
#include "text/rec.h"
#include "text/recfield.h"
#include "mail/mbx.h"
#include "mail/mbxmsg.h"
#include "mail/sched.h"
#include "mail/webitem.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

constexpr uint32_t kHoldFiles = 579431;
// %d個受信しました\n
constexpr char kReceived[] = "%d\x8C\xC2\x8E\xF3\x90M\x82\xB5\x82\xDC\x82\xB5\x82\xBD\n";
// 受信するメッセージはありません\n
constexpr char kNothing[] =
    "\x8E\xF3\x90M\x82\xB7\x82\xE9\x83\x81\x83" "b\x83Z\x81[\x83W\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\n";

std::vector<std::string> list_lines(HTEXT mbx) {
    std::vector<std::string> out;
    const std::string s = text_string(mbx);
    size_t i = 0;
    while (i < s.size()) {
        size_t e = s.find('\n', i);
        if (e == std::string::npos) e = s.size();
        std::string l = s.substr(i, e - i);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(std::move(l));
        i = e + 1;
    }
    return out;
}

// One due item into a new message; false when it was dropped.
bool receive_item(HTEXT mbx, const std::string& line, bool content, HTEXT body) {
    HTEXT item = mbx_open_message_new(mbx, line.c_str());
    if (!item) return false;
    if (!content) {
        text_free(item);
        return true;
    }
    bool ok = false;
    if (HTEXT msg = rec_new()) {
        RECID id{};
        rec_idnew(&id);
        if (rec_setbody(msg, body) && rec_setmsgid(msg, nullptr, &id) && mbx_add_message(mbx, msg, 0)) {
            sched_clear(item);
            mbx_save_own_message(item, mbx);
            ok = true;
        }
        text_free(msg);
    }
    text_free(item);
    return ok;
}

}  // namespace

int filer_receive(HTEXT mbx) {
    if (!mbx) return 0;
    int count = 0;
    if (mbx_count(mbx, MBXC_RECV) != 0) {
        RECID filter{};
        const char* f = tobj_getstr(mbx, WEB_RECV_FILTER);
        const bool filtered = f && *f;
        if (filtered) rec_idparse(&filter, f);
        mbx_wait_loaded(mbx);
        tobj_setint(mbx, kHoldFiles, 1);
        for (const std::string& line : list_lines(mbx)) {
            MBXENTRY e{};
            if (!mbx_entry_of(mbx, line.c_str(), &e) || !(e.flags & MBXF_RECV) || mbx_field(line, 3).empty()) continue;
            HTEXT work = text_new();
            if (!work) continue;
            if (!mbx_read_message(mbx, line.c_str(), work, 1)) {
                text_free(work);
                continue;
            }
            bool due = true;
            if (filtered) {
                RECID id{};
                due = rec_getmsgid(work, nullptr, &id) && rec_idcmp(&id, &filter) == 0;
            }
            if (due) due = sched_is_due(work) != 0;
            bool content = false;
            if (due && rec_gethdrint(work, SCHED_RECV)) {
                text_clear(work);
                content = mbx_read_message(mbx, line.c_str(), work, 2) && text_len(work) > 0;
            }
            if (due && receive_item(mbx, line, content, work)) ++count;
            text_free(work);
        }
        tobj_setint(mbx, kHoldFiles, 0);
    }
    win_trace("%s ", path_filename(mbx_folder(mbx).c_str()));
    if (count) win_trace(kReceived, count);
    else win_trace(kNothing);
    return 0;
}
