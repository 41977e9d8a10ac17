// The sound player: GStreamer's playbin, audio only, into the backend's sink. Opening prerolls the
// file (a file that is no audio fails there); stop pauses and keeps the position, as the original
// player does; playing to the end rewinds to 0 and tells the delegate on the UI thread.
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/backend.h"

namespace pf {
namespace {

constexpr GstClockTime kWait = 10 * GST_SECOND;  // a state change that takes longer has failed
constexpr guint kAudioOnly = 0x2;                // playbin's flag: audio, no video, no subtitles

bool gstReady() {
    static bool ok = [] {
        GError* err = nullptr;
        bool r = gst_init_check(nullptr, nullptr, &err);
        if (!r) {
            pf::log(Utf8("sound: GStreamer does not start: ") + (err ? err->message : "?"));
            g_clear_error(&err);
        }
        return r;
    }();
    return ok;
}

// What the streaming threads' bus handler and the UI thread share; outlives the player while a
// notice is on its way.
struct Link {
    std::mutex lock;
    class GstPlayer* player = nullptr;
};

class GstPlayer final : public SoundPlayer {
public:
    GstPlayer(GstElement* pipe, SoundDelegate* d) : pipe_(pipe), delegate_(d), link_(std::make_shared<Link>()) {
        link_->player = this;
        GstBus* bus = gst_element_get_bus(pipe_);
        gst_bus_set_sync_handler(bus, onBus, new std::shared_ptr<Link>(link_), [](gpointer p) {
            delete static_cast<std::shared_ptr<Link>*>(p);
        });
        gst_object_unref(bus);
    }

    ~GstPlayer() override {
        {
            std::lock_guard g(link_->lock);
            link_->player = nullptr;
        }
        gst_element_set_state(pipe_, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(pipe_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipe_);
    }

    // Prerolls; false when the file cannot be played.
    bool preroll() {
        if (gst_element_set_state(pipe_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) return false;
        GstState st = GST_STATE_NULL;
        return gst_element_get_state(pipe_, &st, nullptr, kWait) != GST_STATE_CHANGE_FAILURE &&
               st == GST_STATE_PAUSED && !failed_;
    }

    void prepareToPlay() override {}  // opening has prerolled

    void play() override {
        ended_ = false;
        playing_ = true;
        gst_element_set_state(pipe_, GST_STATE_PLAYING);
    }

    void pause() override {
        playing_ = false;
        gst_element_set_state(pipe_, GST_STATE_PAUSED);
        settle();
    }

    void stop() override { pause(); }

    bool isPlaying() const override { return playing_ && !ended_; }

    double currentTime() const override {
        gint64 ns = 0;
        if (!gst_element_query_position(pipe_, GST_FORMAT_TIME, &ns) || ns < 0) return 0;
        return double(ns) / GST_SECOND;
    }

    void setCurrentTime(double seconds) override {
        if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
        double d = duration();
        if (d > 0) seconds = std::min(seconds, d);
        gst_element_seek_simple(pipe_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                gint64(std::llround(seconds * GST_SECOND)));
        settle();
    }

    double duration() const override {
        gint64 ns = 0;
        if (!gst_element_query_duration(pipe_, GST_FORMAT_TIME, &ns) || ns < 0) return 0;
        return double(ns) / GST_SECOND;
    }

    void setVolume(double v) override {
        if (!std::isfinite(v)) return;
        g_object_set(pipe_, "volume", std::clamp(v, 0.0, 1.0), nullptr);
    }

private:
    void settle() { gst_element_get_state(pipe_, nullptr, nullptr, kWait); }

    // On the UI thread: the end of the stream or an error while playing.
    void finished(bool ok) {
        playing_ = false;
        gst_element_set_state(pipe_, GST_STATE_PAUSED);
        settle();
        gst_element_seek_simple(pipe_, GST_FORMAT_TIME, GST_SEEK_FLAG_FLUSH, 0);
        settle();
        ended_ = false;
        if (delegate_) delegate_->soundDidFinish(ok);
    }

    static GstBusSyncReply onBus(GstBus*, GstMessage* m, gpointer data) {
        std::shared_ptr<Link> link = *static_cast<std::shared_ptr<Link>*>(data);
        GstMessageType t = GST_MESSAGE_TYPE(m);
        if (t != GST_MESSAGE_EOS && t != GST_MESSAGE_ERROR) return GST_BUS_DROP;
        bool ok = t == GST_MESSAGE_EOS;
        {
            std::lock_guard g(link->lock);
            if (!link->player) return GST_BUS_DROP;
            link->player->ended_ = true;
            if (!ok) link->player->failed_ = true;
            if (!link->player->playing_) return GST_BUS_DROP;  // an error while opening fails the open
        }
        if (detail::BackendImpl* b = detail::current())
            b->invokeOnUiThread([link, ok] {
                GstPlayer* p;
                {
                    std::lock_guard g(link->lock);
                    p = link->player;
                }
                if (p) p->finished(ok);
            });
        return GST_BUS_DROP;
    }

    GstElement* pipe_;
    SoundDelegate* delegate_;
    std::shared_ptr<Link> link_;
    std::atomic<bool> playing_{false}, ended_{false}, failed_{false};
};

}  // namespace

std::unique_ptr<SoundPlayer> SoundPlayer::open(const Utf8& path, SoundDelegate* delegate) {
    if (path.empty() || !g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) || !gstReady()) return nullptr;
    gchar* abs = g_canonicalize_filename(path.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(abs, nullptr, nullptr);
    g_free(abs);
    if (!uri) return nullptr;
    GstElement* pipe = gst_element_factory_make("playbin", nullptr);
    if (!pipe) {
        g_free(uri);
        pf::log("sound: GStreamer has no playbin (gstreamer1.0-plugins-base)");
        return nullptr;
    }
    gst_object_ref_sink(pipe);
    g_object_set(pipe, "uri", uri, "flags", kAudioOnly, nullptr);
    g_free(uri);
    Utf8 sinkName = detail::current() ? detail::current()->audioSink() : Utf8("autoaudiosink");
    GError* err = nullptr;
    GstElement* sink = gst_parse_bin_from_description(sinkName.c_str(), TRUE, &err);
    if (!sink) {
        g_clear_error(&err);
        gst_object_unref(pipe);
        return nullptr;
    }
    g_object_set(pipe, "audio-sink", sink, nullptr);
    auto player = std::make_unique<GstPlayer>(pipe, delegate);
    if (!player->preroll()) return nullptr;
    return player;
}

}  // namespace pf
