#pragma once

#include <domain/sync/abstractsyncmanager.h>

#include <memory>

namespace ZkTest {

// The preset operations a sync manager test does not exercise: none of them starts anything.
template <typename Base> class NoPresetOps : public Base
{
public:
    using Base::Base;
    using typename Base::Callback;
    using typename Base::UserInputChoice;

    void resyncPreset(Callback, Callback, bool) override { ++presetResyncs; }
    const Lzk::PresetDescription *userPresetDescription() const override { return nullptr; }
    QString presetNamingSuggestion() const override { return {}; }
    Lzk::AbstractRequest *submitCurrentAsNewPreset(const QString &) override { return nullptr; }
    Lzk::AbstractRequest *submitNewPreset(std::unique_ptr<Lzk::DPreset>) override
    {
        return nullptr;
    }
    Lzk::AbstractRequest *submitNewRawPreset(const QList<QByteArray> &, bool) override
    {
        return nullptr;
    }
    Lzk::AbstractRequest *submitUserInput(const UserInputChoice &) override { return nullptr; }
    Lzk::DeviceRequest *selectPresetInternal(const Lzk::PresetInfoList::Index &) override
    {
        return nullptr;
    }

    int presetResyncs = 0;
};

} // namespace ZkTest
