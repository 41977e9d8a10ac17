// The icon resources behind LoadBitmap (30010 to 30016): a file of the resource's name in the
// bundle resources is taken as it stands; otherwise the picture is made at start of use from the
// desktop's icon theme by freedesktop names, with a drawn page (a sheet with a turned corner) for
// a name the theme lacks, and fixed drawn pictures where no theme has any (the 8-pixel tag marks,
// the button face). Strips are squares side by side, icon n (from 1) at x = (n - 1) x side.
#pragma once
#include <cstdint>
#include <string>

struct tagBITMAP;
typedef tagBITMAP* HBITMAP;

enum : int {
    ICONRES_ICONS = 30010,    // the first icon strip (menus, tool bar, "g" tags, folders)
    ICONRES_MARKS = 30011,    // the second icon strip ("gp" tags)
    ICONRES_HTMLTAG = 30012,  // the tag marks of HTML texts, 8 x 8
    ICONRES_BUTTON = 30014,   // the face of a bitmap button
    ICONRES_TABLES = 30015,   // the pictures of the table dialog
    ICONRES_BUTTONS16 = 30016,
};

// The resource's bitmap, dark for a dark appearance; null for an unknown id.
HBITMAP mac_load_icon_resource(int id, int dark);
// The freedesktop name of icon n of the first strip; empty outside it.
std::string mac_icon_name(int n);
// The side of the strips' icons, pixels.
int mac_icon_side();
// A copy of the bitmap scaled to w x h pixels; null for an empty bitmap or size.
HBITMAP mac_bitmap_scaled(HBITMAP b, int w, int h);
