// The clipboard against the X server: another client (xclip) reads our copy, both the plain string
// and the private type, while our loop serves the selection; and we read another client's copy.
#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>

#include "base/chr.h"
#include "base/id.h"
#include "gui.h"
#include "guichild.h"
#include "host/clip.h"
#include "platform/platform.h"
#include "text/text.h"
#include "text/textadd.h"

namespace {

using guichild::Child;
using guichild::run;

// "xclip -i" forks the copy that takes the selection and may exit before that copy owns it:
// wait until the server answers what it put there.
void settle(const std::function<bool()>& owned) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!owned() && std::chrono::steady_clock::now() < end) pf::App::shared().runUntil(0.02);
}

Child xclipOut(const std::string& target) {
    std::vector<std::string> a{"xclip", "-selection", "clipboard", "-o"};
    if (!target.empty()) a.insert(a.end(), {"-t", target});
    return run(a);
}

std::string bytes(HTEXT t) { return t ? std::string(text_cstr(t), std::size_t(text_len(t))) : "<null>"; }

HTEXT text_of(const std::string& s) {
    HTEXT t = text_new();
    text_addbytes(t, s.data(), int64_t(s.size()));
    return t;
}

const std::string kNihonSjis = "\x93\xfa\x96\x7b";
const std::string kNihonUtf8 = "\xe6\x97\xa5\xe6\x9c\xac";

}  // namespace

TEST(GuiClipboard, AnotherClientReadsOurCopy) {
    ASSERT_TRUE(gui::startGtk());
    chr_init();
    HTEXT t = text_of("line " + kNihonSjis + "\r\nsecond\r\nrest");
    ASSERT_EQ(mac_clip_set(t, 0, 19, id_pack("COPY"), CLIP_BOX), 1);
    text_free(t);

    Child plain = xclipOut("");  // UTF8_STRING
    ASSERT_TRUE(plain.ran);
    EXPECT_EQ(WEXITSTATUS(plain.status), 0);
    EXPECT_EQ(plain.out, "line " + kNihonUtf8 + "\nsecond\n");

    Child mime = xclipOut("text/plain;charset=utf-8");
    EXPECT_EQ(mime.out, plain.out);

    Child targets = xclipOut("TARGETS");
    EXPECT_NE(targets.out.find("UTF8_STRING"), std::string::npos) << targets.out;
    EXPECT_NE(targets.out.find("application/x-vorevovo-stringcliptype"), std::string::npos) << targets.out;

    Child mode = xclipOut("application/x-vorevovo-stringcliptype");
    EXPECT_EQ(mode.out, "copy\r\n1");

    // Our own reads are answered too.
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), 1);
    EXPECT_EQ(mac_clip_type_id(), id_pack("COPY"));
}

TEST(GuiClipboard, PrivateTypeRoundTripsThroughTheServer) {
    ASSERT_TRUE(gui::startGtk());
    chr_init();
    // Another client puts our private type and a string on the clipboard, as a second instance
    // of the editor would; we read both across the server.
    Child mode = run({"xclip", "-selection", "clipboard", "-i", "-t", "application/x-vorevovo-stringcliptype"},
                     "boxcpy\r\n1");
    ASSERT_TRUE(mode.ran);
    settle([] { return IsClipboardFormatAvailable(CLIPFMT_PRIVATE) == 1; });
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_PRIVATE), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_BOX), 1);
    EXPECT_EQ(mac_clip_type_id(), id_pack("BOXCPY"));
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 0);
    EXPECT_EQ(mac_clip_get(), nullptr);

    Child plain = run({"xclip", "-selection", "clipboard", "-i"}, "from xclip\n" + kNihonUtf8);
    ASSERT_TRUE(plain.ran);
    settle([] { return IsClipboardFormatAvailable(CLIPFMT_TEXT) == 1; });
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_TEXT), 1);
    EXPECT_EQ(IsClipboardFormatAvailable(CLIPFMT_PRIVATE), 0);
    EXPECT_EQ(mac_clip_type_id(), 0u);
    HTEXT got = mac_clip_get();
    EXPECT_EQ(bytes(got), "from xclip\r\n" + kNihonSjis);
    text_free(got);

    // Taking the clipboard back ends the xclip that served it.
    HTEXT t = text_of("mine");
    ASSERT_EQ(mac_clip_set(t, 0, 4, id_pack("COPY"), 0), 1);
    text_free(t);
    EXPECT_EQ(xclipOut("").out, "mine");
}

TEST(GuiClipboard, UuidsAreRandomUpperCase) {
    ASSERT_TRUE(gui::startGtk());
    std::string a = pf::uuidString(), b = pf::uuidString();
    ASSERT_EQ(a.size(), 36u);
    for (std::size_t i = 0; i < a.size(); i++) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        EXPECT_TRUE(dash ? a[i] == '-' : std::strchr("0123456789ABCDEF", a[i]) != nullptr) << a;
    }
    EXPECT_EQ(a[14], '4') << a;  // a random (version 4) identifier
    EXPECT_NE(a, b);
}
