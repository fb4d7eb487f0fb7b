#pragma once
// A content error: a malformed template, scene, table or archive. Thrown inside loaders only;
// every loader catches it at its boundary, logs it and reports failure to its caller.
#include <stdexcept>
#include <string>

namespace engine {

class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
