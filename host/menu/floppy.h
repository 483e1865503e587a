// The floppy disk picture of the disk light and the desktop icon: filled
// rectangles on a 16 x 16 grid, back to front.
#pragma once
#include <cstdint>

struct FloppyRect {
    float x0, y0, x1, y1;
    uint8_t r, g, b;
};

constexpr FloppyRect menu_floppy[] = {
    {0, 0, 16, 16, 0x2a, 0x3a, 0x6a},         // body
    {4, 0, 12, 6, 0xc8, 0xc8, 0xd0},          // metal shutter
    {9, 1, 11, 5, 0x2a, 0x3a, 0x6a},          // its window
    {3, 8.5f, 13, 16, 0xf0, 0xf0, 0xe8},      // label
    {4.5f, 10.5f, 11.5f, 11.2f, 0x80, 0x80, 0x90},
    {4.5f, 12.5f, 10, 13.2f, 0x80, 0x80, 0x90},
};
