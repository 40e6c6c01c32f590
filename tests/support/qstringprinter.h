#pragma once

#include <QString>

#include <iosfwd>

// GoogleTest prints texts and lists of them readably instead of as bytes.
void PrintTo(const QString &text, std::ostream *os);
