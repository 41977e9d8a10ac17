// Opening a mail folder of 100,000 messages of 1-3 KB (made by Python's email package, filed
// over the last 36 months in month files, and the same messages as one mbox): mbx_open plus
// mbx_wait_loaded until all list lines stand sorted, first without indexes (every month file
// is parsed) and then with them, each against Python's mailbox.mbox reading Subject, From and
// Date of every message in the same run. Goals: at most 0.25 and 0.05.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_home.h"
#include "bench/bench_ratio.h"
#include "mail/mbx.h"
#include "text/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int MESSAGES = 100000;

const char PY_GEN[] = R"(
import mailbox, os, random, sys, time
from email import policy
from email.message import EmailMessage
from email.utils import formatdate
folder, mbox_path, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
rnd = random.Random(7)
now = time.time()
def b36(v, w):
    d = "0123456789abcdefghijklmnopqrstuvwxyz"; s = ""
    while True:
        s = d[v % 36] + s; v //= 36
        if not v: break
    return s.rjust(w, "0")
files = {}
box = mailbox.mbox(mbox_path)
box.lock()
for i in range(n):
    t = now - rnd.randint(0, 36 * 30 * 86400)
    m = EmailMessage(policy=policy.SMTP)
    m["Subject"] = "件名 %d" % i
    m["From"] = "user%d@example.com" % (i % 97)
    m["To"] = "to@example.org"
    m["Date"] = formatdate(t, localtime=True)
    m["Message-Id"] = "<m%d@example.com>" % i
    m.set_content("本文 " * rnd.randint(150, 700), charset="utf-8", cte="8bit")
    data = m.as_bytes(policy=policy.SMTP)
    box.add(data)
    lt = time.localtime(t)
    key = (lt.tm_year, lt.tm_mon)
    seq, size = files.get(key, (0, 0))
    if size and size + len(data) >= 500000:
        seq, size = seq + 1, 0
    name = b36(lt.tm_year - 2000, 2) + b36(lt.tm_mon, 1) + b36(seq, 3) + ".mbx"
    rec = b"\x08<mh>\r\n" + data + (b"" if data.endswith(b"\n") else b"\r\n")
    with open(os.path.join(folder, name), "ab") as f:
        f.write(rec)
    files[key] = (seq, size + len(data))
box.flush()
box.unlock()
)";

const char PY_READ[] = R"(
import mailbox, sys, time
t = time.perf_counter()
n = 0
for m in mailbox.mbox(sys.argv[1]):
    m["Subject"], m["From"], m["Date"]
    n += 1
print(time.perf_counter() - t, n)
)";

double python_read(const fs::path& script, const fs::path& mbox) {
    std::string cmd = "python3 '" + script.string() + "' '" + mbox.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    double secs = -1;
    int n = 0;
    if (!p || fscanf(p, "%lf %d", &secs, &n) != 2 || n != MESSAGES) secs = -1;
    if (p) pclose(p);
    return secs;
}

double open_box(const fs::path& folder, int64_t* lines) {
    HTEXT m = mbx_new_windowless();
    double s = bench_seconds([&] {
        mbx_open(m, folder.c_str());
        mbx_wait_loaded(m);
    });
    *lines = mbx_line_count(m);
    text_free(m);
    return s;
}

}  // namespace

int main() {
    fs::path root = bench_temp_home("mbxbench");
    fs::path folder = root / "bench.mbx", mbox = root / "bench.mbox";
    fs::create_directories(folder);
    std::ofstream(root / "gen.py") << PY_GEN;
    std::ofstream(root / "read.py") << PY_READ;
    std::string gen = "python3 '" + (root / "gen.py").string() + "' '" + folder.string() + "' '" + mbox.string() + "' " +
                      std::to_string(MESSAGES);
    if (system(gen.c_str()) != 0) {
        std::fprintf(stderr, "mbx_bench: generating the messages failed\n");
        return 1;
    }
    int64_t lines = 0;
    double cold = open_box(folder, &lines);
    if (lines != MESSAGES) std::fprintf(stderr, "mbx_bench: %lld lines listed, not %d\n", static_cast<long long>(lines), MESSAGES);
    double peer1 = python_read(root / "read.py", mbox);
    std::vector<double> warm, peer2;
    for (int i = 0; i < 3; i++) {
        warm.push_back(open_box(folder, &lines));
        peer2.push_back(python_read(root / "read.py", mbox));
    }
    double w = bench_median(warm), p2 = bench_median(peer2);
    std::printf("\n%-16s %12s %14s %10s %8s\n", "", "ours (ms)", "mbox (ms)", "ratio", "goal");
    std::printf("%-16s %12.1f %14.1f %9.3fx %8s\n", "without indexes", cold * 1e3, peer1 * 1e3, cold / peer1, "0.25");
    std::printf("%-16s %12.1f %14.1f %9.3fx %8s\n", "with indexes", w * 1e3, p2 * 1e3, w / p2, "0.05");
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
