#include "platform/WakePrecision.h"

#include <sys/prctl.h>

void WakeOnTime() {
    // 1 ns: the least there is (0 would restore the default).
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}
