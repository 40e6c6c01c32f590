#pragma once

#include <QString>

// The message of the E that f throws, or "(no failure)"; other exceptions pass.
template <typename E, typename F> QString messageOf(F &&f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("(no failure)");
}
