#pragma once

#include <cstdint>
#include <span>

// One size of the program's icon as 32-bit ARGB values (0xAARRGGBB, not premultiplied), row by
// row: the layout of QImage::Format_ARGB32 and of the X window's _NET_WM_ICON. Decoded from the
// icon's PNGs when the program is built, so that starting it decodes nothing.
struct IconPixels {
    int width;
    int height;
    std::span<const std::uint32_t> argb;
};

// Every size the executable carries, smallest first.
std::span<const IconPixels> iconPixels();
