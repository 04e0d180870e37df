// keyseq: the key sequences terminals send that their terminfo entry may not
// name (ESC [ 1 ~ for Home under TERM=xterm in tmux, ESC O F for End, ESC [ 21 ~
// for F10, ...), turned into toolkit keys.
#pragma once

struct KeySeq {
    int key; // toolkit key code; 0 when the sequence is not a key we know
    int shift, control, alt;
};

// Decodes one sequence: intro is '[' (CSI) or 'O' (SS3), params the bytes
// between it and the final byte (digits and ';', at most len bytes, not
// terminated), final the final byte (0x40..0x7E).
KeySeq keyseq_decode(char intro, const char *params, int len, char final);
