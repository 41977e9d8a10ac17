// The sound player on GStreamer, playing into a sink that keeps real-time pace: WAV fixtures made by
// Python's wave module, durations and positions rounded to whole seconds, the state codes, one
// player at a time and a file that is no audio.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/chr.h"
#include "host/sound.h"
#include "platform/headless.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;

// A silent 8 kHz mono WAV file of the length, written by Python's wave module.
fs::path wav(const std::string& name, double seconds) {
    fs::path p = g_dir / name;
    std::string cmd = "/usr/bin/python3 -c \"import wave; w = wave.open('" + p.string() +
                      "', 'wb'); w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000); "
                      "w.writeframes(b'\\x80' * int(8000 * " + std::to_string(seconds) + ")); w.close()\"";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return p;
}

class Sound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string tmpl = (fs::path(::testing::TempDir()) / "vv-sound-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(tmpl.data()));
        g_dir = tmpl;
        // GStreamer keeps its plugin registry under the home folder's cache.
        setenv("HOME", g_dir.c_str(), 1);
        setenv("XDG_CACHE_HOME", (g_dir / ".cache").c_str(), 1);
    }
    static void TearDownTestSuite() {
        mac_sound_open(nullptr);  // releases the player
        fs::remove_all(g_dir);
    }
    void SetUp() override {
        ASSERT_TRUE(pf::init(pf::Backend::Headless));
        pf::headless()->reset();
        chr_init();
        text_poolinit();
    }
};

TEST_F(Sound, DurationPositionAndStates) {
    EXPECT_EQ(mac_sound_status(SOUND_STATE), 0);  // no player yet
    EXPECT_EQ(mac_sound_control(SOUND_PLAY, 0), 0);
    ASSERT_EQ(mac_sound_open(wav("short.wav", 1.5).c_str()), 1);
    EXPECT_EQ(mac_sound_status(SOUND_DURATION), 2000);  // 1.5 s: halves away from zero
    EXPECT_EQ(mac_sound_status(SOUND_STATE), SOUND_STOP);
    EXPECT_EQ(mac_sound_status(12345), 0);
    EXPECT_EQ(mac_sound_control(12345, 0), 0);

    EXPECT_EQ(mac_sound_control(SOUND_VOLUME, 50), 1);
    EXPECT_EQ(mac_sound_control(SOUND_PLAY, 0), 1);
    EXPECT_EQ(mac_sound_status(SOUND_STATE), SOUND_PLAY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(mac_sound_control(SOUND_PAUSE, 0), 1);
    EXPECT_EQ(mac_sound_status(SOUND_STATE), SOUND_PAUSE);
    // Stop keeps the position, so the player reads as paused until it stands at 0 again.
    EXPECT_EQ(mac_sound_control(SOUND_STOP, 0), 1);
    EXPECT_EQ(mac_sound_status(SOUND_STATE), SOUND_PAUSE);
    EXPECT_EQ(mac_sound_control(SOUND_SEEK, 0), 1);
    EXPECT_EQ(mac_sound_status(SOUND_STATE), SOUND_STOP);

    // Playing to the end rewinds and is reported on the UI thread.
    mac_sound_control(SOUND_SEEK, 1200);
    mac_sound_control(SOUND_PLAY, 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (mac_sound_status(SOUND_STATE) == SOUND_PLAY && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pf::headless()->pump();
    }
    pf::headless()->pump();
    EXPECT_EQ(mac_sound_status(SOUND_STATE), SOUND_STOP);
    EXPECT_EQ(mac_sound_status(SOUND_SEEK), 0);
}

TEST_F(Sound, PositionsRoundToWholeSeconds) {
    ASSERT_EQ(mac_sound_open(wav("long.wav", 63).c_str()), 1);
    EXPECT_EQ(mac_sound_status(SOUND_DURATION), 63000);
    struct {
        int64_t seek, shown;
    } cases[] = {{61500, 62000}, {61400, 61000}, {499, 0}, {500, 1000}, {99999, 63000}};
    for (const auto& c : cases) {
        EXPECT_EQ(mac_sound_control(SOUND_SEEK, c.seek), 1);
        EXPECT_EQ(mac_sound_status(SOUND_SEEK), c.shown) << c.seek;
    }
}

TEST_F(Sound, ASecondOpenReleasesTheFirstAndNonAudioFails) {
    ASSERT_EQ(mac_sound_open(wav("one.wav", 1.5).c_str()), 1);
    ASSERT_EQ(mac_sound_open(wav("two.wav", 3.2).c_str()), 1);
    EXPECT_EQ(mac_sound_status(SOUND_DURATION), 3000);
    std::ofstream(g_dir / "not.wav") << "this is not a sound file, only text\n";
    EXPECT_EQ(mac_sound_open((g_dir / "not.wav").c_str()), 0);
    EXPECT_EQ(mac_sound_status(SOUND_DURATION), 0);  // no player is left
    EXPECT_EQ(mac_sound_open((g_dir / "missing.wav").c_str()), 0);
}

}  // namespace
