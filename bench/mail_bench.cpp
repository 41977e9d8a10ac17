// Mail decoding and digests against their peers in the same run:
// - mime_decode_message over every message of a 50 MB mbox written by Python's mailbox, as
//   the ratio to Python's email package reading every subject and text body of the same file
//   (ours over Python's; the goal is at most 0.25);
// - MD5 of a 1 GB file against `openssl dgst -md5` of the same file (ours over openssl's; the
//   goal is at most 1.5).
// - mime_decode_message and mime_encode_message of one multipart message of N and of 2N
//   parts, and the decode of a Subject of N and 2N encoded words, as the ratio of the time at
//   2N to the time at N (linear is 2; the goal is below 2.5).
// Arguments "mime", "md5" or "parts" pick one; none runs all.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/chr.h"
#include "bench/bench_ratio.h"
#include "mail/md5.h"
#include "mail/mime.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

std::string temp_path(const char* stem) {
    std::string p = std::string("/tmp/") + stem + "XXXXXX";
    int fd = mkstemp(p.data());
    if (fd < 0) std::exit(1);
    close(fd);
    return p;
}

std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int run(const std::string& cmd) { return std::system(cmd.c_str()); }

void bench_mime() {
    const std::string box = temp_path("mime_bench_mbox");
    const std::string gen = R"PY(
import mailbox, sys
from email.message import EmailMessage
from email import policy
mb = mailbox.mbox(sys.argv[1]); mb.lock()
size, i = 0, 0
body = ("\u65e5\u672c\u8a9e\u306e\u672c\u6587\u3067\u3059\u3002 line of text\n" * 40)
while size < 50 * 1024 * 1024:
    m = EmailMessage(policy=policy.default)
    m["Subject"] = "\u4ef6\u540d %d \u30c6\u30b9\u30c8" % i
    m["From"] = "a@example.jp"; m["To"] = "b@example.jp, \"C, D\" <c@example.jp>"
    cs, cte = [("iso-2022-jp", "7bit"), ("utf-8", "base64"), ("utf-8", "quoted-printable"), ("shift_jis", "8bit")][i % 4]
    m.set_content(body, charset=cs, cte=cte)
    if i % 5 == 0:
        m.add_attachment(bytes(range(256)) * 8, maintype="application", subtype="octet-stream", filename="a.bin")
    b = m.as_bytes(); size += len(b); i += 1
    mb.add(m)
mb.flush(); mb.unlock()
)PY";
    const std::string genpy = temp_path("mime_bench_gen");
    std::ofstream(genpy) << gen;
    if (run("python3 " + genpy + " " + box) != 0) std::exit(1);
    const std::string readpy = temp_path("mime_bench_read");
    std::ofstream(readpy) << "import mailbox, sys\nfrom email import policy\nfrom email.parser import BytesParser\n"
                             "p = BytesParser(policy=policy.default)\n"
                             "for m in mailbox.mbox(sys.argv[1], factory=p.parse, create=False):\n"
                             "  s = str(m['subject'])\n"
                             "  for part in m.walk():\n"
                             "    if part.get_content_type() == 'text/plain': part.get_content()\n";
    const double py = bench_seconds([&] { run("python3 " + readpy + " " + box); });
    // The same messages, each decoded in place as received.
    const std::string all = slurp(box);
    std::vector<std::string> msgs;
    for (size_t i = 0; i < all.size();) {
        size_t e = all.find("\nFrom ", i);
        size_t s = all.find('\n', i) + 1;
        msgs.push_back(all.substr(s, (e == std::string::npos ? all.size() : e + 1) - s));
        i = e == std::string::npos ? all.size() : e + 1;
    }
    const double ours = bench_seconds([&] {
        for (const std::string& m : msgs) {
            HTEXT t = text_new();
            text_addbytes(t, m.data(), int64_t(m.size()));
            mime_decode_message(t, 0);
            text_free(t);
        }
    });
    std::printf("mime_decode_message: %zu messages, %.2f s; Python email %.2f s; ratio %.3f (goal <= 0.25)\n",
                msgs.size(), ours, py, ours / py);
    unlink(box.c_str());
    unlink(genpy.c_str());
    unlink(readpy.c_str());
}

// One message of n parts, Base64 and quoted-printable text in turn, each about 95 bytes.
std::string many_parts(int n) {
    std::string m = "From: a@example.jp\r\nSubject: parts\r\nMIME-Version: 1.0\r\n"
                    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
    for (int i = 0; i < n; i++) {
        m += "--b\r\nContent-Type: text/plain; charset=utf-8\r\n";
        m += i % 2 ? "Content-Transfer-Encoding: base64\r\n\r\n5pel5pys6Kqe\r\n"
                   : "Content-Transfer-Encoding: quoted-printable\r\n\r\n=E6=97=A5 part\r\n";
    }
    return m + "--b--\r\n";
}

std::string many_words(int n) {
    std::string m = "From: a@example.jp\r\nSubject:";
    for (int i = 0; i < n; i++) m += " =?UTF-8?B?5pel5pys?=";
    return m + "\r\n\r\nbody\r\n";
}

// The median seconds of f over a message made anew for each of 3 runs.
template <class F>
double on_message(const std::string& m, F f) {
    std::vector<double> v;
    for (int r = 0; r < 3; r++) {
        HTEXT t = text_new();
        text_addbytes(t, m.data(), int64_t(m.size()));
        v.push_back(bench_seconds([&] { f(t); }));
        text_free(t);
    }
    return bench_median(v);
}

void bench_parts() {
    auto decode = [](HTEXT t) { mime_decode_message(t, 0); };
    auto encode = [](HTEXT t) { mime_encode_message(t); };
    struct Case {
        const char* what;
        std::string (*make)(int);
        int n;
        bool enc;
    } cases[] = {{"decode of parts", many_parts, 20000, false},
                 {"encode of parts", many_parts, 20000, true},
                 {"decode of encoded words", many_words, 50000, false}};
    for (const Case& c : cases) {
        const std::string one = c.make(c.n), two = c.make(2 * c.n);
        const double a = c.enc ? on_message(one, encode) : on_message(one, decode);
        const double b = c.enc ? on_message(two, encode) : on_message(two, decode);
        std::printf("MIME %s: N=%d %.3f s, 2N %.3f s; ratio %.2f (goal < 2.5)\n", c.what, c.n, a, b, b / a);
    }
}

void bench_md5() {
    const std::string p = temp_path("md5_bench");
    {
        std::ofstream out(p, std::ios::binary);
        std::string block(1 << 20, 0);
        std::mt19937 rng(1);
        for (char& c : block) c = char(rng());
        for (int i = 0; i < 1024; i++) {
            block[0] = char(i);
            out.write(block.data(), std::streamsize(block.size()));
        }
    }
    const double theirs = bench_seconds([&] { run("openssl dgst -md5 " + p + " > /dev/null"); });
    char hex[33] = {};
    const double ours = bench_seconds([&] {
        FILE* f = std::fopen(p.c_str(), "rb");
        if (!f) return;
        std::vector<char> buf(1 << 20);
        MD5CTX c;
        md5_init(&c);
        for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) md5_update(&c, buf.data(), uint32_t(n));
        std::fclose(f);
        uint8_t d[16];
        md5_final(d, &c);
        md5_hex(d, hex);
    });
    std::printf("md5 of 1 GB: %.2f s (%s); openssl %.2f s; ratio %.3f (goal <= 1.5)\n", ours, hex, theirs, ours / theirs);
    unlink(p.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    chr_init();
    text_poolinit();
    const std::string which = argc > 1 ? argv[1] : "";
    if (which.empty() || which == "mime") bench_mime();
    if (which.empty() || which == "md5") bench_md5();
    if (which.empty() || which == "parts") bench_parts();
    return 0;
}
