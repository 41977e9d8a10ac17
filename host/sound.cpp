#include "host/sound.h"

#include <cmath>
#include <memory>
#include <string>

#include "host/app.h"
#include "host/roads.h"
#include "host/shell.h"
#include "platform/platform.h"

namespace {

// Hands the end of a sound to the application.
class Finisher : public pf::SoundDelegate {
public:
    void soundDidFinish(bool ok) override {
        text_road(host_roads.sound_finished, ok);
    }
};

Finisher g_finisher;
void (*g_listener)(bool ok) = nullptr;
std::unique_ptr<pf::SoundPlayer> g_player;

int64_t whole_ms(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    return int64_t(std::round(seconds)) * 1000;
}

}  // namespace

int mac_sound_open(const void* path) {
    g_player.reset();
    std::string p = mac_nsstring(path);
    if (p.empty()) return 0;
    g_player = pf::SoundPlayer::open(p, &g_finisher);
    if (!g_player) return 0;
    g_player->prepareToPlay();
    return 1;
}

int mac_sound_control(uint32_t code, int64_t value) {
    if (!g_player) return 0;
    switch (code) {
    case SOUND_PLAY: g_player->play(); return 1;
    case SOUND_PAUSE: g_player->pause(); return 1;
    case SOUND_STOP: g_player->stop(); return 1;
    case SOUND_SEEK: g_player->setCurrentTime(double(value) / 1000); return 1;
    case SOUND_VOLUME: g_player->setVolume(double(value) / 100); return 1;
    default: return 0;
    }
}

int64_t mac_sound_status(uint32_t code) {
    if (!g_player) return 0;
    switch (code) {
    case SOUND_STATE:
        if (g_player->isPlaying()) return SOUND_PLAY;
        return g_player->currentTime() != 0 ? SOUND_PAUSE : SOUND_STOP;
    case SOUND_SEEK: return whole_ms(g_player->currentTime());
    case SOUND_DURATION: return whole_ms(g_player->duration());
    default: return 0;
    }
}

void mac_sound_set_listener(void (*fn)(bool ok)) { g_listener = fn; }

void mac_sound_tell_finished(bool ok) {
    if (g_listener) g_listener(ok);
}
