#pragma once

#include <string>

namespace job {

// The outcome of BuildJob: either the job text, byte for byte what goes to the
// machine, or the reason why nothing may be sent.
struct BuildResult {
    bool Ok = false;
    std::string Text;  // the job text when Ok; it has no terminating zero of its own
    std::string Error; // a sentence for the operator when not Ok
};

} // namespace job
