// Mouse of the GTK backend: button presses and releases with a click count of our own, drags
// while a button is held, the wheel and touchpad pinches, delivered to the view whose widget
// took them.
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

// The magnification of one touchpad pinch event for the view (0: none yet) from the gesture's
// scale since its start; last keeps the scale of the step delivered before.
double pinchStep(GdkTouchpadGesturePhase phase, double scale, double* last);

}  // namespace pf::gtkmouse
