/*
 * Throws a Czech message, catches it as std::exception and expects the same text from
 * ExceptionText and from what(); an exception of another type must give its own what().
 */
#include "platform/errors/exception.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(ExceptionRoot, MessageSurvivesAsTextAndAsUtf8)
{
    const QString czech = QStringLiteral("Nelze otevřít soubor „pokus“");
    try {
        throw Exception(czech);
    } catch (const std::exception& e) {
        EXPECT_EQ(ExceptionText(e), czech);
        EXPECT_EQ(QString::fromUtf8(e.what()), czech);
    }
    EXPECT_EQ(ExceptionText(std::runtime_error("plain")), QStringLiteral("plain"));
}
