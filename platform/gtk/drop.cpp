// File drops: the view's GtkLayout takes text/uri-list drags. Motion asks the view (entered on the
// first, updated on every later one), the drop fetches the list, and the file URIs become local
// paths for performDrop and concludeDrop.
#include "platform/gtk/drop.h"

#include <cstring>

#include "platform/backend.h"

namespace pf::detail::gtkdrop {
namespace {

const GtkTargetEntry kTargets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};

struct DropState {
    View* view = nullptr;
    bool inside = false;  // a drag is over the view
};

DragInfo infoAt(GtkWidget* w, int x, int y) {
    DragInfo info;
    GtkAllocation a;
    gtk_widget_get_allocation(w, &a);
    info.locationInWindow = {double(x), double(a.height - y)};
    return info;
}

gboolean onMotion(GtkWidget* w, GdkDragContext* ctx, gint x, gint y, guint time, gpointer data) {
    auto* s = static_cast<DropState*>(data);
    DragInfo info = infoAt(w, x, y);
    DragOp op = s->inside ? s->view->draggingUpdated(info) : s->view->draggingEntered(info);
    s->inside = true;
    gdk_drag_status(ctx, op == DragOp::None ? GdkDragAction(0) : GDK_ACTION_COPY, time);
    return TRUE;
}

void onLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    auto* s = static_cast<DropState*>(data);
    if (!s->inside) return;
    s->inside = false;
    s->view->draggingExited();
}

gboolean onDrop(GtkWidget* w, GdkDragContext* ctx, gint, gint, guint time, gpointer) {
    gtk_drag_get_data(w, ctx, gdk_atom_intern_static_string("text/uri-list"), time);
    return TRUE;
}

void onReceived(GtkWidget*, GdkDragContext* ctx, gint, gint, GtkSelectionData* sel, guint, guint time,
                gpointer data) {
    auto* s = static_cast<DropState*>(data);
    s->inside = false;
    const guchar* bytes = gtk_selection_data_get_data(sel);
    gint n = gtk_selection_data_get_length(sel);
    bool ok = false;
    if (bytes && n >= 0) ok = deliver(*s->view, Utf8(reinterpret_cast<const char*>(bytes), std::size_t(n)));
    gtk_drag_finish(ctx, ok, FALSE, time);
}

}  // namespace

void attach(View& v, GtkWidget* widget) {
    auto* s = new DropState;
    s->view = &v;
    g_object_set_data_full(G_OBJECT(widget), "vv-drop", s, [](gpointer p) { delete static_cast<DropState*>(p); });
    gtk_drag_dest_set(widget, GtkDestDefaults(0), kTargets, 1, GDK_ACTION_COPY);
    g_signal_connect(widget, "drag-motion", G_CALLBACK(onMotion), s);
    g_signal_connect(widget, "drag-leave", G_CALLBACK(onLeave), s);
    g_signal_connect(widget, "drag-drop", G_CALLBACK(onDrop), s);
    g_signal_connect(widget, "drag-data-received", G_CALLBACK(onReceived), s);
}

bool deliver(View& v, const Utf8& uriList) {
    DragInfo info;
    gchar** uris = g_uri_list_extract_uris(uriList.c_str());
    for (gchar** u = uris; u && *u; u++) {
        gchar* path = g_filename_from_uri(*u, nullptr, nullptr);  // null for a URI that names no local file
        if (path) info.paths.push_back(path);
        g_free(path);
    }
    g_strfreev(uris);
    if (!v.performDrop(info)) return false;
    v.concludeDrop(info);
    return true;
}

}  // namespace pf::detail::gtkdrop
