// cell: the virtual pixel metrics of a character screen.
//
// A text cell is 8 pixels wide and 16 high; the font has ascent 11, descent 3
// and no leading (line height 14), so one form row of 16 pixels is one text
// row and one column of 8 pixels is one text column.
#pragma once

enum {
    CELL_W = 8,
    CELL_H = 16,
    CELL_ASCENT = 11,
    CELL_DESCENT = 3,
};

// Text cell that holds pixel coordinate v (floor division, also for v < 0).
int cell_of_pixel(int v, int cell_size);
