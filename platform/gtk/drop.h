// Inside the GTK backend: file drops onto views (text/uri-list) and the standard menu actions.
#pragma once
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace pf::detail::gtkdrop {

// Makes the view's widget a drop target for files.
void attach(View& v, GtkWidget* widget);
// The drop of a text/uri-list selection: file URIs become paths; performDrop, then concludeDrop.
// The answer of performDrop.
bool deliver(View& v, const Utf8& uriList);

}  // namespace pf::detail::gtkdrop
