// Keyboard input sources through an input-method framework on the session bus: Fcitx5
// ("org.fcitx.Fcitx5", its controller) or IBus ("org.freedesktop.IBus", the global engine). An
// identifier is "fcitx5:" or "ibus:" with the engine's name, and ".Japanese" after the name of an
// engine for Japanese, so that the host's test for a Japanese source holds for it. Without a bus
// or a framework on it nothing is known and nothing is selected.
#include "platform/inputsource.h"

#include <gio/gio.h>

#include <mutex>
#include <string>
#include <vector>

namespace pf {
namespace inputsource {
namespace {

constexpr int kTimeoutMs = 500;
constexpr char kJapanese[] = ".Japanese";

enum class Framework { None, Fcitx5, IBus };

struct Engine {
    Utf8 name;
    bool japanese = false;
};

std::mutex g_lock;
Utf8 g_address;                      // the bus the connection below is on
GDBusConnection* g_bus = nullptr;
Utf8 g_before;                       // the engine in use before the Japanese one was selected

// The session bus of the environment as it is now (tests change it); no bus is started.
GDBusConnection* bus() {
    const char* env = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    const Utf8 address = env ? env : "";
    if (address != g_address || !g_bus) {
        if (g_bus) g_object_unref(g_bus);
        g_bus = nullptr;
        g_address = address;
        g_before.clear();
        if (address.empty()) return nullptr;
        g_bus = g_dbus_connection_new_for_address_sync(
            address.c_str(), GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    return g_bus;
}

GVariant* call(GDBusConnection* c, const char* name, const char* path, const char* iface, const char* method,
               GVariant* args, const char* reply) {
    return g_dbus_connection_call_sync(c, name, path, iface, method, args, reply ? G_VARIANT_TYPE(reply) : nullptr,
                                       G_DBUS_CALL_FLAGS_NO_AUTO_START, kTimeoutMs, nullptr, nullptr);
}

bool has_owner(GDBusConnection* c, const char* name) {
    GVariant* r = call(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                       g_variant_new("(s)", name), "(b)");
    if (!r) return false;
    gboolean owned = FALSE;
    g_variant_get(r, "(b)", &owned);
    g_variant_unref(r);
    return owned;
}

Framework framework(GDBusConnection* c) {
    if (!c) return Framework::None;
    if (has_owner(c, "org.fcitx.Fcitx5")) return Framework::Fcitx5;
    if (has_owner(c, "org.freedesktop.IBus")) return Framework::IBus;
    return Framework::None;
}

const char* prefix(Framework f) { return f == Framework::Fcitx5 ? "fcitx5:" : "ibus:"; }

bool japanese_language(const char* lang) { return lang && (lang[0] == 'j' && lang[1] == 'a') && (!lang[2] || lang[2] == '_'); }

// An IBus engine description: ("IBusEngineDesc", attachments, name, long name, description,
// language, ...).
Engine ibus_engine(GVariant* desc) {
    Engine e;
    if (!desc || !g_variant_is_of_type(desc, G_VARIANT_TYPE_TUPLE) || g_variant_n_children(desc) < 6) return e;
    GVariant* name = g_variant_get_child_value(desc, 2);
    GVariant* lang = g_variant_get_child_value(desc, 5);
    if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING)) e.name = g_variant_get_string(name, nullptr);
    if (g_variant_is_of_type(lang, G_VARIANT_TYPE_STRING)) e.japanese = japanese_language(g_variant_get_string(lang, nullptr));
    g_variant_unref(name);
    g_variant_unref(lang);
    return e;
}

GVariant* ibus_property(GDBusConnection* c, const char* prop) {
    GVariant* r = call(c, "org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.DBus.Properties", "Get",
                       g_variant_new("(ss)", "org.freedesktop.IBus", prop), "(v)");
    if (!r) return nullptr;
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    g_variant_unref(r);
    // A property of type v holds its value in a variant of its own.
    while (v && g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(v);
        g_variant_unref(v);
        v = inner;
    }
    return v;
}

// The engines the framework offers, in its order.
std::vector<Engine> engines(GDBusConnection* c, Framework f) {
    std::vector<Engine> out;
    if (f == Framework::Fcitx5) {
        GVariant* r = call(c, "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "AvailableInputMethods",
                           nullptr, "(a(ssssssb))");
        if (!r) return out;
        GVariantIter* it = nullptr;
        g_variant_get(r, "(a(ssssssb))", &it);
        const char *name, *lang;
        gboolean conf;
        while (g_variant_iter_next(it, "(&s&s&s&s&s&sb)", &name, nullptr, nullptr, nullptr, nullptr, &lang, &conf))
            out.push_back({name, japanese_language(lang)});
        g_variant_iter_free(it);
        g_variant_unref(r);
    } else if (f == Framework::IBus) {
        GVariant* list = ibus_property(c, "Engines");
        if (!list || !g_variant_is_of_type(list, G_VARIANT_TYPE("av"))) {
            if (list) g_variant_unref(list);
            return out;
        }
        for (gsize i = 0, n = g_variant_n_children(list); i < n; i++) {
            GVariant* boxed = g_variant_get_child_value(list, i);
            GVariant* desc = g_variant_get_variant(boxed);
            Engine e = ibus_engine(desc);
            if (!e.name.empty()) out.push_back(e);
            g_variant_unref(desc);
            g_variant_unref(boxed);
        }
        g_variant_unref(list);
    }
    return out;
}

Engine current(GDBusConnection* c, Framework f) {
    Engine e;
    if (f == Framework::Fcitx5) {
        GVariant* r = call(c, "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "CurrentInputMethod",
                           nullptr, "(s)");
        if (!r) return e;
        const char* name = nullptr;
        g_variant_get(r, "(&s)", &name);
        e.name = name ? name : "";
        g_variant_unref(r);
        for (const Engine& x : engines(c, f))
            if (x.name == e.name) e.japanese = x.japanese;
    } else if (f == Framework::IBus) {
        if (GVariant* desc = ibus_property(c, "GlobalEngine")) {
            e = ibus_engine(desc);
            g_variant_unref(desc);
        }
    }
    return e;
}

bool select(GDBusConnection* c, Framework f, const Utf8& name) {
    GVariant* r = f == Framework::Fcitx5
                      ? call(c, "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1", "SetCurrentIM",
                             g_variant_new("(s)", name.c_str()), nullptr)
                      : call(c, "org.freedesktop.IBus", "/org/freedesktop/IBus", "org.freedesktop.IBus",
                             "SetGlobalEngine", g_variant_new("(s)", name.c_str()), nullptr);
    if (!r) return false;
    g_variant_unref(r);
    return true;
}

bool ends_with(const Utf8& s, const char* tail) {
    const size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

Utf8 lower(Utf8 s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    return s;
}

}  // namespace

std::optional<Utf8> selected() {
    std::lock_guard<std::mutex> lk(g_lock);
    GDBusConnection* c = bus();
    const Framework f = framework(c);
    if (f == Framework::None) return std::nullopt;
    const Engine e = current(c, f);
    if (e.name.empty()) return std::nullopt;
    return prefix(f) + e.name + (e.japanese ? kJapanese : "");
}

bool select(const Utf8& id) {
    std::lock_guard<std::mutex> lk(g_lock);
    GDBusConnection* c = bus();
    const Framework f = framework(c);
    if (f == Framework::None || id.empty()) return false;
    const Utf8 own = prefix(f);
    const Engine now = current(c, f);
    Utf8 name;
    if (id.compare(0, own.size(), own) == 0) {
        // One of ours: the engine it names.
        name = id.substr(own.size());
        if (ends_with(name, kJapanese)) name.resize(name.size() - (sizeof kJapanese - 1));
    } else if (const Utf8 l = lower(id); l.find("japan") != Utf8::npos && l.find("roman") == Utf8::npos) {
        // Another system's name of the Japanese source: the framework's first Japanese engine,
        // remembering the one in use to go back to.
        if (now.japanese) return true;
        for (const Engine& e : engines(c, f))
            if (e.japanese) {
                name = e.name;
                break;
            }
        if (name.empty()) return false;
        g_before = now.name;
    } else {
        // Any other source: back to the engine before the Japanese one, else the first other.
        if (!now.japanese) return true;
        name = g_before;
        if (name.empty())
            for (const Engine& e : engines(c, f))
                if (!e.japanese) {
                    name = e.name;
                    break;
                }
        if (name.empty()) return false;
    }
    if (name == now.name) return true;
    return select(c, f, name);
}

}  // namespace inputsource
}  // namespace pf
