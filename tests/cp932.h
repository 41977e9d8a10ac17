// CP932 bytes of a UTF-8 string by the C library's converter: an oracle for internal-code
// messages that does not go through ours.
#pragma once
#include <iconv.h>

#include <cerrno>

#include <string>

namespace testcp932 {

// A string that does not convert gives a marker no output holds, so a search for it fails.
inline std::string from_utf8(const std::string& utf8) {
    const std::string failed = "\x01(no CP932 form)\x01";
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == iconv_t(-1)) return failed;
    std::string in = utf8, out(utf8.size() * 2 + 16, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == size_t(-1)) return failed;
    out.resize(out.size() - ol);
    return out;
}

// UTF-8 of internal-code (CP932) bytes, so that tests can compare messages with UTF-8
// literals; a byte that does not convert is kept as it is.
inline std::string to_utf8(const std::string& cp932) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return cp932;
    std::string in = cp932, out;
    char* ip = in.data();
    size_t il = in.size();
    while (il > 0) {
        char buf[4096];
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, size_t(op - buf));
        if (r == size_t(-1) && errno != E2BIG) {
            out.push_back(*ip++);  // not CP932: the byte itself
            il--;
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace testcp932
