// The toolkit's general exception: every error that the window layers raise
// is one of these, and the window's default error handler shows its message.
#pragma once

#include <stdexcept>

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of the error raised when a text does not fit one symbol.
inline constexpr char TextTooBigMessage[] = "The text is too big";

// A text that does not fit one symbol. Its own type, so that callers that
// answer it differently (the command line's exit code) need not compare text.
class TTextTooBig : public Exception {
public:
    TTextTooBig() : Exception(TextTooBigMessage) {}
};
