#pragma once
// The program's one exception root. Every error the program raises derives
// from Exception, down to the platform layers, so one handler catches them
// all; its message is shown to users as it stands.
#include <QByteArray>
#include <QString>

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString& Message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Text of any exception, for message boxes: the message of an Exception,
// what() of anything else read as UTF-8.
QString ExceptionText(const std::exception& e);
