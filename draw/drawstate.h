// The line renderer's draw state: what it knows of the line it is drawing. Only the fields the
// frame routines of ruled tables read are here; the renderer adds its own as it grows.
#pragma once
#include <cstdint>

// Weights of a frame arm.
enum : uint8_t { ARM_NONE = 0, ARM_LIGHT = 1, ARM_HEAVY = 2 };

struct DRAWSTATE {
    // The arms of the last frame character, pending until the cell routine draws them.
    uint16_t down : 2;
    uint16_t right : 2;
    uint16_t savedright : 2;  // the right arm as it was just before the cell routine drew it
    uint16_t left : 2;        // recorded, drawn by nobody
    uint16_t spare : 2;       // cleared by every classification
    uint32_t framecode;       // code of the last frame character recognised

    // Cell geometry (x in view units, insets in pixels).
    int32_t textx;        // where the line's text begins
    int32_t firstcellx;   // the row's first cell
    int32_t cellx, cellw;  // the current cell
    int32_t topinset, bottominset;
    int32_t colwidth;     // column-width override, 0 = none
    int32_t tabofs[2];    // two tab-stop offsets
    int32_t items;        // item count
    int64_t nextline;     // logical position of the next text line

    uint32_t tablerow : 1;   // the line is a table row
    uint32_t lastrow : 1;    // the text line after it is not a table row
    uint32_t lineend : 1;    // the line's end is reached
    uint32_t firstpart : 1;  // the display line begins its text line
    uint32_t wrapother : 1;  // continuation without TAB that begins with another character
    uint32_t wraptab : 1;    // continuation without TAB that begins with a TAB
    uint32_t blockmode : 2;
};
