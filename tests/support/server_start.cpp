/*
 * Reads port, process group and folder as words split at white space; a missing group or a port
 * below 1 sets the port to 0, which decides the result.
 */
#include "server_start.h"

#include <sstream>

namespace testsupport {

bool ReadServerStart(const NativeResult& started, int* port, std::string* pgid, std::string* dir, std::string* why) {
    if (!started.ran || started.exitCode != 0) {
        *why = started.ran ? started.err : started.why;
        return false;
    }
    std::istringstream in(started.out);
    in >> *port >> *pgid >> *dir;
    if (*port <= 0 || pgid->empty()) {
        *why = "unreadable answer: " + started.out;
        *port = 0;
    }
    return *port != 0;
}

}  // namespace testsupport
