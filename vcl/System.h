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

// Raised for a stored definition that cannot be read. The file and line (0 when unknown) are
// kept beside the bare reason; the message reads "file:line: reason" with what is known.
class EReadError : public Exception {
public:
    explicit EReadError(const String& reason) : EReadError(String(), 0, reason) {}
    EReadError(const String& fileName, int line, const String& reason)
        : Exception(Compose(fileName, line, reason)), fileName_(fileName), line_(line),
          reason_(reason) {}

    const String& FileName() const { return fileName_; }
    int Line() const { return line_; }
    const String& Reason() const { return reason_; }

    // The same error, given the file and line where it does not name them already.
    EReadError Located(const String& fileName, int line) const {
        return EReadError(fileName_.empty() ? fileName : fileName_, line_ ? line_ : line, reason_);
    }

private:
    static String Compose(const String& fileName, int line, const String& reason) {
        String where = fileName;
        if (line) {
            where += (where.empty() ? "line " : ":") + std::to_string(line);
        }
        return where.empty() ? reason : where + ": " + reason;
    }

    String fileName_;
    int line_;
    String reason_;
};

} // namespace vcl
