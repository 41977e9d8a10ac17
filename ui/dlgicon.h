// The icon of a button label that starts "&(icon n)": icon n of the first icon strip, drawn
// before the caption. UI thread only.
#pragma once
#include <string>

#include "host/wnd.h"

// The icon number of the label; 0 for a label without one.
int dlg_label_icon(const std::string& label);
// The width the label's icon takes before its caption, a gap included; 0 without an icon.
int dlg_label_icon_width(const std::string& label);
// Draws the label's icon with its left edge at x, centred on the band [top, top + height) of
// the window's device context; the width taken, as dlg_label_icon_width.
int dlg_draw_label_icon(HDC dc, const std::string& label, int x, int top, int height);
