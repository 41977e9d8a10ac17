// Rows of mail parts and images: the part list's analysis rows as a table, a message Python's
// email package wrote read part by part through its part list, the image-display row and its
// zoom.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/inert.h"
#include "host/gdi.h"
#include "tests/view/layoutfixture.h"
#include "ui/uimetrics.h"
#include "view/rowsmail.h"

using namespace layouttest;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out += char(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

class MailRows : public LayoutTest {
protected:
    void TearDown() override {
        for (HVIEW v : views) {
            view_bitmap_free(v);
            v->nextview = nullptr;
        }
        for (HVIEW v : views)
            if (v->text) v->text->view = nullptr;
        LayoutTest::TearDown();
    }
    // A part list and a reading view over one mail text.
    std::pair<HVIEW, HVIEW> mail(const std::string& bytes) {
        HVIEW pl = view(bytes);
        pl->partlist = 1;
        pl->text->recform = 1;
        auto* rd = static_cast<HVIEW>(mem_zalloc(sizeof(tagDIZARO)));
        *rd = tagDIZARO{};
        rd->unitscale = 1000;
        rd->measurefont = &grid.f;
        rd->lineheight = rd->linepitch = kPitch;
        rd->ascent = 15;
        rd->fullwidth = kFull;
        rd->text = text_addref(pl->text);
        views.push_back(rd);
        view_layout_reset(rd);
        pl->text->view = pl;
        pl->nextview = rd;
        return {pl, rd};
    }
    // Every byte of the text belongs to exactly one row, in order.
    static void covers(HVIEW v) {
        int64_t total = all(v), at = 0;
        for (int64_t n = 1; n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            ASSERT_EQ(int64_t(r->pos), at) << "row " << n;
            at += int64_t(r->len);
        }
        EXPECT_EQ(at, text_len(v->text));
    }
    // The bytes of the shown rows, and the heights of the image rows.
    static std::string shown(HVIEW v, std::vector<int>* images = nullptr) {
        std::string s;
        for (int64_t n = 1, total = all(v); n <= total; n++) {
            DISPLINE* r = view_line(v, n, 0);
            if ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT == ROW_IMAGE && images) images->push_back(r->height);
            if (!(r->flags & DLF_HIDDEN)) s += row(v, n);
        }
        return s;
    }
    static void relayout(HVIEW rd) {
        view_layout_reset(rd);
        rd->partstart = rd->partbody = rd->partend = 0;
    }
};

struct PartCase {
    const char* what;
    const char* text;
    // Rows: part kind, hidden, bytes.
    std::vector<std::tuple<uint32_t, bool, std::string>> rows;
};

TEST_F(MailRows, PartListRowsCutHeadersAndShowBoundariesOnly) {
    const PartCase cases[] = {
        {"a mail without parts",
         "Subject: s\nFrom: a\n\nbody\n",
         {{PART_FIRST, false, "Subject: s\n"}, {PART_HEADER, true, "From: a\n"}, {PART_BODY, true, "\n"},
          {PART_BODY, true, "body\n"}, {PART_BODY, false, ""}}},
        {"the boundary value is cut out of its header line; a closing boundary is hidden",
         "X: 1\nContent-Type: multipart/mixed; boundary=\"B1\"; x=y\n\n--B1\nContent-Type: text/plain\n\nhi\n--B1--\n",
         {{PART_FIRST, false, "X: 1\n"},
          {PART_HEADER, true, "Content-Type: "},
          {PART_TYPE, true, "multipart/mixed"},
          {PART_HEADER, true, "; boundary=\""},
          {PART_VALUE, true, "B1"},
          {PART_HEADER, true, "\"; x=y\n"},
          {PART_BODY, true, "\n"},
          {PART_BOUNDARY, false, "--B1\n"},
          {PART_HEADER, true, "Content-Type: "},
          {PART_TYPE, true, "text/plain\n"},
          {PART_BODY, true, "\n"},
          {PART_BODY, true, "hi\n"},
          {PART_CLOSE, true, "--B1--\n"},
          {PART_BODY, false, ""}}},
        {"a line of hyphens that names no recorded value is an ordinary line",
         "A: 1\n\n--B2\n-- x\n",
         {{PART_FIRST, false, "A: 1\n"}, {PART_BODY, true, "\n"}, {PART_BODY, true, "--B2\n"},
          {PART_BODY, true, "-- x\n"}, {PART_BODY, false, ""}}},
    };
    for (const PartCase& c : cases) {
        SCOPED_TRACE(c.what);
        HVIEW v = view(c.text);
        v->partlist = 1;
        v->text->recform = 1;
        covers(v);
        ASSERT_EQ(all(v), int64_t(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); i++) {
            DISPLINE* r = view_line(v, int64_t(i) + 1, 0);
            EXPECT_EQ(r->kindbits & DLK_PART, std::get<0>(c.rows[i])) << i;
            EXPECT_EQ((r->flags & DLF_HIDDEN) != 0, std::get<1>(c.rows[i])) << i;
            EXPECT_EQ(row(v, int64_t(i) + 1), std::get<2>(c.rows[i])) << i;
            if (!(r->flags & DLF_HIDDEN) && r->len) {
                EXPECT_EQ(r->height, kPitch) << i;
            }
        }
    }
}

TEST_F(MailRows, AMailWithoutPartsShowsItsBodyUnderThePartListsFirstRow) {
    auto [pl, rd] = mail("Subject: s\nFrom: a\n\nbody 1\nbody 2\n");
    all(pl);
    pl->caretdisp = 1;
    covers(rd);
    EXPECT_EQ(shown(rd), "body 1\nbody 2\n");
}

TEST_F(MailRows, EachPartOfAPythonMessageIsShownUnderItsBoundary) {
    if (system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    char dir[] = "/tmp/rowsmailXXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    const std::string eml = std::string(dir) + "/m.eml", parts = std::string(dir) + "/parts.txt";
    std::string cmd = std::string("python3 ") + VV_TEST_DATA + "/../view/mail_oracle.py " + eml + " " + parts;
    ASSERT_EQ(system(cmd.c_str()), 0);
    const std::string text = slurp(eml);
    struct Part {
        std::string type, body;
        int height;
    };
    std::vector<Part> want;
    std::istringstream in(slurp(parts));
    for (std::string type, hex; in >> type;) {
        int h = 0;
        in >> h >> hex;
        want.push_back({type, unhex(hex), h});
    }
    std::remove(eml.c_str());
    std::remove(parts.c_str());
    rmdir(dir);
    ASSERT_EQ(want.size(), 4u);

    auto [pl, rd] = mail(text);
    covers(pl);
    std::vector<int64_t> boundaries;
    int closing = 0;
    for (int64_t n = 1, total = all(pl); n <= total; n++) {
        DISPLINE* r = view_line(pl, n, 0);
        uint32_t k = r->kindbits & DLK_PART;
        if (k == PART_BOUNDARY) {
            EXPECT_FALSE(r->flags & DLF_HIDDEN);
            boundaries.push_back(n);
        }
        if (k == PART_CLOSE) {
            EXPECT_TRUE(r->flags & DLF_HIDDEN);
            closing++;
        }
        if (n > 1 && k != PART_BOUNDARY && r->len) {
            EXPECT_TRUE(r->flags & DLF_HIDDEN) << n;
        }
    }
    EXPECT_TRUE(pl->hasparts);
    EXPECT_EQ(closing, 1);
    ASSERT_EQ(boundaries.size(), want.size());

    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(want[i].type);
        pl->caretdisp = int32_t(boundaries[i]);
        relayout(rd);
        covers(rd);
        std::vector<int> images;
        std::string got = shown(rd, &images);
        if (want[i].height) {
            ASSERT_EQ(images.size(), 1u);
            EXPECT_EQ(images[0], want[i].height);
            EXPECT_EQ(got, "");
        } else {
            EXPECT_TRUE(images.empty());
            // The line break before the next boundary belongs to the boundary in MIME.
            EXPECT_EQ(got, want[i].body + "\n");
            EXPECT_EQ((rd->layoutstate & LS_HTMLPART) != 0, i == 1);
        }
    }
}

TEST_F(MailRows, AnAttachmentIsAPlaceholderRow) {
    // Under a part list: a part of application data without an image name.
    auto [pl, rd] = mail(
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nhello\n"
        "--b\nContent-Type: application/zip; name=\"a.zip\"\n\nUEsDBA==\nmore\n--b--\n");
    int64_t second = 0;
    for (int64_t n = 1, total = all(pl), seen = 0; n <= total; n++)
        if ((view_line(pl, n, 0)->kindbits & DLK_PART) == PART_BOUNDARY && ++seen == 2) second = n;
    ASSERT_GT(second, 0);
    pl->caretdisp = int32_t(second);
    covers(rd);
    std::vector<int> images;
    EXPECT_EQ(shown(rd, &images), "");
    EXPECT_TRUE(images.empty());
    int placeholders = 0;
    for (int64_t n = 1, total = all(rd); n <= total; n++) {
        DISPLINE* r = view_line(rd, n, 0);
        if ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT == ROW_ATTACHMENT) {
            placeholders++;
            EXPECT_EQ(r->height, kPitch);
            EXPECT_EQ(r->len, 0u);
        }
    }
    EXPECT_EQ(placeholders, 1);

    // Without a part list, in a view of an HTML-capable kind: the mail's own type decides.
    HVIEW v = view("Subject: s\nContent-Type: application/octet-stream\n\nAAAA\nBBBB\n");
    v->text->recform = 1;
    covers(v);
    // The header with its blank line hidden, the placeholder, the hidden rest, the final row.
    EXPECT_EQ(all(v), 6);
    EXPECT_EQ((view_line(v, 4, 0)->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT, ROW_ATTACHMENT);
    EXPECT_EQ(shown(v), "");
}

TEST_F(MailRows, AnImageViewShowsOneRowAtItsZoomAndStops) {
    HVIEW v = view("not an image\nsecond line\n");
    v->imagefit = 4;
    covers(v);
    ASSERT_EQ(all(v), 3);  // the image, the hidden text and the text's final row
    EXPECT_EQ(view_line(v, 3, 0)->len, 0u);
    DISPLINE* r = view_line(v, 1, 0);
    EXPECT_EQ((r->kindbits & DLK_SPECIAL) >> DLK_SPECIAL_SHIFT, ROW_IMAGE);
    EXPECT_EQ(r->len, 0u);
    EXPECT_EQ(r->height, 0);  // no bitmap: the height reported for none
    EXPECT_TRUE(view_line(v, 2, 0)->flags & DLF_HIDDEN);
    EXPECT_EQ((v->layoutstate & LS_IMAGEROW) >> LS_IMAGEROW_SHIFT, 2);
    EXPECT_EQ(v->viewbitmap, nullptr);

    struct {
        int fit, zoompreset, zoom;
        int32_t bw, bh, cw, ch;
        int want;
    } zooms[] = {
        {4, 0, 0, 800, 300, 400, 300, 50},  // twice as wide as the client area, as high
        {2, 0, 0, 800, 300, 400, 300, 50},
        {3, 0, 0, 800, 600, 400, 300, 50},
        {4, 0, 0, 200, 600, 400, 300, 50},
        {4, 0, 0, 0, 600, 400, 300, 100},
        {0, 0, 0, 800, 300, 400, 300, 100},
        {4, 1, 0, 800, 300, 400, 300, 50},  // a preset wins over the fit
        {4, 3, 50, 800, 300, 400, 300, 16},
        {4, 0, 80, 800, 300, 400, 300, 80},
    };
    for (auto& z : zooms) {
        v->imagefit = uint32_t(z.fit);
        v->imagezoom = uint32_t(z.zoompreset);
        v->zoom = uint8_t(z.zoom);
        EXPECT_EQ(layout_image_zoom(v, z.bw, z.bh, z.cw, z.ch), z.want) << z.fit << " " << z.bw;
    }
}

TEST_F(MailRows, PartFileNamesComeFromTheTypeOrTheDisposition) {
    struct {
        const char* header;
        const char* want;  // null: none
    } cases[] = {
        {"Content-Type: image/png; name=\"a.png\"\nX: 1\n\nbody", "a.png"},
        {"Content-Type: application/octet-stream\nContent-Disposition: attachment;\n filename=\"x.png\"\n\n", "x.png"},
        {"Content-Type: text/plain; name=b.txt\n\n", "b.txt"},
        {"Content-Type: text/plain\n\nContent-Disposition: attachment; filename=\"late\"\n", nullptr},
        {"X: 1\n", nullptr},
    };
    for (auto& c : cases) {
        HVIEW v = view(c.header);
        HTEXT name = mime_part_filename(v->text, 0);
        if (!c.want) {
            EXPECT_EQ(name, nullptr) << c.header;
        } else {
            ASSERT_NE(name, nullptr) << c.header;
            EXPECT_EQ(std::string(text_cstr(name), size_t(text_len(name))), c.want);
        }
        text_free(name);
    }
}

}  // namespace

namespace {

TEST_F(MailRows, APartListOfAStoredMessageShowsItsBoundaries) {
    HVIEW v = view("Subject: s\r\nMIME-Version: 1.0\r\nContent-Type: multipart/mixed;boundary=\"XX\"\r\n\r\n--XX\r\n"
                   "Content-Type: text/plain\r\n\r\nhi\r\n--XX\r\nContent-Type: image/jpeg;name=\"p.jpg\"\r\n\r\nAAAA\r\n--XX--\r\n");
    v->partlist = 1;
    covers(v);
    EXPECT_EQ(shown(v), "Subject: s\r\n--XX\r\n--XX\r\n");
}

}  // namespace
