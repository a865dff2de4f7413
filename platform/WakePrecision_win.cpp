#include "platform/WakePrecision.h"

#include <windows.h>
#include <timeapi.h>

void WakeOnTime() {
    // 1 ms ticks for the rest of the program's life (the system's finest).
    timeBeginPeriod(1);
}
