#include "mail/ftpq.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "text/recfield.h"
#include "host/thr.h"
#include "frame/progroads.h"
#include "settings/cfgsys.h"
#include "settings/scramble.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"
#include "ui/window.h"

namespace {

// Operations of the FTP unit object the system program makes.
enum : uint32_t {
    UNIT_HOST = 1158123942,
    UNIT_USER = 1004598,
    UNIT_PASSWORD = 748495,
    UNIT_LOGIN = 20864642,
    UNIT_PATH = 1211852216,
    UNIT_CWD = 4720,
    UNIT_PUT = 1297242904,
};

// ftp出力完了\n
constexpr char kDone[] = "ftp\x8Fo\x97\xCD\x8A\xAE\x97\xB9\n";

// The queue text holds one "htext:" line per job, each job with one reference of its own.
struct Queue {
    std::mutex mu;
    HTEXT text = nullptr;
    bool running = false;
    bool stop = false;
    HTHREAD worker{};
    int idle = 0;
};

Queue& queue() {
    static Queue q;
    return q;
}

bool read_file(const char* path, std::string* out) {
    FILE* f = path && *path ? fopen(path, "rb") : nullptr;
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// The first job of the queue, taken out of it; null when it is empty. Under the lock.
HTEXT take_first(Queue& q) {
    if (!q.text || text_len(q.text) == 0) return nullptr;
    const std::string s = text_string(q.text);
    size_t e = s.find('\n');
    std::string line = s.substr(0, e);
    text_setcur(q.text, 0);
    text_delete(q.text, e == std::string::npos ? int64_t(s.size()) : int64_t(e + 1));
    if (line.compare(0, 6, "htext:") != 0) return nullptr;
    void* h = reinterpret_cast<void*>(uintptr_t(strtoull(line.c_str() + 6, nullptr, 10)));
    return h && text_ishandle(h) ? static_cast<HTEXT>(h) : nullptr;
}

std::string field(HTEXT rec, uint32_t id) { return rec ? rec_getstring(rec, id) : std::string(); }

}  // namespace

int ftp_queue_upload(HTEXT t, int64_t from, int64_t to, int load) {
    if (!t || !t->ftpinfo) return 0;
    std::string remote = field(t->ftpinfo, FTP_REMOTE);
    HTEXT sys = cfg_sys_record();
    std::string host = field(sys, FTP_HOST);
    if (remote.empty() || host.empty()) {
        text_free(sys);
        return 0;
    }
    // The password is made plain in a copy of the system record only, and lives on in the job.
    HTEXT plain = sys ? text_dup(sys) : nullptr;
    if (plain) cfg_unscramble_field(plain, FTP_PASSWORD);
    HTEXT job = text_new();
    HTEXT info = rec_new();
    if (!job || !info) {
        text_free(job);
        text_free(info);
        text_free(plain);
        text_free(sys);
        return 0;
    }
    // The saving thread and the worker both release the job: its count goes under its own lock.
    text_newmutex(job);
    rec_settext(info, FTP_REMOTE, remote.c_str());
    rec_settext(info, FTP_HOST, host.c_str());
    rec_settext(info, FTP_USER, field(sys, FTP_USER).c_str());
    rec_settext(info, FTP_PASSWORD, field(plain, FTP_PASSWORD).c_str());
    for (uint32_t id : {FTP_LOCAL, FTP_IFMODE2, FTP_IFMODE4}) rec_copy(info, id, t->ftpinfo);
    text_free(plain);
    text_free(sys);
    job->ftpinfo = info;
    std::string content;
    if (load) {
        // A page that was not written now has no path of its own: its record names the file.
        const std::string local = t->filename && *t->filename ? std::string(t->filename) : field(t->ftpinfo, FTP_LOCAL);
        read_file(local.c_str(), &content);
    }
    else {
        int64_t n = text_len(t);
        from = std::max<int64_t>(0, std::min(from, n));
        to = std::max<int64_t>(from, std::min(to, n));
        content = text_range_string(t, from, to);
    }
    if (!content.empty()) text_addbytes(job, content.data(), int64_t(content.size()));
    job->lineflags[3] = uint16_t((job->lineflags[3] & ~TLF3_FTPKIND) | (t->lineflags[3] & TLF3_FTPKIND));

    Queue& q = queue();
    {
        std::lock_guard<std::mutex> g(q.mu);
        if (!q.stop) {
            if (!q.running || !q.text) {
                if (!q.text) q.text = text_new();
            }
            if (q.text) {
                char line[40];
                snprintf(line, sizeof line, "htext:%llu\n", (unsigned long long)uintptr_t(text_addref(job)));
                text_setcur(q.text, text_len(q.text));
                text_addbytes(q.text, line, int64_t(strlen(line)));
            }
            if (!q.running) {
                q.running = true;
                q.worker = thr_create(ftp_upload_thread, nullptr);
                if (!q.worker) q.running = false;
            }
        }
    }
    text_free(job);
    return 0;
}

void* ftp_upload_thread(void*) {
    thr_set_priority(thr_self(), THR_PRIO_LOWER);
    Queue& q = queue();
    for (;;) {
        HTEXT job = nullptr;
        bool empty = false;
        {
            std::lock_guard<std::mutex> g(q.mu);
            if (q.stop) break;
            job = take_first(q);
            if (job) q.idle = 0;
        }
        if (job) {
            ftpout(job);
            text_free(job);
            std::lock_guard<std::mutex> g(q.mu);
            empty = !q.text || text_len(q.text) == 0;
            if (empty) q.idle = 1;
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> g(q.mu);
        if (q.idle > 0) {
            if (q.idle >= 10) {
                q.idle = 0;
                win_trace(kDone);
            } else ++q.idle;
        }
    }
    return nullptr;
}

intptr_t ftpout(HTEXT job) {
    if (!job || !job->ftpinfo) return 0;
    HTEXT info = job->ftpinfo;
    int mode = job->lineflags[3] & TLF3_FTPKIND;
    if (mode == 4 && !rec_getint(info, FTP_IFMODE4)) return 0;
    if (mode == 2 && !rec_getint(info, FTP_IFMODE2)) return 0;
    std::string remote = field(info, FTP_REMOTE), folder, name;
    ftp_remote_split(remote, &folder, &name);
    win_trace("ftpout: %s\n", remote.c_str());
    HTEXT unit = prog_roads.run_system ? reinterpret_cast<HTEXT>(prog_roads.run_system("yxftp", "yxftp_newunit", 0)) : nullptr;
    if (!unit || !text_ishandle(unit)) return 0;
    intptr_t r = 0;
    tobj_setstr(unit, UNIT_HOST, field(info, FTP_HOST).c_str());
    tobj_setstr(unit, UNIT_USER, field(info, FTP_USER).c_str());
    tobj_setstr(unit, UNIT_PASSWORD, field(info, FTP_PASSWORD).c_str());
    if (tobj_command(unit, UNIT_LOGIN)) {
        tobj_setstr(unit, UNIT_PATH, folder.c_str());
        if (tobj_command(unit, UNIT_CWD)) {
            tobj_setstr(unit, UNIT_PATH, name.c_str());
            r = tobj_query(unit, UNIT_PUT, reinterpret_cast<intptr_t>(job));
        }
    }
    text_free(unit);
    return r;
}

void ftp_remote_split(const std::string& remote, std::string* folder, std::string* name) {
    size_t sep = remote.find_last_of('/');
    *name = sep == std::string::npos ? remote : remote.substr(sep + 1);
    *folder = sep == std::string::npos ? std::string() : remote.substr(0, sep);
    while (!folder->empty() && folder->back() == '/') folder->pop_back();
}

void ftp_upload_stop() {
    Queue& q = queue();
    HTHREAD w{};
    bool join = false;
    {
        std::lock_guard<std::mutex> g(q.mu);
        q.stop = true;
        join = q.running;
        w = q.worker;
    }
    if (join) pthread_join(w, nullptr);
    std::lock_guard<std::mutex> g(q.mu);
    q.running = false;
    while (HTEXT job = take_first(q)) {
        win_trace("ftpout: %s not uploaded\n", field(job->ftpinfo, FTP_REMOTE).c_str());
        text_free(job);
    }
    text_free(q.text);
    q.text = nullptr;
    q.idle = 0;
    q.stop = false;  // a later save starts a new worker
}
