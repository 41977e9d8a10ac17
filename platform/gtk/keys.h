// Keys of the GTK backend: key presses and releases of a top-level window go to its first responder
// (keyDown, flagsChanged), and one GtkIMMulticontext per top-level window is the system input method.
#pragma once
#include <gtk/gtk.h>

#include "platform/platform.h"

namespace pf::gtkkeys {

// Takes the key events of the top-level widget that shows the window; detach before the widget goes.
void attach(Window&, GtkWidget* toplevel);
void detach(GtkWidget* toplevel);
// The input method of the view's window: offer it the key (true: taken), make it forget its composition.
bool filter(View&, const KeyEvent&);
void discard(View&);
// The first responder of the window that has the keyboard focus; null when none.
View* keyView();
// The Modifier bits of an X event's state.
std::uint32_t modifiers(guint state);

}  // namespace pf::gtkkeys
