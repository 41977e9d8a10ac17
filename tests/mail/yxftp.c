/* A stand-in FTP unit for the upload queue's tests: the object "yxftp_newunit" makes speaks
   FTP on the macro socket functions. Host "name" or "name:port"; USER and PASS for the login,
   CWD for the folder, a passive binary STOR of the job text for the put. */
#include "text.h"

/* Property, command and query ids of the unit. */
#define UNIT_HOST 1158123942
#define UNIT_USER 1004598
#define UNIT_PASSWORD 748495
#define UNIT_LOGIN 20864642
#define UNIT_PATH 1211852216
#define UNIT_CWD 4720
#define UNIT_PUT 1297242904
#define UNIT_SOCKET 9001

#define MSG_COMMAND 159
#define MSG_DESTROY 250829861
#define MSG_QUERY 267999428

int ftp_port;
char ftp_host[256];

/* Splits "name:port" into ftp_host and ftp_port (21 without a port). */
int split_host(char* host) {
    int i = 0;
    ftp_port = 21;
    while (host[i] && host[i] != ':' && i < 255) {
        ftp_host[i] = host[i];
        i++;
    }
    ftp_host[i] = 0;
    if (host[i] == ':') ftp_port = str_atoi(host + i + 1);
    return i > 0;
}

/* One reply (a '\n' is CR LF in this language: line ends are written and compared as numbers):
   lines until one that starts with three digits and a blank; its code, 0 when the
   server stops or says nothing for ten seconds. */
int ftp_reply(int s, char* line, int size) {
    int n;
    char c[2];
    for (;;) {
        n = 0;
        for (;;) {
            if (!socablerecv(s, 10000)) return 0;
            if (socrecv(s, c, 1, 0) != 1) return 0;
            if (c[0] == 10) break;
            if (c[0] != 13 && n < size - 1) line[n++] = c[0];
        }
        line[n] = 0;
        if (n >= 4 && line[3] == ' ' && line[0] >= '1' && line[0] <= '5') return str_atoi(line);
    }
    return 0;
}

/* Sends "verb arg" and reads the reply; its code. */
int ftp_cmd(int s, char* verb, char* arg, char* line, int size) {
    char out[1100];
    int n;
    if (arg) str_sprintf(out, "%s %s", verb, arg);
    else str_sprintf(out, "%s", verb);
    n = str_len(out);
    out[n] = 13;
    out[n + 1] = 10;
    out[n + 2] = 0;
    if (socsend(s, out, n + 2, 0) != n + 2) return 0;
    return ftp_reply(s, line, size);
}

/* The data port of a 227 reply "(h1,h2,h3,h4,p1,p2)"; 0 without one. */
int pasv_port(char* line) {
    int v[6];
    int k = 0;
    char* p = str_findchr(line, '(');
    if (!p) return 0;
    p++;
    while (k < 6) {
        v[k++] = str_atoi(p);
        while (*p >= '0' && *p <= '9') p++;
        if (k < 6 && *p != ',') return 0;
        p++;
    }
    return v[4] * 256 + v[5];
}

int unit_login(HTEXT unit) {
    char line[1024];
    int s;
    if (!split_host(tobj_getstr(unit, UNIT_HOST))) return 0;
    s = socopen();
    if (s < 0) return 0;
    if (!socconnect(s, ftp_host, ftp_port, "FTP") || ftp_reply(s, line, 1024) != 220) {
        socclose(s);
        return 0;
    }
    tobj_setint(unit, UNIT_SOCKET, s + 1);
    if (ftp_cmd(s, "USER", tobj_getstr(unit, UNIT_USER), line, 1024) == 331 &&
        ftp_cmd(s, "PASS", tobj_getstr(unit, UNIT_PASSWORD), line, 1024) == 230)
        return 1;
    return 0;
}

int unit_cwd(HTEXT unit) {
    char line[1024];
    char* path = tobj_getstr(unit, UNIT_PATH);
    int s = tobj_getint(unit, UNIT_SOCKET) - 1;
    if (s < 0) return 0;
    if (!path || !path[0]) return 1;
    return ftp_cmd(s, "CWD", path, line, 1024) == 250;
}

int unit_put(HTEXT unit, HTEXT job) {
    char line[1024];
    int s = tobj_getint(unit, UNIT_SOCKET) - 1;
    int d, port, code;
    _int64 at = 0, len, n;
    char* data;
    if (s < 0 || !job) return 0;
    if (ftp_cmd(s, "TYPE", "I", line, 1024) != 200) return 0;
    if (ftp_cmd(s, "PASV", 0, line, 1024) != 227) return 0;
    port = pasv_port(line);
    if (!port) return 0;
    d = socopen();
    if (d < 0) return 0;
    if (!socconnect(d, ftp_host, port, "FTP")) {
        socclose(d);
        return 0;
    }
    code = ftp_cmd(s, "STOR", tobj_getstr(unit, UNIT_PATH), line, 1024);
    if (code != 150 && code != 125) {
        socclose(d);
        return 0;
    }
    len = text_len(job);
    data = text_cstr(job);
    while (at < len) {
        n = len - at;
        if (n > 8192) n = 8192;
        n = socsend(d, data + at, n, 0);
        if (n <= 0) break;
        at += n;
    }
    socclose(d);
    code = ftp_reply(s, line, 1024);
    return at == len && code == 226;
}

_int64 unit_proc(HTEXT unit, unsigned int msg, _int64 wp, _int64 lp) {
    char line[1024];
    int s;
    if (msg == MSG_COMMAND && wp == UNIT_LOGIN) return unit_login(unit);
    if (msg == MSG_COMMAND && wp == UNIT_CWD) return unit_cwd(unit);
    if (msg == MSG_QUERY && wp == UNIT_PUT) return unit_put(unit, (HTEXT)lp);
    if (msg == MSG_DESTROY) {
        s = tobj_getint(unit, UNIT_SOCKET) - 1;
        if (s >= 0) {
            ftp_cmd(s, "QUIT", 0, line, 1024);
            socclose(s);
        }
    }
    return tobj_defproc(unit, msg, wp, lp);
}

HTEXT yxftp_newunit(int arg) {
    HTEXT unit = text_new();
    tobj_setmacroproc(unit, unit_proc);
    return unit;
}

int main() { return 0; }
