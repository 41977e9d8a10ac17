// XML lines and the EPUB reader: the line form against Python's xml.etree, the lookups, and the
// first document of packages built at test time against a zipfile/etree model.
#include <gtest/gtest.h>

#include <string>

#include "base/code.h"
#include "base/codeconv.h"
#include "text/textconv.h"
#include "base/mem.h"
#include "text/recfield.h"
#include "html/doctype.h"
#include "html/xml.h"
#include "html/zip.h"
#include "tests/html/ziptest.h"
#include "text/text.h"
#include "text/textadd.h"
#include "text/textstr.h"
#include "text/tobj.h"

using namespace ziptest;

namespace {

using XmlTest = TempDirTest;

std::string pretty(const std::string& in) {
    HTEXT t = text_of(in);
    xml_pretty(t);
    std::string s = text_string(t);
    text_free(t);
    return s;
}

TEST_F(XmlTest, PrettyLines) {
    struct {
        const char* in;
        const char* want;
    } cases[] = {
        // An element on three lines joins onto one; a self-closed tag opens nothing.
        {"<a>\n<b>\nx\n</b>\n<c/>\n</a>", "<a>\r\n\t<b>x</b>\r\n\t<c/>\r\n</a>\r\n"},
        // Text after a closing tag stays unless it is blank; the blanks around a run go.
        {"<p>a <b>b</b> c</p>", "<p>\r\n\ta\r\n\t<b>b</b>\r\n\tc\r\n</p>\r\n"},
        // Quotes hide ">" only inside a tag; a quote in text does not swallow the next tag.
        {"<a t=\"x>y\">it's \"q</a><d/>", "<a t=\"x>y\">it's \"q</a>\r\n<d/>\r\n"},
        // Declarations, comments and empty elements; a tag broken over lines is one line.
        {"<?xml version=\"1.0\"?>\n<!-- a > b -->\n<r\n k=\"1\"><e></e></r>",
         "<?xml version=\"1.0\"?>\r\n<!-- a > b -->\r\n<r k=\"1\">\r\n\t<e></e>\r\n</r>\r\n"},
        // A break between two words stays a blank, in text and in a tag; between double-byte
        // characters it goes.
        {"<p>foo\nbar</p>", "<p>foo bar</p>\r\n"},
        {"<r\nk=\"1\"/>", "<r k=\"1\"/>\r\n"},
        {"<p>\x93\xFA\x96\x7B\r\n\x8C\xEA</p>", "<p>\x93\xFA\x96\x7B\x8C\xEA</p>\r\n"},
        {"", ""},
    };
    for (auto& c : cases) EXPECT_EQ(pretty(c.in), c.want) << c.in;
    // A lone lead byte before a break does not take the break as its second byte, so a second
    // pass changes nothing.
    for (const std::string in : {std::string("<p>c<!-- note\xA0\xA0"), std::string("<a>\x81\n</a>\x81\r\n<b/>")}) {
        const std::string once = pretty(in);
        EXPECT_EQ(pretty(once), once) << in;
        EXPECT_EQ(once.find("\r\r"), std::string::npos) << once;
    }
}

TEST_F(XmlTest, DetectionConvertsOnlyUtf8) {
    struct {
        std::string in;
        int want;
        std::string content;
    } cases[] = {
        {"\xEF\xBB\xBF<r>\xE8\xA1\xA8</r>", 1, "<r>\x95\x5C</r>"},  // a mark: UTF-8
        {"<?xml version=\"1.0\"?><r>\xE8\xA1\xA8</r>", 1, "<?xml version=\"1.0\"?><r>\x95\x5C</r>"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>", 1, "<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>"},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x95\x5C</r>", 0,
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><r>\x95\x5C</r>"},
        {"<r>plain</r>", 0, "<r>plain</r>"},
    };
    for (auto& c : cases) {
        HTEXT t = text_of(c.in);
        EXPECT_EQ(xml_text_detect(t), c.want) << c.in;
        EXPECT_EQ(text_string(t), c.content) << c.in;
        text_free(t);
    }
}

TEST_F(XmlTest, LookupsFindChildrenAndAttributes) {
    HTEXT t = text_of(
        "<package><metadata><dc:title>T</dc:title></metadata>"
        "<manifest><item id=\"a\" href=\"a.xhtml\"/><item id=\"ncx\" href=\"toc.ncx\"/></manifest></package>");
    xml_pretty(t);
    text_rewind(t);
    EXPECT_EQ(xml_line_is_open(t), 1);
    ASSERT_EQ(xml_find_child(t, "MANIFEST"), 1);
    EXPECT_EQ(xml_line_depth(t), 1);
    EXPECT_EQ(xml_find_child(t, "metadata"), 0);  // not a child of manifest
    HTEXT rec = text_new();
    ASSERT_EQ(xml_get_element(t, "item", rec), 1);
    EXPECT_EQ(text_string(rec).substr(0, 8), "<item>\r\n");
    char* id = rec_getdupbyname(rec, "id");
    EXPECT_STREQ(id, "a");
    mem_free(id);
    EXPECT_EQ(xml_get_element(t, "spine", rec), 0);
    EXPECT_EQ(text_len(rec), 0);
    text_free(rec);
    text_free(t);
}

// The line form keeps the tree: Python parses both and compares them with blanks collapsed.
TEST_F(XmlTest, LinesParseToTheOriginalTree) {
    const char* mime = "/usr/share/mime/packages/freedesktop.org.xml";
    if (!fs::exists(mime)) GTEST_SKIP() << "no shared-mime-info database";
    HTEXT t = text_of(read_file(mime));
    ASSERT_EQ(xml_text_detect(t), 1);
    xml_pretty(t);
    // Back to UTF-8 for the parser.
    HTEXT u = code_encode(text_string(t).data(), text_len(t), CODE_UTF, 0);
    ASSERT_NE(u, nullptr);
    write_file(dir / "lines.xml", text_string(u));
    text_free(u);
    text_free(t);
    const std::string py =
        "import sys, xml.etree.ElementTree as E\n"
        "def n(e):\n"
        "  w=lambda s: ' '.join((s or '').split())\n"
        "  return (e.tag, sorted(e.attrib.items()), w(e.text), w(e.tail), [n(c) for c in e])\n"
        "a=n(E.parse(sys.argv[1]).getroot()); b=n(E.parse(sys.argv[2]).getroot())\n"
        "print('same' if a==b else 'differ')\n";
    write_file(dir / "cmp.py", py);
    Result r = sh("python3 '" + (dir / "cmp.py").string() + "' '" + mime + "' '" +
                  (dir / "lines.xml").string() + "'");
    EXPECT_EQ(r.out, "same\n");
}

// Builds an EPUB with zipfile; the model reads it back with zipfile and etree.
const char kMakeEpub[] = R"PY(
import sys, zipfile
out, version, order = sys.argv[1], sys.argv[2], sys.argv[3]
opf = '''<?xml version="1.0" encoding="UTF-8"?>
<package xmlns="http://www.idpf.org/2007/opf" version="%s" unique-identifier="id">
 <metadata xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>試験</dc:title>
  <dc:identifier id="id">urn:uuid:6f1c2a8e-3d4b-4c5a-9e7f-0123456789ab</dc:identifier><dc:language>ja</dc:language>%s</metadata>
 <manifest>
  <item id="c1" href="text/ch1.xhtml" media-type="application/xhtml+xml"/>
  <item id="c2" href="text/ch2.xhtml" media-type="application/xhtml+xml"/>
  <item id="ncx" href="toc.ncx" media-type="application/x-dtbncx+xml"/>%s
 </manifest>
 <spine toc="ncx"><itemref idref="c1"/><itemref idref="c2"/></spine>
</package>''' % (version, '<meta property="dcterms:modified">2026-01-01T00:00:00Z</meta>' if version == '3.0' else '',
                  '<item id="nav" href="nav.xhtml" media-type="application/xhtml+xml" properties="nav"/>' if version == '3.0' else '')
nav = '''<?xml version="1.0" encoding="UTF-8"?>
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:epub="http://www.idpf.org/2007/ops"><head><title>目次</title></head>
<body><nav epub:type="toc"><ol><li><a href="text/ch1.xhtml">第一章</a></li><li><a href="text/ch2.xhtml">第二章</a></li></ol></nav></body></html>'''
ncx = '''<?xml version="1.0" encoding="UTF-8"?>
<ncx xmlns="http://www.daisy.org/z3986/2005/ncx/" version="2005-1">
 <head><meta name="dtb:uid" content="urn:uuid:6f1c2a8e-3d4b-4c5a-9e7f-0123456789ab"/></head><docTitle><text>試験</text></docTitle>
 <navMap>
  <navPoint id="n2" playOrder="%s"><navLabel><text>第二章</text></navLabel><content src="text/ch2.xhtml#s"/></navPoint>
  <navPoint id="n1" playOrder="%s"><navLabel><text>第一章</text></navLabel><content src="text/ch1.xhtml"/></navPoint>
 </navMap>
</ncx>''' % (order, '9' if order == '1' else '1')
ch = '<?xml version="1.0" encoding="UTF-8"?>\n<html xmlns="http://www.w3.org/1999/xhtml"><head><title>%s</title></head>\n<body><p id="s">%s</p></body></html>\n'
z = zipfile.ZipFile(out, 'w')
z.writestr(zipfile.ZipInfo('mimetype'), 'application/epub+zip')
z.writestr('META-INF/container.xml', '''<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
<rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>''')
z.writestr('OEBPS/content.opf', opf)
z.writestr('OEBPS/toc.ncx', ncx)
z.writestr('OEBPS/text/ch1.xhtml', ch % ('一', '本文一'), zipfile.ZIP_DEFLATED)
z.writestr('OEBPS/text/ch2.xhtml', ch % ('二', '本文二'), zipfile.ZIP_DEFLATED)
if version == '3.0':
    z.writestr('OEBPS/nav.xhtml', nav, zipfile.ZIP_DEFLATED)
z.close()
# The model: the content of the navPoint with playOrder 1, without its fragment.
import xml.etree.ElementTree as E, posixpath
z = zipfile.ZipFile(out)
c = E.fromstring(z.read('META-INF/container.xml'))
opfp = c.find('.//{*}rootfile').get('full-path')
p = E.fromstring(z.read(opfp))
href = [i.get('href') for i in p.find('{*}manifest') if i.get('id') == 'ncx'][0]
ncxp = posixpath.join(posixpath.dirname(opfp), href)
n = E.fromstring(z.read(ncxp))
for np in n.find('{*}navMap'):
    if np.get('playOrder') == '1':
        print(posixpath.join(posixpath.dirname(ncxp), np.find('{*}content').get('src')).split('#')[0]); break
else:
    print('-')
)PY";

TEST_F(XmlTest, EpubFirstDocumentMatchesTheModel) {
    write_file(dir / "make.py", kMakeEpub);
    for (auto [version, order] : {std::pair{"2.0", "1"}, {"3.0", "2"}, {"2.0", "5"}}) {
        const std::string epub = (dir / "b.epub").string();
        Result r = sh("python3 '" + (dir / "make.py").string() + "' '" + epub + "' " + version + " " + order);
        ASSERT_EQ(r.rc, 0);
        const std::string want = r.out.substr(0, r.out.size() - 1);
        HTEXT zip = zip_open_file(epub.c_str());
        ASSERT_NE(zip, nullptr);
        const int ok = epub_open_first(zip);
        EXPECT_EQ(ok, want != "-") << version << " " << order;
        HTEXT list = zip_entrylist(zip);
        int64_t n = 0;
        const char* line = text_fieldptr(list, &n);
        if (ok) EXPECT_EQ(std::string(line, size_t(n)), want);
        else EXPECT_EQ(text_getcur(list), 0);  // rewound
        text_free(zip);
    }
}

// The jar itself: its command needs the kernel's jar loader, which containers often lack.
const char kEpubcheck[] = "java -jar /usr/share/java/epubcheck.jar";

// The fixtures pass epubcheck; a chapter edited and saved back keeps the book valid, the archive
// sound and every other entry byte for byte.
TEST_F(XmlTest, AnEditedChapterSavedBackKeepsTheBookValid) {
    for (const char* tool : {"java", "unzip"})
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!fs::exists("/usr/share/java/epubcheck.jar")) GTEST_SKIP() << "epubcheck is not installed";
    write_file(dir / "make.py", kMakeEpub);
    for (const char* version : {"2.0", "3.0"}) {
        SCOPED_TRACE(version);
        const std::string epub = (dir / "e.epub").string();
        ASSERT_EQ(sh("python3 '" + (dir / "make.py").string() + "' '" + epub + "' " + version + " 2").rc, 0);
        Result check = sh(kEpubcheck + std::string(" -q ") + "'" + epub + "' 2>&1");
        ASSERT_EQ(check.rc, 0) << check.out;
        ASSERT_EQ(sh("cp '" + epub + "' '" + epub + ".orig'").rc, 0);
        HTEXT doc = text_newdoc();
        doc->archive = strdup(epub.c_str());
        tobj_setstr(doc, TP_FILENAME, (epub + "/OEBPS/text/ch1.xhtml").c_str());
        // 本文一 becomes 本文（改）: the chapter's UTF-8 as the editor saves it back.
        text_addstr(doc, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>\xe4\xb8\x80</title></head>\n"
                         "<body><p id=\"s\">\xe6\x9c\xac\xe6\x96\x87\xef\xbc\x88\xe6\x94\xb9\xef\xbc\x89</p></body></html>\n");
        ASSERT_EQ(zip_save_entry(doc), 1);
        text_free(doc);
        check = sh(kEpubcheck + std::string(" -q ") + "'" + epub + "' 2>&1");
        EXPECT_EQ(check.rc, 0) << check.out;
        EXPECT_EQ(sh("unzip -tqq '" + epub + "'").rc, 0);
        Result same = sh("python3 -c \"import sys,zipfile\n"
                         "a,b=zipfile.ZipFile(sys.argv[1]),zipfile.ZipFile(sys.argv[2])\n"
                         "print(a.namelist()==b.namelist(), a.infolist()[0].compress_type,"
                         " [n for n in a.namelist() if n!='OEBPS/text/ch1.xhtml' and a.read(n)!=b.read(n)],"
                         " '\u6539' in b.read('OEBPS/text/ch1.xhtml').decode())\" '" +
                         epub + ".orig' '" + epub + "'");
        EXPECT_EQ(same.out, "True 0 [] True\n");
    }
}

TEST_F(XmlTest, EpubWithoutAContainerOpensNothing) {
    HTEXT zip = zip_new();
    EXPECT_EQ(epub_open_first(zip), 0);
    zip_add_entry(zip, nullptr, "<container/>", "META-INF/container.xml", nullptr);
    EXPECT_EQ(epub_open_first(zip), 0);
    text_free(zip);
}

}  // namespace
