#include <cmath>

#include "fixture.h"

namespace {

pf::Font font(const char* face, double size) {
    auto f = pf::Font::named(face, size);
    EXPECT_TRUE(f.has_value()) << face;
    return f ? *f : pf::Font{};
}

struct Ink {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};

// The box of the pixels that are not the white background.
Ink inkOf(pf::Headless& h, const pf::View& v, int w, int ht) {
    Ink ink;
    for (int y = 0; y < ht; y++)
        for (int x = 0; x < w; x++)
            if ((h.pixel(v, x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

}  // namespace

using PlatformFonts = PlatformTest;

TEST_F(PlatformFonts, FaceTableNamesInstalledFamilies) {
    struct Case {
        const char* face;
        const char* family;
        const char* display;
    } cases[] = {
        {"HiraKakuProN-W6", "Noto Sans CJK JP", "Noto Sans CJK JP Bold"},
        {"YuGothic", "Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"YuMincho", "Noto Serif CJK JP", "Noto Serif CJK JP"},
        {"Andale Mono", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        {"Times-Roman", "DejaVu Serif", "DejaVu Serif"},
        {"Helvetica-BoldOblique", "DejaVu Sans", "DejaVu Sans Bold Oblique"},
        // The faces views ask for, with their vertical "@" forms.
        {"ＭＳ ゴシック", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        {"@ＭＳ ゴシック", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        {"FixedSys", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        {"@FixedSys", "Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
        {"MS UI Gothic", "Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"@MS UI Gothic", "Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"游ゴシック", "Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"@游ゴシック", "Noto Sans CJK JP", "Noto Sans CJK JP"},
        {"ＭＳ 明朝", "Noto Serif CJK JP", "Noto Serif CJK JP"},
        {"@ＭＳ 明朝", "Noto Serif CJK JP", "Noto Serif CJK JP"},
        {"IPAMincho", "IPAMincho", "IPAMincho"},  // an installed family by its own name
        {"dejavu sans mono", "DejaVu Sans Mono", "DejaVu Sans Mono"},
    };
    for (const auto& c : cases) {
        auto f = pf::Font::named(c.face, 14);
        ASSERT_TRUE(f) << c.face;
        EXPECT_EQ(f->family(), c.family);
        EXPECT_EQ(f->displayName(), c.display);
        EXPECT_EQ(f->faceName(), c.face);
        EXPECT_EQ(f->pointSize(), 14);
    }
}

TEST_F(PlatformFonts, UnknownFacesAndBadSizesFail) {
    // Fontconfig would hand back DejaVu Sans for each of these names.
    for (const char* face : {"Helvetica", "HiraKakuProN-W3", "NoSuchFace", "", "Noto Sans CJK"})
        EXPECT_FALSE(pf::Font::named(face, 12)) << face;
    EXPECT_FALSE(pf::Font::named("YuGothic", 0));
    EXPECT_FALSE(pf::Font::named("YuGothic", -3));
    EXPECT_FALSE(pf::Font::named("YuGothic", NAN));
}

TEST_F(PlatformFonts, FamiliesAndTheSystemFont) {
    auto fams = pf::Font::families();
    EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end()));
    EXPECT_NE(std::find(fams.begin(), fams.end(), "Noto Sans CJK JP"), fams.end());
    pf::Font bold = pf::Font::boldSystem(pf::Font::systemFontSize());
    EXPECT_EQ(bold.displayName(), "Noto Sans CJK JP Bold");
    EXPECT_EQ(bold.pointSize(), 13);
}

TEST_F(PlatformFonts, WidthsAreFractional) {
    pf::Font gothic = font("YuGothic", 12);
    double a = gothic.measure(u"a").w;
    EXPECT_NEAR(a, 6.756, 0.001);  // a widget's hinted context would say 7
    EXPECT_NEAR(gothic.measure(u"aaaa").w, 4 * a, 1e-6);  // no rounding per glyph either
    EXPECT_DOUBLE_EQ(gothic.measure(u"日本語").w, 36);  // ideographs are one em each
    EXPECT_DOUBLE_EQ(font("YuGothic", 24).measure(u"日本語").w, 72);
    EXPECT_EQ(gothic.measure(u"").w, 0);
    pf::Size line = gothic.measure(u"あ");
    EXPECT_GT(line.h, 12);  // ascent + descent
    EXPECT_LT(line.h, 24);
}

TEST_F(PlatformFonts, KernGoesBetweenCharacters) {
    pf::Font gothic = font("YuGothic", 12);
    double plain = gothic.measure(u"abc").w;
    EXPECT_NEAR(gothic.measure(u"abc", 2).w, plain + 2 * 2, 0.01);
    EXPECT_NEAR(gothic.measure(u"a", 2).w, gothic.measure(u"a").w, 0.01);
}

TEST_F(PlatformFonts, BrokenUtf16IsMeasuredNotRejected) {
    pf::Font gothic = font("YuGothic", 12);
    EXPECT_GT(gothic.measure(u"a\xD800z").w, gothic.measure(u"az").w);  // a lone surrogate shows U+FFFD
    EXPECT_GT(gothic.measure(u"\U0001F600").w, 0);                    // a pair is one character
}

using PlatformText = PlatformTest;

TEST_F(PlatformText, HorizontalAndVerticalLinesAreRecorded) {
    auto w = pf::Window::create({0, 0, 200, 100}, {});
    w->orderFront();
    ProbeView across, down;
    across.setFrame({0, 0, 100, 100});
    down.setFrame({100, 0, 100, 100});
    down.setVerticalWriting(true);
    pf::TextLine line;
    line.text = u"縦書き";
    line.font = font("YuMincho", 20);
    line.foregroundRuns = {{1, 1, {1, 0, 0, 1}}};
    line.backgroundRuns = {{0, 2, {1, 1, 0, 1}}};
    across.paint = [&](pf::Graphics& g, pf::Rect) { g.drawTextLine(line, {10, 50}, pf::TextMode::Horizontal); };
    down.paint = [&](pf::Graphics& g, pf::Rect) { g.drawTextLine(line, {10, 50}, pf::TextMode::VerticalUpright); };
    w->contentView().addSubview(across);
    w->contentView().addSubview(down);
    h().pump();

    ASSERT_EQ(h().drawCalls().size(), 2u);
    const pf::DrawRecord& a = h().drawCalls()[0];
    const pf::DrawRecord& d = h().drawCalls()[1];
    EXPECT_EQ(a.kind, pf::DrawRecord::TextLine);
    EXPECT_EQ(a.view, &across);
    EXPECT_EQ(a.text, u"縦書き");
    EXPECT_EQ(a.face, "YuMincho");
    EXPECT_EQ(a.size, 20);
    EXPECT_EQ(a.mode, pf::TextMode::Horizontal);
    EXPECT_EQ(a.position, (pf::Point{10, 50}));
    ASSERT_EQ(a.foregroundRuns.size(), 1u);
    EXPECT_EQ(a.backgroundRuns[0].length, 2u);
    EXPECT_EQ(d.mode, pf::TextMode::VerticalUpright);
    EXPECT_EQ(d.view, &down);
    // Along the line in client coordinates both ways; on the device across or down.
    EXPECT_NEAR(a.rect.w, 60, 0.01);
    EXPECT_NEAR(d.rect.w, 60, 0.5);
    EXPECT_GT(a.device.w, a.device.h);
    EXPECT_GT(d.device.h, d.device.w);
    EXPECT_NEAR(d.device.y, 10, 0.5);  // the column starts at client x 10, from the top
}

TEST_F(PlatformText, VerticalFormsStandKanjiUprightAndLayLatinSideways) {
    // "一" is one horizontal stroke: its ink is wide when upright and tall when turned.
    struct Case {
        bool vertical;
        const char16_t* text;
        pf::TextMode mode;
        bool wide;
    } cases[] = {
        {false, u"一", pf::TextMode::Horizontal, true},
        {true, u"一", pf::TextMode::VerticalUpright, true},  // upright in the column
        {true, u"一", pf::TextMode::Horizontal, false},      // turned with the column
        {true, u"l", pf::TextMode::VerticalUpright, true},   // Latin lies sideways
        {false, u"l", pf::TextMode::Horizontal, false},
    };
    for (const auto& c : cases) {
        auto w = pf::Window::create({0, 0, 60, 60}, {});
        w->orderFront();
        ProbeView v;
        v.setFrame({0, 0, 60, 60});
        v.setVerticalWriting(c.vertical);
        v.paint = [&](pf::Graphics& g, pf::Rect) {
            g.fillRect(v.bounds(), {1, 1, 1, 1});
            pf::TextLine line;
            line.text = c.text;
            line.font = font("YuGothic", 40);
            g.drawTextLine(line, {10, 30}, c.mode);
        };
        w->contentView().addSubview(v);
        h().pump();
        Ink ink = inkOf(h(), v, 60, 60);
        SCOPED_TRACE(testing::Message() << c.vertical << " " << int(c.mode) << " " << ink.w() << "x" << ink.h());
        ASSERT_GT(ink.x1, 0);
        EXPECT_EQ(ink.w() > ink.h(), c.wide);
    }
}

TEST_F(PlatformText, UnflippedViewsDrawTextUprightAboveTheBaseline) {
    // y upward: a baseline at y 50 has the glyph's ink above it, at device rows above 100 - 50;
    // without undoing the mirror of the y-upward matrix the T would hang below it, upside down.
    auto w = pf::Window::create({0, 0, 100, 100}, {});
    w->orderFront();
    for (bool flipped : {false, true}) {
        ProbeView v;
        v.flipped = flipped;
        v.setFrame({0, 0, 100, 100});
        v.paint = [&](pf::Graphics& g, pf::Rect) {
            g.fillRect(v.bounds(), {1, 1, 1, 1});
            pf::TextLine line;
            line.text = u"T";
            line.font = font("Times-Roman", 40);
            g.drawTextLine(line, {10, 50}, pf::TextMode::Horizontal);
        };
        w->contentView().addSubview(v);
        h().pump();
        Ink ink = inkOf(h(), v, 100, 100);
        EXPECT_LE(ink.y1, 50) << flipped;
        EXPECT_GT(ink.h(), 20) << flipped;
        // The bar of the T is at the top: the top row has more ink than the bottom row.
        int top = 0, bottom = 0;
        for (int x = 0; x < 100; x++) {
            top += (h().pixel(v, x, ink.y0 + 1) & 0xFF) < 0x80;
            bottom += (h().pixel(v, x, ink.y1 - 1) & 0xFF) < 0x80;
        }
        EXPECT_GT(top, 2 * bottom) << flipped;
        v.removeFromSuperview();
    }
}
