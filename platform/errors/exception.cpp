/*
 * Stores an error's text along with its UTF-8 form, so that what() can return a pointer lasting as
 * long as the exception.
 */
#include "platform/errors/exception.h"

// m_message is declared first and so is filled before m_utf8 is made from it.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

QString ExceptionText(const std::exception& e)
{
    if (auto* k = dynamic_cast<const Exception*>(&e)) return k->Message();
    return QString::fromUtf8(e.what());
}
