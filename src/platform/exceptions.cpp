/*
 * Builds the exception, keeping a UTF-8 copy of the message for what().
 */
#include "platform/exceptions.h"

namespace mirelo {

Exception::Exception(QString message)
    : FMessage(std::move(message))
    , FUtf8(FMessage.toStdString())
{
}

} // namespace mirelo
