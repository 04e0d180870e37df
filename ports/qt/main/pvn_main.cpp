// pvn: the windowed program's process entry.
#include "ports/qt/qt_port.h"

int main(int argc, char **argv) {
    return qt_run(argc, argv);
}
