#pragma once

// Timed waits of the calling thread (and on Windows of the whole program) end as close to their
// time as the system allows. By default Linux lets such a wait end up to 50 µs late, to wake
// several threads at once, and Windows counts in 15.6 ms ticks; a simulator that answers after a
// unit's processing time would otherwise answer that much later on every command.
void WakeOnTime();
