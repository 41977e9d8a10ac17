// Heading detection over real files against an independent recogniser (heading_oracle.py): C
// headers, Python, shell scripts and Markdown from the system, each loaded with its text type.
// Every line's level, title and kind is dumped; the oracle reads the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "markup/styletype.h"
#include "markup/textstyle.h"
#include "markup/heading.h"
#include "tests/settings/stylefixture.h"
#include "text/text.h"
#include "text/textline.h"
#include "text/tobj.h"

namespace {

namespace fs = std::filesystem;

struct Set {
    const char* name;
    const char* ext;  // the name the text gets: its extension picks nothing here, the type is given
    std::vector<std::string> roots;
    std::vector<std::string> exts;
    size_t limit;
};

std::vector<fs::path> gather(const Set& s) {
    std::vector<fs::path> out;
    for (const std::string& root : s.roots) {
        std::error_code ec;
        if (!fs::exists(root, ec)) continue;
        if (fs::is_regular_file(root, ec)) {
            if (out.size() < s.limit) out.push_back(root);
            continue;
        }
        std::vector<fs::path> found;
        for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec) break;
            if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
            const std::string e = it->path().extension().string();
            if (std::find(s.exts.begin(), s.exts.end(), e) == s.exts.end()) continue;
            if (it->file_size(ec) > 512 * 1024) continue;
            found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        for (const fs::path& p : found) {
            if (out.size() >= s.limit) return out;
            out.push_back(p);
        }
    }
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class HeadingFiles : public styletest::StyleTest {
protected:
    // A document text of the bytes whose type record the fill writes, compiled.
    HTEXT typed(const std::string& bytes, const char* name, const std::function<void(HTEXT)>& fill) {
        HTEXT t = text_newdoc();
        if (!bytes.empty()) text_insert(t, bytes.data(), TI_BYTES | uint32_t(bytes.size()));
        text_rewind(t);
        tobj_setstr(t, TP_NAME, name);
        RECID id;
        HTEXT type = cfg_rec_make(rec_idnew(&id), "type");
        if (fill) fill(type);
        t->texttype = type;
        style_compile_text(t);
        return t;
    }
};

void c_type(HTEXT type) {
    rec_setint(type, TYPE_HEADMODE, 1);
    rec_settext(type, TYPE_HEADPAT1 + 1, "//##");
    rec_settext(type, TYPE_HEADPAT1 + 2, "^ObjC\x8A\xD6\x90\x94\x92\xE8\x8B\x60");  // "^ObjC関数定義"
}
void py_type(HTEXT type) {
    rec_setint(type, TYPE_HEADMODE, 1);
    rec_settext(type, TYPE_HEADPAT1, "^def[ ]+(\\w*)");
}
void md_type(HTEXT type) {
    rec_setint(type, TYPE_HEADMODE, 788594126);
    rec_setint(type, TYPE_NOTATION, 472);
    rec_setint(type, 793744853, 439324022);  // the variant that wants a space after "#"
}

TEST_F(HeadingFiles, AgreeWithAnIndependentRecogniser) {
    const Set sets[] = {
        {"c", "a.c", {"/usr/include/zlib.h", "/usr/include/glib-2.0", "/usr/include/gtk-3.0/gtk",
                      "/usr/include/openssl", "/usr/share/doc"}, {".h", ".c"}, 400},
        {"py", "a.py", {"/usr/lib/python3", "/usr/share"}, {".py"}, 300},
        {"sh", "a.sh", {"/usr/share"}, {".sh"}, 200},
        {"md", "a.md", {"/usr/share/doc"}, {".md"}, 200},
    };
    // A folder of its own: another run of this binary may be using the same temporary root.
    std::string tmpl = (fs::path(::testing::TempDir()) / "heading_files.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(tmpl.data())) << tmpl;
    const fs::path dir = tmpl;
    std::ofstream list(dir / "list.txt");
    int n = 0;
    for (const Set& s : sets) {
        Set set = s;
        if (set.name == std::string("py"))
            for (const auto& e : fs::directory_iterator("/usr/lib"))
                if (e.path().filename().string().rfind("python3.", 0) == 0) set.roots.push_back(e.path().string());
        const std::vector<fs::path> files = gather(set);
        size_t used = 0;
        for (const fs::path& p : files) {
            const std::string bytes = slurp(p);
            if (bytes.empty() || bytes.find('\0') != std::string::npos || bytes.find('\x1A') != std::string::npos)
                continue;
            const std::function<void(HTEXT)> fill = s.name == std::string("c")    ? c_type
                                                     : s.name == std::string("py") ? py_type
                                                     : s.name == std::string("md") ? md_type
                                                                                   : std::function<void(HTEXT)>{};
            HTEXT t = typed(bytes, s.ext, fill);
            if (s.name == std::string("md")) {
                ASSERT_EQ(t->dockind, TEXTK_MARKDOWN);
                ASSERT_EQ(t->mddialect, 1u);
            }
            const std::string base = std::to_string(n++);
            {
                std::ofstream(dir / (base + ".bin"), std::ios::binary) << bytes;
                std::ofstream out(dir / (base + ".res"));
                int64_t log = 0;
                for (int line = 0; log >= 0 && log < text_len(t); line++) {
                    HEADRANGE r{};
                    const int level = outline_heading_level(t, text_physpos(t, log), &r);
                    out << line << ' ' << level << ' ' << r.start << ' ' << r.len << ' ' << int(r.kind) << ' '
                        << int(r.flags) << '\n';
                    const int64_t next = text_nextlinelog(t, log);
                    log = next > log ? next : -1;
                }
            }
            list << s.name << '\t' << (dir / (base + ".bin")).string() << '\t' << (dir / (base + ".res")).string()
                 << '\t' << p.string() << '\n';
            text_free(t);
            used++;
        }
        EXPECT_GT(used, 0u) << s.name << ": no files";
    }
    list.close();
    const std::string cmd = "python3 '" + std::string(VV_SOURCE_DIR) + "/tests/markup/heading_oracle.py' '" +
                            (dir / "list.txt").string() + "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buf[4096];
    while (size_t k = fread(buf, 1, sizeof buf, pipe)) output.append(buf, k);
    const int rc = pclose(pipe);
    std::printf("%s", output.c_str());
    EXPECT_EQ(rc, 0) << output;
    fs::remove_all(dir);
}

}  // namespace
