// dark_palette: the palette a dark desktop hands the program, shared by the
// screenshot driver's "dark:" step and the Qt tests that draw on it.
#pragma once

#include <QColor>
#include <QPalette>

// base with the colours of a dark desktop set over it.
inline QPalette dark_desktop_palette(QPalette base) {
    base.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    base.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    base.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    base.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
    base.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    base.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    base.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    base.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xd6));
    base.setColor(QPalette::HighlightedText, Qt::white);
    base.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    base.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    base.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    return base;
}
