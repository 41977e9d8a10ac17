// The user's folders and the bundle resources.
#include <glib.h>
#include <unistd.h>

#include "platform/backend.h"

namespace pf {
namespace {

bool isDir(const Utf8& p) { return !p.empty() && g_file_test(p.c_str(), G_FILE_TEST_IS_DIR); }

Utf8 withoutTrailingSlash(Utf8 p) {
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

Utf8 specialDir(GUserDirectory which, const char* fallback) {
    // GLib answers the home folder itself when the user has no such folder configured.
    const char* d = g_get_user_special_dir(which);
    Utf8 home = withoutTrailingSlash(g_get_home_dir());
    if (d && withoutTrailingSlash(d) != home) return withoutTrailingSlash(d);
    return home + "/" + fallback;
}

bool inBuildTree(const Utf8& exe) { return g_file_test((exe + "/CMakeCache.txt").c_str(), G_FILE_TEST_EXISTS); }

detail::BackendImpl* running() { return detail::current(); }

// The generic defaults, for calls before pf::init.
class Defaults : public detail::BackendImpl {
public:
    Backend kind() const override { return Backend::Gtk; }
    bool start(int&, char**&) override { return false; }
    int run() override { return 0; }
    void terminate() override {}
    void postWake() override {}
    TimerId addTimer(double, std::function<void()>) override { return 0; }
    void removeTimer(TimerId) override {}
    void runUntil(double) override {}
    Clock& clock() override { return pf::clock(); }
    ScreenInfo mainScreen() override { return {}; }
    std::unique_ptr<detail::WindowPeer> createWindow(Window&, detail::ViewPeer&) override { return nullptr; }
    std::unique_ptr<detail::ViewPeer> createView(View&) override { return nullptr; }
};

detail::BackendImpl& folders() {
    static Defaults defaults;
    detail::BackendImpl* b = running();
    return b ? *b : defaults;
}

}  // namespace

namespace detail {

Utf8 BackendImpl::home() { return withoutTrailingSlash(g_get_home_dir()); }
Utf8 BackendImpl::userSupport() { return withoutTrailingSlash(g_get_user_config_dir()); }
Utf8 BackendImpl::documents() { return specialDir(G_USER_DIRECTORY_DOCUMENTS, "Documents"); }
Utf8 BackendImpl::desktop() { return specialDir(G_USER_DIRECTORY_DESKTOP, "Desktop"); }

Utf8 BackendImpl::resourceFolder() {
    Utf8 exe = paths::executableFolder();
    if (exe.empty()) return {};
    Utf8 installed = exe + "/../share/vorevovo";
    if (isDir(installed)) {
        char* real = realpath(installed.c_str(), nullptr);
        Utf8 r = real ? real : installed;
        free(real);
        return r;
    }
#ifdef VV_SOURCE_DIR
    // Run from a build tree: the executable sits beside CMakeCache.txt. Its own resources/
    // holds only what the build made.
    if (inBuildTree(exe) && isDir(VV_SOURCE_DIR "/resources")) return VV_SOURCE_DIR "/resources";
#endif
    if (isDir(exe + "/resources")) return exe + "/resources";
    return {};
}

Utf8 BackendImpl::generatedResourceFolder() {
    Utf8 exe = paths::executableFolder();
    if (exe.empty() || !inBuildTree(exe) || !isDir(exe + "/resources")) return {};
    return exe + "/resources";
}

}  // namespace detail

namespace paths {

Utf8 home() { return folders().home(); }
Utf8 userSupport() { return folders().userSupport(); }
Utf8 documents() { return folders().documents(); }
Utf8 desktop() { return folders().desktop(); }
Utf8 resourceFolder() { return folders().resourceFolder(); }

std::optional<Utf8> resource(const Utf8& name, const Utf8& type) {
    // A name may reach into a subfolder of the resources, never out of them.
    if (name.empty() || name.front() == '/' || type.find('/') != Utf8::npos) return std::nullopt;
    Utf8 parts = "/" + name + "/";
    if (parts.find("/../") != Utf8::npos || parts.find("/./") != Utf8::npos || parts.find("//") != Utf8::npos)
        return std::nullopt;
    for (const Utf8& folder : {resourceFolder(), folders().generatedResourceFolder()}) {
        if (folder.empty()) continue;
        Utf8 path = folder + "/" + name + (type.empty() ? "" : "." + type);
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
    }
    return std::nullopt;
}

Utf8 executableFolder() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    Utf8 exe(buf, std::size_t(n));
    std::size_t slash = exe.rfind('/');
    if (slash == Utf8::npos) return {};
    return slash == 0 ? Utf8("/") : exe.substr(0, slash);
}

}  // namespace paths
}  // namespace pf
