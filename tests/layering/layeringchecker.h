#pragma once

#include <QString>
#include <QStringList>

namespace Layering {

// The layers a checkout may hold; those present under the root are read.
extern const QStringList KnownLayers;

// Reads the zk_layer() and zk_folder() declarations and the #include lines of every layer
// under rootDir. Returns one line per problem: an include edge that is not declared, a folder
// with sources but no declaration, a declaration naming an unknown folder or layer, and a
// cycle among the declarations. Empty when the tree keeps to its declarations.
QStringList checkLayering(const QString &rootDir);

} // namespace Layering
