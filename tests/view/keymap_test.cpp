// Key maps from the key files: the user's set, the chosen resource set and the user's additions
// in front; malformed lines skipped with a trace line naming the file and line.
#include "tests/view/viewwndfixture.h"

#include <fstream>

#include "base/id.h"
#include "frame/keytab.h"
#include "ui/window.h"

using namespace viewwndtest;

namespace {

class KeyMaps : public ViewWndTest {
protected:
    void write(const char* name, const std::string& bytes) {
        std::filesystem::create_directories(cfg);
        std::ofstream(cfg / name, std::ios::binary) << bytes;
        view_keymap_drop();
    }
    // The command bound to the specification in the view's key map, 0 when none.
    static uint32_t bound(HVIEW v, const char* spec) { return id_keyrun(view_keymap(v), v->hwnd, spec, KEY_QUERY); }
};

}  // namespace

TEST_F(KeyMaps, TheUsersKeyFileMapsControlSToSave) {
    write("mykey.key", "// mine\r\n^S\tSAVE\r\nno tab here\r\n{Nope}\tOPEN\r\n^K^C\tCOPY\r\n\r\n^Q\t\r\n");
    HTEXT t = doc("x\n");
    HVIEW v = make(t);
    win_trace_clear();
    EXPECT_EQ(bound(v, "^S"), id_pack("SAVE"));
    EXPECT_EQ(bound(v, "^K^C"), id_pack("COPY"));
    EXPECT_EQ(bound(v, "^O"), 0u) << "the user's set replaces the chosen one";
    std::string trace = win_trace_contents();
    for (const char* at : {"mykey.key(3)", "mykey.key(4)", "mykey.key(7)"})
        EXPECT_NE(trace.find(at), std::string::npos) << at << " in " << trace;
    EXPECT_EQ(trace.find("mykey.key(1)"), std::string::npos);
    text_free(t);
}

TEST_F(KeyMaps, TheChosenSetWithTheAdditionsInFront) {
    HTEXT t = doc("x\n");
    HVIEW v = make(t);
    EXPECT_EQ(bound(v, "^O"), id_pack("OPEN")) << "the default set";
    write("addkey.key", "^O\tCLOSE\n{F12}\tSAVE\n");
    view_reload(v);
    EXPECT_EQ(bound(v, "^O"), id_pack("CLOSE"));
    EXPECT_EQ(bound(v, "{F12}"), id_pack("SAVE"));
    EXPECT_EQ(bound(v, "^S"), id_pack("SAVE"));
    text_free(t);
}
