/*
 * Adds the user and system seconds and microseconds that getrusage counts for the process, all its
 * threads included.
 */
#include "desktop/ProcessorTime.hpp"

#include <sys/resource.h>

namespace host {

double ProcessorTime::nowSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace host
