#pragma once

#include <base/presetlists/presetinfolist.h>

class QIODevice;

namespace Lzk {

// Tab-separated list of the presets of an info list's first component with bank and index.
class CsvPresetInfoListWriter
{
  public:
    explicit CsvPresetInfoListWriter(const PresetInfoList &list);

    // The device must be open; its errors are the caller's to check.
    void write(QIODevice *device) const;

  private:
    PresetInfoList m_list;
};

} // namespace Lzk
