#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/id.h"
#include "text/path.h"
#include "text/recfield.h"
#include "frame/appcmd.h"
#include "macro/pcmod.h"
#include "macro/progreg.h"
#include "settings/cfg.h"
#include "tests/macro/ccstmtfixture.h"
#include "text/textstr.h"

namespace fs = std::filesystem;

class ProgRegTest : public CompileTest {
protected:
    fs::path quorc;
    void SetUp() override {
        CompileTest::SetUp();
        cfg_program_flags |= CFG_PF_CACHEOFF;  // every read sees the files
        HTEXT app = path_app_folder();
        quorc = fs::path(text_cstr(app)) / "quorc";
        text_free(app);
    }
    void TearDown() override {
        cfg_program_flags &= ~CFG_PF_CACHEOFF;
        CompileTest::TearDown();
    }
    // The source as a text bound to a file of the test folder.
    HTEXT source(const std::string& src, const std::string& name = "s.yxc") {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary) << src;
        HTEXT t = text_new();
        EXPECT_TRUE(text_loadfile(t, path.c_str(), 0));
        return t;
    }
    int reg(const std::string& src, int flags) {
        HTEXT t = source(src);
        PCMODULE* m = prog_compile_register(t, flags);
        text_free(t);
        if (m) pcmod_free(m);
        return m ? 1 : 0;
    }
    // The registry file of the identifier, "" when missing.
    std::string registry(uint32_t id) {
        HTEXT p = cfg_file_path(id, CFGFILE_LST);
        std::string s = slurp(std::string(text_cstr(p)));
        text_free(p);
        for (size_t at; (at = s.find('\r')) != std::string::npos;) s.erase(at, 1);
        return s;
    }
};

TEST_F(ProgRegTest, RegistrationWritesSourceModuleAndOneEntry) {
    const std::string src = "name: p1.yxc\nauthor: ann\ntitle: says hello\nint plugin(int w) { return 0; }\n";
    ASSERT_TRUE(reg(src, PREG_DISABLED));
    EXPECT_TRUE(fs::exists(quorc / "ann" / "p1.yxc"));
    EXPECT_TRUE(fs::exists(quorc / "ann" / "p1.yxp"));
    EXPECT_TRUE(pcmod_load((quorc / "ann" / "p1.yxp").string().c_str()));
    const std::string entry = "NAME: \\\\ann\\p1.yxc\tFLAG: 1\tTITLE: says hello\n";
    EXPECT_EQ(registry(PREG_PLUGINS), entry);
    // Registering again keeps one entry; bit 7 keeps the disabled state, bit 3 overwrites it.
    ASSERT_TRUE(reg(src, PREG_KEEP));
    EXPECT_EQ(registry(PREG_PLUGINS), entry);
    ASSERT_TRUE(reg(src, PREG_KEEP | PREG_OVERWRITE));
    EXPECT_EQ(registry(PREG_PLUGINS), "NAME: \\\\ann\\p1.yxc\tFLAG: 0\tTITLE: says hello\n");
}

TEST_F(ProgRegTest, PluginEventsCallEnabledPlugins) {
    ASSERT_TRUE(reg("name: off.yxc\nauthor: ann\nint plugin(int w) { win_trace(\"off %d\\n\", w); return 0; }\n", PREG_DISABLED));
    ASSERT_TRUE(reg("name: frame.yxc\nauthor: ann\nint plugin(int w) { win_trace(\"frame %d\\n\", w); return 1; }\n", 0));
    ASSERT_TRUE(reg("name: edit.yxc\nauthor: bob\nint plugin_editor(int w) { win_trace(\"edit %d\\n\", w); return 0; }\n", 0));
    prog_cache_clear();
    win_trace_clear();
    prog_plugin_event(reinterpret_cast<const void*>(5), PEVENT_FRAME);
    EXPECT_EQ(trace().find("off"), std::string::npos) << trace();
    EXPECT_NE(trace().find("frame 5"), std::string::npos) << trace();
    EXPECT_EQ(trace().find("edit"), std::string::npos) << trace();
    win_trace_clear();
    prog_plugin_event(reinterpret_cast<const void*>(7), PEVENT_EDITOR);
    EXPECT_NE(trace().find("edit 7"), std::string::npos) << trace();
    EXPECT_EQ(trace().find("frame"), std::string::npos) << trace();
    // Loaded, not called; the disabled one is never loaded.
    EXPECT_TRUE(prog_cache_find((quorc / "ann" / "frame.yxc").string().c_str()));
    EXPECT_FALSE(prog_cache_find((quorc / "ann" / "off.yxc").string().c_str()));
    // Suppressed at launch: nothing runs.
    app_plugins_off = 1;
    win_trace_clear();
    prog_plugin_event(reinterpret_cast<const void*>(5), PEVENT_FRAME);
    app_plugins_off = 0;
    EXPECT_EQ(trace().find("frame"), std::string::npos) << trace();
    // A registered plug-in that no longer loads is reported; the others still run.
    fs::remove(quorc / "bob" / "edit.yxp");
    fs::remove(quorc / "bob" / "edit.yxc");
    prog_cache_clear();
    win_trace_clear();
    prog_plugin_event(reinterpret_cast<const void*>(5), PEVENT_FRAME);
    EXPECT_NE(trace().find("plugin exec error: "), std::string::npos) << trace();
    EXPECT_NE(trace().find("frame 5"), std::string::npos) << trace();
}

TEST_F(ProgRegTest, TheFirstApplicationOfAKindStarts) {
    ASSERT_TRUE(reg("name: a.yxc\nauthor: ann\napp: zz9\nint appmain(int arg) { return arg + 1; }\n", 0));
    ASSERT_TRUE(reg("name: b.yxc\nauthor: ann\napp: zz9\nint appmain(int arg) { return arg + 2; }\n", PREG_APPEND));
    ASSERT_TRUE(reg("name: c.yxc\nauthor: ann\napp: zz8\nint main() { return 0; }\n", 0));
    EXPECT_EQ(reinterpret_cast<intptr_t>(prog_app_exec(id_pack("zz9"), reinterpret_cast<const void*>(40), 0)), 41);
    EXPECT_EQ(reinterpret_cast<intptr_t>(prog_app_exec(id_pack("zz9"), nullptr, 1)), 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(prog_app_exec(id_pack("zz7"), nullptr, 1)), 0);
    win_trace_clear();
    EXPECT_FALSE(prog_app_exec(id_pack("zz8"), nullptr, 0)) << "no appmain";
    EXPECT_NE(trace().find("app exec error: "), std::string::npos) << trace();
}

TEST_F(ProgRegTest, CommandAndToolRegistrations) {
    ASSERT_TRUE(reg("name: c.yxc\nauthor: ann\n"
                    "void hello(HTEXT text) {\n  title: greets\n  tool: hi\n  txtip: htool\n}\n"
                    "static void hidden(HTEXT text) {\n  txtip: qtool\n}\n"
                    "int main() { return 0; }\n",
                    0));
    EXPECT_EQ(registry(PREG_COMMANDS), "NAME: hello@\\\\ann\\c.yxc\tTOOL: hi\tFLAG: 0\tTITLE: greets\n");
    EXPECT_EQ(registry(PREG_TOOLS), "NAME: hello@\\\\ann\\c.yxc\tTXTIP: htool\tFLAG: 0\tTITLE: greets\n")
        << "a function the module does not export is not registered as a tool";
    EXPECT_EQ(registry(PREG_PLUGINS), "");
}

TEST_F(ProgRegTest, NamesThatLeaveTheAuthorFolderAreRefused) {
    for (const char* props : {"name: ../x.yxc\nauthor: ann\n", "name: x.yxc\nauthor: a/b\n", "name: ..\nauthor: ann\n",
                              "name: x.yxc\nauthor: ..\n"}) {
        SCOPED_TRACE(props);
        EXPECT_FALSE(reg(std::string(props) + "int plugin(int w) { return 0; }\n", 0));
    }
    EXPECT_EQ(registry(PREG_PLUGINS), "");
    EXPECT_FALSE(fs::exists(quorc / "x.yxc"));
    EXPECT_FALSE(fs::exists(quorc / "a"));
}
