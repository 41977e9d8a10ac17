// The web-page cache against a loopback HTTP server: one request on the first open, none on the
// second, one after a forced reload; absolute images cached; the path map; traversal refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/chr.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "html/webcache.h"
#include "tests/base/tmphome.h"
#include "tests/html/ziptest.h"
#include "text/text.h"
#include "text/textstr.h"
#include "ui/window.h"

using namespace ziptest;

namespace {

// Serves the folder on a free loopback port, counting the requests of each path in a log.
const char kServer[] = R"PY(
import http.server, socketserver, sys, os
os.chdir(sys.argv[1])
log = open(sys.argv[2], 'a', buffering=1)
class H(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
    def do_GET(self):
        log.write(self.path + '\n')
        super().do_GET()
s = socketserver.TCPServer(('127.0.0.1', 0), H)
open(sys.argv[3] + '.tmp', 'w').write(str(s.server_address[1]))
os.rename(sys.argv[3] + '.tmp', sys.argv[3])
s.serve_forever()
)PY";

class WebCache : public TempDirTest {
protected:
    pid_t server = -1;
    int port = 0;
    fs::path root;
    void SetUp() override {
        TempDirTest::SetUp();
        chr_init();
        text_poolinit();
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        root = testhome::make("web");
        fs::create_directories(dir / "site");
        write_file(dir / "server.py", kServer);
    }
    void TearDown() override {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        for (int i = 0; i < 300 && web_active_downloads() > 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::error_code ec;
        fs::remove_all(root, ec);
        TempDirTest::TearDown();
    }
    void start() {
        const fs::path portfile = dir / "port";
        server = fork();
        if (server == 0) {
            execlp("python3", "python3", (dir / "server.py").c_str(), (dir / "site").c_str(), (dir / "log").c_str(),
                   portfile.c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 1000 && !fs::exists(portfile); i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        port = atoi(read_file(portfile).c_str());
        ASSERT_GT(port, 0);
    }
    std::string url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
    int requests(const std::string& path) {
        int n = 0;
        std::ifstream f(dir / "log");
        for (std::string l; std::getline(f, l);) n += l == path;
        return n;
    }
    static void wait_downloads() {
        for (int i = 0; i < 1000 && web_active_downloads() > 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(web_active_downloads(), 0);
    }
    static std::string cache_file(const std::string& address) {
        HTEXT t = web_cache_file(address.c_str());
        std::string s = t ? text_string(t) : "";
        text_free(t);
        return s;
    }
};

TEST_F(WebCache, PathMap) {
    HTEXT f = web_cache_folder();
    const std::string folder = text_string(f);
    text_free(f);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    struct {
        const char* address;
        const char* want;  // after the folder; "" refused
    } cases[] = {
        {"https://h.jp/dir/", "h.jp/dir/index.html.text"},
        {"http://h.jp:8080/a?q=1:2&b", "h.jp#8080/a#q=1#2&b.text"},
        {"http://h.jp/p//q.png", "h.jp/p##q.png"},
        {"http://h.jp/x.JPG", "h.jp/x.JPG"},
        {"http://h.jp/%2e%2e/evil", ""},
        {"http://h.jp/a/../b", ""},
        {"http://h.jp/a%0Ab", ""},
        {"ftp://h.jp/a", ""},
    };
    for (auto& c : cases) {
        const std::string got = cache_file(c.address);
        EXPECT_EQ(got, *c.want ? folder + c.want : "") << c.address;
    }
    EXPECT_EQ(web_is_cache_path((folder + "h.jp/a").c_str()), 1);
    EXPECT_EQ(web_is_cache_path(folder.c_str()), 0);
    EXPECT_EQ(web_is_http("https://x"), 14396563u);
    EXPECT_EQ(web_is_http("http:/x"), 0u);
}

TEST_F(WebCache, OneRequestThenTheCacheThenAForcedReload) {
    start();
    write_file(dir / "site" / "pic.png", "PNG!");
    write_file(dir / "site" / "page.html",
               "<html><body><p>x</p><img src=\"" + url("/pic.png") + "\"><img src=\"rel.png\"></body></html>\n");
    const std::string page = url("/page.html");
    EXPECT_EQ(web_open_cached(page.c_str(), 0), 1);
    wait_downloads();
    const std::string file = cache_file(page);
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::string saved = read_file(file);
    EXPECT_NE(saved.find("<p>x</p>"), std::string::npos);
    EXPECT_NE(saved.find(page), std::string::npos);  // the address header
    EXPECT_EQ(read_file(cache_file(url("/pic.png"))), "PNG!");
    EXPECT_EQ(requests("/page.html"), 1);
    EXPECT_EQ(requests("/pic.png"), 1);
    EXPECT_EQ(web_open_cached(page.c_str(), 0), 1);
    wait_downloads();
    EXPECT_EQ(requests("/page.html"), 1);
    EXPECT_EQ(web_open_cached(page.c_str(), 1), 1);
    wait_downloads();
    EXPECT_EQ(requests("/page.html"), 2);
    EXPECT_EQ(requests("/pic.png"), 1);  // already cached
}

TEST_F(WebCache, NothingBackIsNotSavedAndTraversalFetchesNothing) {
    start();
    fs::create_directories(dir / "site" / "sub");
    win_trace_clear();
    // A folder without its "/" answers a redirect with no body.
    const std::string moved = url("/sub");
    EXPECT_EQ(web_open_cached(moved.c_str(), 0), 1);
    wait_downloads();
    EXPECT_FALSE(fs::exists(cache_file(moved)));
    EXPECT_EQ(requests("/sub"), 1);
    EXPECT_EQ(web_open_cached(url("/%2e%2e/x").c_str(), 0), 1);
    wait_downloads();
    EXPECT_EQ(requests("/%2e%2e/x"), 0);
}

}  // namespace
