// Hand-overs and the save question of closing: a line that a second launch hands over while the
// question is up waits for its answer, and a tab that goes while its question is up is left
// alone afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance.h"
#include "tests/frame/framelistfixture.h"

using namespace frametest;
using filetest::answer_no;
using filetest::note_message;

namespace {

class HandOver : public FrameListTest {
protected:
    std::vector<std::string> lines;
    int inside_loop = 0;  // lines handed on while a modal loop ran

    void SetUp() override {
        FrameListTest::SetUp();
        const std::string run = dir + "/run";
        std::filesystem::create_directories(run);
        chmod(run.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        pf::instanceEnableForTests(true);
        pf::instanceSetHandlers({[this](const pf::Utf8& l) {
                                     lines.push_back(l);
                                     if (pf::App::shared().modalDepth() > 0) inside_loop++;
                                     return true;
                                 },
                                 {}});
        ASSERT_EQ(pf::instanceStart("first"), pf::InstanceRole::Primary);
    }
    void TearDown() override {
        pf::instanceStop();
        pf::instanceSetHandlers({});
        pf::instanceEnableForTests(false);
        unsetenv("XDG_RUNTIME_DIR");
        FrameListTest::TearDown();
    }
};

TEST_F(HandOver, ALineDuringTheSaveQuestionWaitsForItsAnswer) {
    EDITFRAME* f = make_frame();
    HWND tab = add_tab(f, 0, path("a.txt"));
    change(tab);
    std::atomic<int> role{-1};
    std::thread client;
    // While the question is up, a second launch hands over its line and is told it was taken.
    h().modalStep(
        [&] {
            client = std::thread([&] { role = int(pf::instanceDeliver("/vv " + path("b.txt"))); });
            while (role < 0) {
                pf::instancePoll();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            for (int i = 0; i < 3; i++) pf::instancePoll();
        },
        20);
    std::string shown;
    note_message(&shown);
    answer_no();
    EXPECT_EQ(frame_close_tab(f, f->window, tab, 0), 1);
    client.join();
    EXPECT_EQ(role, int(pf::InstanceRole::Delivered));
    EXPECT_NE(shown.find("a.txt"), std::string::npos) << shown;
    EXPECT_TRUE(lines.empty());
    // Once the question is answered, the line runs.
    EXPECT_EQ(pf::instancePoll(), 1);
    EXPECT_EQ(lines, std::vector<std::string>{"/vv " + path("b.txt")});
    EXPECT_EQ(inside_loop, 0);
    EXPECT_EQ(h().modalStepsLeft(), 0u);
}

TEST_F(HandOver, ATabGoneDuringItsQuestionIsLeftAlone) {
    EDITFRAME* f = make_frame();
    HWND tab = add_tab(f, 0, path("a.txt"));
    change(tab);
    h().modalStep([&] { DestroyWindow(tab); }, 20);
    answer_no();
    EXPECT_EQ(frame_close_tab(f, f->window, tab, 0), 0);
    EXPECT_EQ(h().modalStepsLeft(), 0u);
}

}  // namespace
