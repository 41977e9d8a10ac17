// Starts the headless backend once per process and gives every test a clean one.
#pragma once
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        pf::App::shared().setDelegate(nullptr);
    }
    void TearDown() override { pf::App::shared().setDelegate(nullptr); }
    pf::Headless& h() { return *pf::headless(); }
};

// A view whose drawRect calls a function, counting the calls and keeping the dirty rects.
class ProbeView : public pf::View {
public:
    std::function<void(pf::Graphics&, pf::Rect)> paint;
    std::vector<pf::Rect> dirtyRects;
    bool flipped = false;
    void drawRect(pf::Graphics& g, pf::Rect dirty) override {
        dirtyRects.push_back(dirty);
        if (paint) paint(g, dirty);
    }
    bool isFlipped() const override { return flipped; }
};
