/*
 * Keeps the UTF-8 bytes as a member for what() to return.
 */
#include "errors.h"

namespace Tarvelink {

Error::Error(QString description)
    : m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

} // namespace Tarvelink
