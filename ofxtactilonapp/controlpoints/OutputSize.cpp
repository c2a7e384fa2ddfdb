#include "OutputSize.h"

#include <algorithm>

int outputSize(int value, int min, int max) {
    // A size from outside the parameter's range (a hand-edited file, a script) would ask for
    // an empty or an enormous frame buffer.
    value = std::clamp(value, min, max);
    return value - value % 4;
}
