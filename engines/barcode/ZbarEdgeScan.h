#pragma once

#include <zbar.h>

// zbar's image scanner hands every pixel of every scan line to zbar_scan_y, which finds
// the edges between bars and spaces and passes their distances to zbar's decoders. The
// library links zbar with that call led here instead (see CMakeLists.txt): this is the
// same edge finder, step for step and with the same state, written so that a pixel
// that cannot start an edge (most of them) costs a handful of instructions instead of a
// full call of zbar's.
//
// Where zbar would lower a decayed edge threshold to its minimum at a pixel whose slope
// is below that minimum anyway, this leaves it to the next pixel that can be an edge,
// which lowers it in the same way: the edges, widths and decoders' results are the same.
// Called on the thread that runs the scan; it keeps no state of its own.
extern "C" zbar::zbar_symbol_type_t xbarcodekit_zbar_scan_y(zbar::zbar_scanner_t *scanner, int y);
