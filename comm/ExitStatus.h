#pragma once

// How an operation on a unit ended, as the command line's exit status tells it, so a script can
// tell what went wrong; the rows of a network run carry the same numbers.
enum ExitStatus {
    kExitClean = 0,        // done
    kExitWarning = 1,      // done, with differences or warnings (verify, diff, show, validate, convert)
    kExitRefused = 2,      // refused before anything was sent: bad arguments, an unreadable file, a
                           // refused page check, a question not confirmed, a route that cannot be built
    kExitCommFailed = 3,   // communication failed: time-out, unreachable, malformed reply
    kExitUnitFailed = 4,   // the unit answered with a failure end code (protected, no such unit, ...)
    kExitCancelled = 5,    // a signal cancelled the run: the commands under way finished, the rest
                           // were not sent
};
