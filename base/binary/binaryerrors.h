#pragma once

#include <base/core/exception.h>
#include <base/presettree/treeitemerror.h>

namespace Lzk {

// Reading or patching a binary preset image failed.
class TreeImportFailure : public Exception
{
public:
    explicit TreeImportFailure(const QString &message);
};

// A parser that takes records off the front of a byte string ran out of bytes.
class SplitOffParseFailed : public Exception
{
public:
    SplitOffParseFailed(int requested, int remaining);
};

// Converting a preset into a binary image failed.
class TreeExportFailure : public TreeItemError
{
public:
    explicit TreeExportFailure(const QString &message);
};

class PresetIncompatible : public Exception
{
public:
    PresetIncompatible(const QString &presetName, const QString &deviceName, const QString &reason);
};

class PresetUnprocessingError : public Exception
{
public:
    PresetUnprocessingError(int nParts, const QString &reason);
};

} // namespace Lzk
