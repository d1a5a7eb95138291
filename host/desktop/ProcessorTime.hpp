#pragma once

namespace host {

// Processor time (user and system) of the whole process since the counter was made: what a
// window's frames cost, apart from the time it sleeps between them.
class ProcessorTime {
public:
    ProcessorTime() : start_(nowSeconds()) {}

    double elapsedSeconds() const { return nowSeconds() - start_; }

    static double nowSeconds();

private:
    double start_;
};

}  // namespace host
