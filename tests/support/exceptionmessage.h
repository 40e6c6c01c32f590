#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <exception>
#include <optional>

namespace ZkTest {

inline QString messageText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Some numerical code throws bare texts.
inline QString messageText(const char *text)
{
    return QString::fromUtf8(text);
}

// The message of the E that f throws, or nothing when it throws none; exceptions of other
// types pass through and fail the test.
template <typename E, typename F> std::optional<QString> thrownMessage(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return messageText(e);
    }
    return std::nullopt;
}

// As thrownMessage, with "(no failure)" when nothing is thrown, so a comparison shows it.
template <typename E, typename F> QString messageOf(F &&f)
{
    return thrownMessage<E>(std::forward<F>(f)).value_or(QStringLiteral("(no failure)"));
}

} // namespace ZkTest

// Expects the statement to throw a Type with exactly this message.
#define EXPECT_THROW_MESSAGE(statement, Type, text)                                                \
    EXPECT_EQ(::ZkTest::messageOf<Type>([&] { statement; }), QString(text))
