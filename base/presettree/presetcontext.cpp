#include "presetcontext.h"

namespace Lzk {

PresetContext::PresetContext(QObject *parent)
    : QObject(parent)
{}

DeviceSpecMini PresetContext::deviceSpecMini() const
{
    return {};
}

} // namespace Lzk
