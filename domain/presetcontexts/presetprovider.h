#pragma once

#include <base/device/deviceenums.h>

#include <QList>

#include <functional>

namespace Lzk {
class DPreset;
} // namespace Lzk

namespace Lzl {

// One preset handed to the Amp2 wizards and dialogs, wherever it lives.
class PresetProvider
{
public:
    enum State : int {
        Ready = 0,
        NotInStep = 1, // busy or out of step with its device
        Unreadable = 2,
    };

    virtual ~PresetProvider() = default;

    // Null when there is none.
    virtual Lzk::DPreset *preset() = 0;
    // Sends the preset to where it came from.
    virtual void push() = 0;
    virtual int state() const = 0;
    // Makes the preset available, then calls exactly one of the two.
    virtual void fetch(const std::function<void()> &onDone, const std::function<void()> &onFailure)
        = 0;
    virtual QList<Lzk::Inputtype> availableInputTypes() const = 0;
};

} // namespace Lzl
