// Mouse of the GTK backend: button presses and releases with a click count of our own, drags
// while a button is held, and the wheel, delivered to the view whose widget took them.
#pragma once
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace pf::gtkmouse {

// Follows the buttons, drags and wheel over the widget that shows the view; the widget lives no
// longer than the view.
void attach(View&, GtkWidget* layout);

// The click count of a press of the button at a root position and time (ms), from the double-click
// time and distance: the count goes up while presses of the same button come close enough.
int clickCount(int button, double rootX, double rootY, guint32 time, int doubleTime, int doubleDistance);

}  // namespace pf::gtkmouse
