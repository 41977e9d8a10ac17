// The general pasteboard on the X11 CLIPBOARD selection. While we own the selection GTK serves our
// strings to other clients from the main loop, and our own reads are answered from memory, without
// the nested loop a round trip would spin. Another client's copy is read with GTK's synchronous waits.
#include "platform/gtk/clip.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace pf::detail::gtkclip {
namespace {

constexpr guint kPlainInfo = 0xFFFF;  // target info of the plain string's targets

// What we offer while we own the selection. GTK frees it through clearOffer when the ownership ends,
// also when we take the selection over again.
struct Offer {
    std::vector<Utf8> types;
    std::map<Utf8, Utf8> values;
};
Offer* current = nullptr;

GtkClipboard* board() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// Our offer while we still own the selection. GTK learns that another client took it only when the
// loop gets to the event, so the owner is asked (the X server answers null for a foreign window).
Offer* ours() {
    if (current && !gdk_selection_owner_get(GDK_SELECTION_CLIPBOARD)) return nullptr;
    return current;
}

bool isPlain(const Utf8& type) { return type == Pasteboard::kString; }

// The X target of a private type.
Utf8 targetOf(const Utf8& type) {
    Utf8 t = "application/x-vorevovo-";
    for (char c : type) t += char(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

void serve(GtkClipboard*, GtkSelectionData* sd, guint info, gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    if (info == kPlainInfo) {
        auto it = offer->values.find(Pasteboard::kString);
        if (it == offer->values.end()) return;
        // GTK would turn the line ends of text/plain targets into CR LF; this one goes out as it is.
        GdkAtom target = gtk_selection_data_get_target(sd);
        if (target == gdk_atom_intern_static_string(Pasteboard::kString))
            gtk_selection_data_set(sd, target, 8, reinterpret_cast<const guchar*>(it->second.data()),
                                   gint(it->second.size()));
        else
            gtk_selection_data_set_text(sd, it->second.data(), gint(it->second.size()));
        return;
    }
    if (info >= offer->types.size()) return;
    auto it = offer->values.find(offer->types[info]);
    if (it == offer->values.end()) return;  // declared but never set: the request fails
    gtk_selection_data_set(sd, gtk_selection_data_get_target(sd), 8,
                           reinterpret_cast<const guchar*>(it->second.data()), gint(it->second.size()));
}

void clearOffer(GtkClipboard*, gpointer data) {
    auto* offer = static_cast<Offer*>(data);
    if (current == offer) current = nullptr;
    delete offer;
}

}  // namespace

void declare(const std::vector<Utf8>& types) {
    auto* offer = new Offer;
    offer->types = types;
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    for (std::size_t i = 0; i < types.size(); i++) {
        if (isPlain(types[i])) {
            gtk_target_list_add_text_targets(list, kPlainInfo);
        } else {
            gtk_target_list_add(list, gdk_atom_intern(targetOf(types[i]).c_str(), FALSE), 0, guint(i));
        }
    }
    int n = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &n);
    gtk_target_list_unref(list);
    // Taking the selection over frees the previous offer through clearOffer.
    if (gtk_clipboard_set_with_data(board(), targets, guint(n), serve, clearOffer, offer)) {
        current = offer;
        gtk_clipboard_set_can_store(board(), nullptr, 0);
    } else {
        delete offer;
    }
    gtk_target_table_free(targets, n);
}

bool set(const Utf8& type, const Utf8& value) {
    Offer* o = ours();
    if (!o) return false;
    auto& t = o->types;
    if (std::find(t.begin(), t.end(), type) == t.end()) return false;
    o->values[type] = value;
    return true;
}

std::optional<Utf8> get(const Utf8& type) {
    if (Offer* o = ours()) {
        auto it = o->values.find(type);
        if (it == o->values.end()) return std::nullopt;
        return it->second;
    }
    if (isPlain(type)) {
        gchar* text = gtk_clipboard_wait_for_text(board());
        if (!text) return std::nullopt;
        Utf8 s = text;
        g_free(text);
        return s;
    }
    // Some owners answer any target with their text: only an advertised private type is read.
    GdkAtom target = gdk_atom_intern(targetOf(type).c_str(), FALSE);
    if (!gtk_clipboard_wait_is_target_available(board(), target)) return std::nullopt;
    GtkSelectionData* sd = gtk_clipboard_wait_for_contents(board(), target);
    if (!sd) return std::nullopt;
    std::optional<Utf8> r;
    gint n = gtk_selection_data_get_length(sd);
    if (n >= 0) r = Utf8(reinterpret_cast<const char*>(gtk_selection_data_get_data(sd)), std::size_t(n));
    gtk_selection_data_free(sd);
    return r;
}

bool has(const Utf8& type) {
    if (Offer* o = ours()) return o->values.count(type) != 0;
    if (isPlain(type)) return gtk_clipboard_wait_is_text_available(board());
    return gtk_clipboard_wait_is_target_available(board(), gdk_atom_intern(targetOf(type).c_str(), FALSE));
}

void store() {
    if (ours()) gtk_clipboard_store(board());
}

bool openURI(const Utf8& uri) {
    GError* err = nullptr;
    gboolean ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &err);
    if (err) g_error_free(err);
    return ok;
}

}  // namespace pf::detail::gtkclip
