#pragma once

// The exception family used inside the code. Boundaries named by the callers
// (error events, log lines, false results) contain them; a bad file never ends
// the program.

#include <QString>

#include <exception>
#include <string>

namespace mirelo {

class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

#define MIRELO_EXCEPTION(Name, Base)            \
    class Name : public Base {                  \
    public:                                     \
        using Base::Base;                       \
    };

// Streams and files.
MIRELO_EXCEPTION(EStreamError, Exception)
MIRELO_EXCEPTION(EReadError, EStreamError)
MIRELO_EXCEPTION(EWriteError, EStreamError)
MIRELO_EXCEPTION(EFOpenError, EStreamError)
MIRELO_EXCEPTION(EFCreateError, EStreamError)
// Conversions, including dates that are no calendar date.
MIRELO_EXCEPTION(EConvertError, Exception)
// Lists indexed out of range.
MIRELO_EXCEPTION(EListError, Exception)
// Integer division by zero in content-driven arithmetic.
MIRELO_EXCEPTION(EZeroDivide, Exception)
// Malformed content refused by a reader that reports by raising.
MIRELO_EXCEPTION(EFormatError, Exception)
// Picture data the codecs cannot decode.
MIRELO_EXCEPTION(EInvalidGraphic, Exception)

#undef MIRELO_EXCEPTION

} // namespace mirelo
