// Base object, string and exception types shared by every unit of the layer.
#pragma once

#include <stdexcept>
#include <string>

namespace vcl {

// Texts are UTF-8 throughout the layer; a backend converts at its edge.
using String = std::string;

class TObject {
public:
    virtual ~TObject() = default;
};

// The platform's exception root: carries the message shown by the default report.
class Exception : public std::runtime_error {
public:
    explicit Exception(const String& message) : std::runtime_error(message) {}
    String Message() const { return what(); }
};

// Raised when the system cannot supply a resource such as a timer.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Raised for a stored definition that cannot be read; the message names file and line.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

} // namespace vcl
