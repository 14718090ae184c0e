// The two public headers together, as C++: their layout checks hold in C++.
#include "mivora20_driver.h"
#include "mivora20_host.h"
