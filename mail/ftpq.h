// The FTP upload queue: a text that carries an FTP output record is uploaded after each
// save. Saves queue a job (the saved content and the server's settings); one worker thread
// uploads the jobs in order through the system macro program "yxftp", which speaks FTP.
#pragma once
#include <cstdint>
#include <string>

struct tagTEXT;
typedef tagTEXT* HTEXT;

// Fields of the FTP output record (`ftpinfo`) and of a job's record.
enum : uint32_t {
    FTP_REMOTE = 10732649,   // folder and file name on the server
    FTP_LOCAL = 25275,       // the local path of the saved file
    FTP_SOURCE = 940484,     // the source text (owned)
    FTP_IFMODE2 = 1296852197,// mode 2 uploads only with this set
    FTP_IFMODE4 = 4662,      // mode 4 uploads only with this set
    FTP_HOST = 8512,         // system record: the host (also in the job)
    FTP_USER = 11031591,
    FTP_PASSWORD = 11032151, // scrambled in the system record, plain in the job
};

// Queues an upload of the saved range [from, to) of t (load 1: of the file at t's path)
// when t has an FTP output record with a remote path and a host is set; starts the worker
// when none runs. 0.
int ftp_queue_upload(HTEXT t, int64_t from, int64_t to, int load);
// The worker thread's body.
void* ftp_upload_thread(void* arg);
// Uploads one job; the result of the macro program's put, or 0.
intptr_t ftpout(HTEXT job);
// The remote folder (no file-name part, no trailing separator) and the file name of a remote path.
void ftp_remote_split(const std::string& remote, std::string* folder, std::string* name);
// At exit: the worker stops after its current job and is joined; jobs left are traced as
// not uploaded.
void ftp_upload_stop();
