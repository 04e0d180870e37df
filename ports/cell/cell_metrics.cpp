/*
 * Turns pixel coordinates into cell numbers, rounding down: with size 8, -1 gives -1.
 */
#include "ports/cell/cell_metrics.h"

int cell_of_pixel(int v, int cell_size) {
    return v >= 0 ? v / cell_size : -((-v + cell_size - 1) / cell_size);
}
