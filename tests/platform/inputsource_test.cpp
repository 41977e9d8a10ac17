// Keyboard input sources over D-Bus: a private bus of our own (dbus-daemon --session) with a small
// fake Fcitx5 controller or IBus daemon on it, each holding two engines, one for Japanese. The
// Japanese source of the host's settings switches to the Japanese engine and any other back to
// the one before; without a bus or a framework nothing is known.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "platform/platform.h"

namespace {

constexpr char kJapaneseSource[] = "com.apple.inputmethod.Kotoeri.Japanese";
constexpr char kRomanSource[] = "com.apple.inputmethod.Kotoeri.Roman";

const char kFcitxXml[] =
    "<node><interface name='org.fcitx.Fcitx.Controller1'>"
    "<method name='CurrentInputMethod'><arg type='s' direction='out'/></method>"
    "<method name='SetCurrentIM'><arg type='s' direction='in'/></method>"
    "<method name='AvailableInputMethods'><arg type='a(ssssssb)' direction='out'/></method>"
    "</interface></node>";
const char kIBusXml[] =
    "<node><interface name='org.freedesktop.IBus'>"
    "<method name='SetGlobalEngine'><arg type='s' direction='in'/></method>"
    "<property name='GlobalEngine' type='v' access='read'/>"
    "<property name='Engines' type='av' access='read'/>"
    "</interface></node>";

// A framework with a plain engine and a Japanese one, on its own thread and main context.
struct Fake {
    bool ibus;
    std::string current, plain, japanese;
    std::string address;
    GMainContext* ctx = nullptr;
    GMainLoop* loop = nullptr;
    std::thread thread;
    int selects = 0;

    GVariant* desc(const std::string& name) const {
        return g_variant_new("(sa{sv}ssss)", "IBusEngineDesc", nullptr, name.c_str(), name.c_str(), "",
                             name == japanese ? "ja" : "en");
    }
    static void method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* m, GVariant* args,
                       GDBusMethodInvocation* inv, gpointer data) {
        auto* f = static_cast<Fake*>(data);
        const std::string name = m;
        if (name == "CurrentInputMethod") {
            g_dbus_method_invocation_return_value(inv, g_variant_new("(s)", f->current.c_str()));
        } else if (name == "AvailableInputMethods") {
            GVariantBuilder b;
            g_variant_builder_init(&b, G_VARIANT_TYPE("a(ssssssb)"));
            for (const std::string* e : {&f->plain, &f->japanese})
                g_variant_builder_add(&b, "(ssssssb)", e->c_str(), e->c_str(), "", "", "",
                                      e == &f->japanese ? "ja" : "en", FALSE);
            g_dbus_method_invocation_return_value(inv, g_variant_new("(a(ssssssb))", &b));
        } else {  // SetCurrentIM, SetGlobalEngine
            const char* to = nullptr;
            g_variant_get(args, "(&s)", &to);
            f->current = to;
            f->selects++;
            g_dbus_method_invocation_return_value(inv, nullptr);
        }
    }
    static GVariant* property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* p, GError**,
                              gpointer data) {
        auto* f = static_cast<Fake*>(data);
        if (std::string(p) == "GlobalEngine") return g_variant_new_variant(f->desc(f->current));
        GVariantBuilder b;
        g_variant_builder_init(&b, G_VARIANT_TYPE("av"));
        g_variant_builder_add(&b, "v", f->desc(f->plain));
        g_variant_builder_add(&b, "v", f->desc(f->japanese));
        return g_variant_builder_end(&b);
    }

    // Owns the framework's name on the bus; false when the bus refused.
    bool start() {
        ctx = g_main_context_new();
        loop = g_main_loop_new(ctx, FALSE);
        bool ok = false;
        GMutex m;
        GCond c;
        g_mutex_init(&m);
        g_cond_init(&c);
        bool ready = false;
        thread = std::thread([&] {
            g_main_context_push_thread_default(ctx);
            GDBusConnection* conn = g_dbus_connection_new_for_address_sync(
                address.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                      G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            guint reg = 0;
            if (conn) {
                GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(ibus ? kIBusXml : kFcitxXml, nullptr);
                static const GDBusInterfaceVTable vt = {method, property, nullptr, {}};
                reg = g_dbus_connection_register_object(conn, ibus ? "/org/freedesktop/IBus" : "/controller",
                                                        node->interfaces[0], &vt, this, nullptr, nullptr);
                g_dbus_node_info_unref(node);
                GVariant* r = g_dbus_connection_call_sync(
                    conn, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                    g_variant_new("(su)", ibus ? "org.freedesktop.IBus" : "org.fcitx.Fcitx5", 4u), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
                guint32 answer = 0;
                if (r) {
                    g_variant_get(r, "(u)", &answer);
                    g_variant_unref(r);
                }
                ok = reg && answer == 1;
            }
            const bool serve = ok;  // start()'s locals go once it has been told
            g_mutex_lock(&m);
            ready = true;
            g_cond_signal(&c);
            g_mutex_unlock(&m);
            if (serve) g_main_loop_run(loop);
            if (reg) g_dbus_connection_unregister_object(conn, reg);
            if (conn) {
                g_dbus_connection_close_sync(conn, nullptr, nullptr);
                g_object_unref(conn);
            }
            g_main_context_pop_thread_default(ctx);
        });
        g_mutex_lock(&m);
        while (!ready) g_cond_wait(&c, &m);
        g_mutex_unlock(&m);
        g_mutex_clear(&m);
        g_cond_clear(&c);
        return ok;
    }
    ~Fake() {
        if (loop) {
            g_main_context_invoke(ctx, [](gpointer l) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                return G_SOURCE_REMOVE;
            }, loop);
        }
        if (thread.joinable()) thread.join();
        if (loop) g_main_loop_unref(loop);
        if (ctx) g_main_context_unref(ctx);
    }
};

class InputSourceTest : public ::testing::Test {
protected:
    GPid daemon = 0;
    std::string address, saved;
    bool had = false;

    void SetUp() override {
        if (const char* a = g_getenv("DBUS_SESSION_BUS_ADDRESS")) had = true, saved = a;
        gchar* path = g_find_program_in_path("dbus-daemon");
        if (!path) GTEST_SKIP() << "dbus-daemon missing";
        gchar* argv[] = {path, const_cast<gchar*>("--session"), const_cast<gchar*>("--print-address=1"),
                         const_cast<gchar*>("--nofork"), nullptr};
        gint out = -1;
        const gboolean ok = g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr,
                                                     &daemon, nullptr, &out, nullptr, nullptr);
        g_free(path);
        ASSERT_TRUE(ok);
        std::string line;
        char ch;
        while (read(out, &ch, 1) == 1 && ch != '\n') line += ch;
        close(out);
        ASSERT_FALSE(line.empty());
        address = line;
    }
    void TearDown() override {
        if (had) g_setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), TRUE);
        else g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
        pf::selectedKeyboardInputSource();  // lets go of the private bus
        if (daemon) {
            kill(daemon, SIGTERM);
            g_spawn_close_pid(daemon);
        }
    }
};

TEST_F(InputSourceTest, InertWithoutABusOrAFramework) {
    g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(pf::selectedKeyboardInputSource());
    EXPECT_FALSE(pf::selectKeyboardInputSource(kJapaneseSource));
    g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
    EXPECT_FALSE(pf::selectedKeyboardInputSource());
    EXPECT_FALSE(pf::selectKeyboardInputSource(kJapaneseSource));
}

TEST_F(InputSourceTest, TheJapaneseSourceAndBackThroughEachFramework) {
    struct Case {
        bool ibus;
        const char *plain, *japanese, *prefix;
    } const cases[] = {
        {false, "keyboard-us", "mozc", "fcitx5:"},
        {true, "xkb:us::eng", "anthy", "ibus:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        Fake f;
        f.ibus = c.ibus;
        f.current = f.plain = c.plain;
        f.japanese = c.japanese;
        f.address = address;
        ASSERT_TRUE(f.start());
        g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
        const std::string plain = std::string(c.prefix) + c.plain, japanese = std::string(c.prefix) + c.japanese + ".Japanese";
        EXPECT_EQ(pf::selectedKeyboardInputSource().value_or("<none>"), plain);
        // The host's own names: its Japanese source, then any other one takes the engine back.
        EXPECT_TRUE(pf::selectKeyboardInputSource(kJapaneseSource));
        EXPECT_EQ(f.current, c.japanese);
        EXPECT_EQ(pf::selectedKeyboardInputSource().value_or("<none>"), japanese);
        EXPECT_TRUE(pf::selectKeyboardInputSource(kJapaneseSource));  // already there: nothing sent
        EXPECT_EQ(f.selects, 1);
        EXPECT_TRUE(pf::selectKeyboardInputSource(kRomanSource));
        EXPECT_EQ(f.current, c.plain);
        // An identifier read before comes back as it was.
        EXPECT_TRUE(pf::selectKeyboardInputSource(japanese));
        EXPECT_EQ(f.current, c.japanese);
        EXPECT_TRUE(pf::selectKeyboardInputSource(plain));
        EXPECT_EQ(f.current, c.plain);
        EXPECT_EQ(f.selects, 4);
    }
}

}  // namespace
