// One scene drawn by both backends: a window with a horizontal view (a line of Japanese text) and a
// vertical-writing view (a column), so that the X server's pixels can be compared with the headless
// rendering.
#pragma once
#include <memory>

#include "platform/platform.h"

namespace scene {

// Bottom-up: on a 1280 x 800 screen the window's top left corner is at X11 (100, 200).
constexpr pf::Rect kContent{100, 300, 520, 300};
constexpr int kScreenW = 1280, kScreenH = 800;

class Across : public pf::View {
public:
    int painted = 0;
    double offset = 0;  // how far the content has scrolled up
    void drawRect(pf::Graphics& g, pf::Rect) override {
        painted++;
        g.fillRect(bounds(), {1, 1, 1, 1});
        pf::TextLine line;
        line.text = u"日本語の横書き、かなカナ。ABC 123";
        line.font = *pf::Font::named("YuGothic", 20);
        line.foreground = {0, 0, 0, 1};
        line.foregroundRuns = {{4, 3, {0.8, 0, 0, 1}}};
        line.backgroundRuns = {{8, 4, {1, 0.9, 0.5, 1}}};
        g.drawTextLine(line, {12, bounds().h - 34 + offset}, pf::TextMode::Horizontal);
        line.text = u"明朝体で「漢字」を書く";
        line.font = *pf::Font::named("YuMincho", 24);
        line.foregroundRuns.clear();
        line.backgroundRuns.clear();
        g.drawTextLine(line, {12, bounds().h - 80 + offset}, pf::TextMode::Horizontal);
        g.blendRect({12, 20 + offset, 2, 24}, {0, 0, 1, 0.5});  // a translucent caret over white
    }
};

class Down : public pf::View {
public:
    int painted = 0;
    void drawRect(pf::Graphics& g, pf::Rect) override {
        painted++;
        g.fillRect(bounds(), {1, 0.98, 0.92, 1});
        pf::TextLine line;
        line.text = u"縦書きの日本語、かなカナ。AB12";
        line.font = *pf::Font::named("YuMincho", 18);
        line.foreground = {0, 0, 0, 1};
        line.backgroundRuns = {{4, 3, {0.8, 0.9, 1, 1}}};
        g.drawTextLine(line, {14, 24}, pf::TextMode::VerticalUpright);  // the rightmost column
        line.text = u"二行目はゴシック体";
        line.font = *pf::Font::named("YuGothic", 18);
        line.backgroundRuns.clear();
        line.foregroundRuns = {{0, 3, {0, 0.4, 0, 1}}};
        g.drawTextLine(line, {14, 52}, pf::TextMode::VerticalUpright);
        g.blendRect({30, 90, 2, 24}, {1, 0, 0, 0.4});
    }
};

struct Scene {
    std::unique_ptr<pf::Window> window;
    Across across;
    Down down;

    bool build() {
        window = pf::Window::create(kContent, {});
        if (!window) return false;
        window->setTitle("vorevovo scene");
        across.setFrame({0, 0, 400, 300});
        down.setFrame({404, 0, 116, 300});  // a 4 px gap shows the window's background
        down.setVerticalWriting(true);
        window->contentView().addSubview(across);
        window->contentView().addSubview(down);
        window->makeKeyAndOrderFront();
        return true;
    }

    // The second step, once the first paint is shown: the line view scrolls its pixels up and paints
    // only the strip left behind; the column view repaints one part.
    void scroll() {
        across.offset += 12;
        across.scrollRect(across.bounds(), {0, 12});
        across.setNeedsDisplayInRect({0, 0, 400, 12});
        down.setNeedsDisplayInRect({0, 0, 80, 50});
    }
};

}  // namespace scene
