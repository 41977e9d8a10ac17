// Cursor rectangles on GTK, which has none of its own: as the pointer moves over a view, the
// cursor of the last of the view's rectangles under it is shown.
#pragma once
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace pf::gtkcursor {

// Follows the pointer over the widget that shows the view; the widget lives no longer than the view.
void attach(View&, GtkWidget* layout);

}  // namespace pf::gtkcursor
