#include "mail/mbxage.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "text/recfield.h"
#include "mail/mbx.h"
#include "mail/mbxfold.h"
#include "mail/mbxmsg.h"
#include "text/text.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/msgbox.h"

namespace {

// "%dヶ月以前のメールやファイルを削除して良いですか？\n(タスク、マーク、送信状態のものは残ります)"
const char kAskDelete[] =
    "%d\x83\x96\x8C\x8E\x88\xC8\x91O\x82\xCC\x83\x81\x81[\x83\x8B\x82\xE2\x83t\x83@\x83\x43\x83\x8B\x82\xF0\x8D\xED\x8F"
    "\x9C\x82\xB5\x82\xC4\x97\xC7\x82\xA2\x82\xC5\x82\xB7\x82\xA9\x81H\n(\x83^\x83X\x83N\x81\x41\x83}\x81[\x83N\x81\x41"
    "\x91\x97\x90M\x8F\xF3\x91\xD4\x82\xCC\x82\xE0\x82\xCC\x82\xCD\x8E\x63\x82\xE8\x82\xDC\x82\xB7)";

constexpr uint32_t kLastMonthly = 788594740;
constexpr uint32_t kOpenStatus = MBXF_RECV | MBXF_TASK | MBXF_SEND | MBXF_CHECK;

int b36(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

struct MonthFile {
    std::string path, name;
    int year, month;
    int64_t size;
};

bool ext_is(const std::string& n, const char* ext) {
    if (n.size() < 4) return false;
    for (int k = 0; k < 4; k++) {
        char a = n[n.size() - 4 + size_t(k)], b = ext[k];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (a != b) return false;
    }
    return true;
}

// The message files of the folder in listing order. Names that do not begin with the year and
// month digits (the settings items "_i…") hold no month and never take part.
std::vector<MonthFile> month_files(const std::string& folder) {
    std::vector<MonthFile> out;
    DIR* d = opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (!ext_is(n, ".mbx") && !ext_is(n, ".mbf")) continue;
        const std::string p = folder + "/" + n;
        struct stat st{};
        if (::stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
        const int y1 = n.size() > 2 ? b36(n[0]) : -1, y2 = n.size() > 2 ? b36(n[1]) : -1, m = n.size() > 2 ? b36(n[2]) : -1;
        if (y1 < 0 || y2 < 0 || m < 1 || m > 12) continue;
        out.push_back({p, n, y1 * 36 + y2 + 2000, m, int64_t(st.st_size)});
    }
    closedir(d);
    return out;
}

bool file_exists(const std::string& p, int64_t* size) {
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0) return false;
    *size = int64_t(st.st_size);
    return true;
}

// Deletes an old month file and its index once its open-status messages are elsewhere.
void delete_old(MAILBOX* box, const MonthFile& f) {
    if (!mbx_carry_forward_file(box, f.path.c_str())) return;
    mbx_file_delete(f.path.c_str());
    mbx_idx_delete(f.path.c_str());
}

}  // namespace

int mbx_carry_forward_file(MAILBOX* box, const char* path) {
    if (!box || !path || !box->owner) return 0;
    int64_t size = 0;
    if (!file_exists(path, &size)) return 0;
    if (size == 0) return 1;
    uint32_t out = 0;
    HTEXT index = mbx_index_load(box, path, nullptr, nullptr, &out);
    if (!index) return 0;
    mbx_index_renumber(index, uint32_t(mbx_box_number(box)), 1);
    const std::string all = text_string(index);
    text_free(index);
    HTEXT mbx = mbx_root(box)->owner;
    int ok = 1;
    for (size_t i = 0; ok && i < all.size();) {
        size_t e = all.find('\n', i);
        if (e == std::string::npos) e = all.size();
        std::string line = all.substr(i, e - i);
        i = e + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        MBXENTRY ent{};
        if (line.empty() || !mbx_entry_get(mbx, line.c_str(), &ent) || !(ent.flags & kOpenStatus) || (ent.flags & MBXF_DEL))
            continue;
        HTEXT req = rec_new();
        HTEXT msg = text_new();
        // Stored anew before the old record goes: a failed store leaves it where it was.
        ok = req && msg && rec_settext(req, MREQ_FILE, path) && mbx_message_io(mbx, line.c_str(), msg, MIO_PATH, req) &&
             mbx_store_message(mbx, msg) && mbx_message_io(mbx, line.c_str(), nullptr, MIO_PATH | MIO_DELETE, req);
        text_free(msg);
        text_free(req);
    }
    return ok;
}

int mbx_age_walk(HTEXT mbx, uint32_t options, const uint32_t* last) {
    MAILBOX* b = mbx_of(mbx);
    if (!b) return 0;
    if (options == 0) return b->lastyear * 65536 + (b->firstyear & 0xFFFF);
    SYSTEMTIME now{};
    mbx_today(&now);
    const int Y = now.wYear, M = now.wMonth, N = int(options & MBXAGE_MONTHS);
    SYSTEMTIME ld{};
    if (last && *last) time_unpacklocal(&ld, *last);
    int first = 0xFFFF, lastyear = 0, allok = 1;
    int64_t count = 0;
    for (const MonthFile& f : month_files(b->folder)) {
        first = std::min(first, f.year);
        lastyear = std::max(lastyear, f.year);
        const bool older = f.year < Y || (f.year == Y && f.month < M);
        if (options & (MBXAGE_COUNT | MBXAGE_DELETE)) {
            if (N == 0) {
                count += f.size;
            } else if (older && f.year * 12 + f.month - 1 <= Y * 12 + M - 1 - N) {
                count += f.size;
                if (options & MBXAGE_DELETE) delete_old(b, f);
            }
        }
        // Two or more months back: in January the previous December stays.
        if ((options & MBXAGE_AUTOREMOVE) && older && f.year * 12 + f.month <= Y * 12 + M - 2) delete_old(b, f);
        if ((options & MBXAGE_CARRY) && older && !mbx_is_dfile(f.name.c_str())) {
            const bool due = !last || !*last || f.year > ld.wYear || (f.year == ld.wYear && f.month >= ld.wMonth);
            if (due && !mbx_carry_forward_file(b, f.path.c_str())) allok = 0;
        }
    }
    if (!(options & (MBXAGE_DELETE | MBXAGE_AUTOREMOVE))) {
        b->firstyear = first;
        b->lastyear = lastyear;
    }
    if (options & MBXAGE_COUNT) return int(std::min<int64_t>(count, INT_MAX));
    if (options & MBXAGE_CARRY) return allok;
    return lastyear * 65536 + (first & 0xFFFF);
}

int mbx_year_range(HTEXT mbx, uint32_t options) { return mbx_age_walk(mbx, options, nullptr); }

int mbx_monthly(MAILBOX* b) {
    if (!b || b->kind != int32_t(MBXK_MAILBOX) || mbx_flag(b, MBB_PLAIN) || mbx_flag(b, MBB_NOSORT) || !b->owner) return 1;
    HTEXT log = mbx_log_load(b->owner);
    if (!log) return 0;
    const uint32_t lastdate = uint32_t(rec_getint(log, kLastMonthly));
    if (!mbx_before_this_month(lastdate)) {
        text_free(log);
        return 1;
    }
    HTEXT lock = mbx_lock(b->owner);
    if (!lock) {
        text_free(log);
        return 0;
    }
    tobj_setint(b->owner, MBXP_BATCH, 1);
    const int ok = mbx_age_walk(b->owner, MBXAGE_CARRY, &lastdate);
    tobj_setint(b->owner, MBXP_BATCH, 0);
    rec_setint(log, kLastMonthly, ok ? int32_t(mbx_today_packed()) : 0);
    mbx_log_save(b->owner, log);
    text_free(log);
    text_free(lock);
    return ok;
}

int mbx_age_command(HTEXT mbx, uint32_t options) {
    MAILBOX* b = mbx_of(mbx);
    if (!b || !mbx_wait_loaded(mbx) || !mbx_monthly(b)) return 0;
    if (!(options & MBXAGE_DELETE)) return mbx_age_walk(mbx, options, nullptr);
    if (msgbox_yesno_no(kAskDelete, int(options & MBXAGE_MONTHS)) != 6) return 0;
    HTEXT lock = mbx_lock(mbx);
    if (!lock) return 0;
    mbx_age_walk(mbx, options, nullptr);
    text_free(lock);
    mbx_reopen(b);
    return 1;
}
