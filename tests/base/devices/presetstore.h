#pragma once

#include <base/devices/mockdevice.h>
#include <base/presetlists/presetinfolist.h>
#include <base/protocol/deviceerror.h>

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>
#include <tests/fakedevice/deviceengine.h>

namespace ZkTest {

// The preset slots of a device as the preset requests see them: one list of stored images per
// component, the live image per component and the active-preset state. It answers the
// version-2 preset commands; the two library lists are canned replies set by the test.
class PresetStore
{
public:
    using Index = Lzk::PresetInfoList::Index;

    struct Slot
    {
        Index idx;
        Index base;
        QString name;
        QByteArray image;
    };

    struct Answer
    {
        QByteArray payload;   // behind the reply header
        QByteArray blockData; // list and image replies
        std::optional<Lzk::DeviceError> error;
    };

    explicit PresetStore(int nComponents = 1);

    // The name listed for a submitted image; by default "Preset <index byte>".
    void setNamer(const std::function<QString(const QByteArray &image)> &namer) { m_namer = namer; }
    // Puts a slot on every component, as a factory library or an earlier upload would.
    void seed(const Index &idx, const QString &name, const QByteArray &image = {});
    void setActive(const Index &idx, const Index &base, bool dirty);
    void setXoverListReply(const QByteArray &reply) { m_xoverReply = reply; }
    void setPowerAmpListReply(const QByteArray &reply) { m_powerAmpReply = reply; }
    // The preset the front-panel encoder selects.
    void setEncoderIdx(const Index &idx) { m_encoderIdx = idx; }

    Answer answer(int msgType,
                  bool isRequest,
                  quint8 component,
                  const QByteArray &payload,
                  const QByteArray &blockData);

    const QList<Slot> &entries(int component = 0) const { return m_slots.at(component); }
    QByteArray liveImage(int component = 0) const { return m_live.at(component); }
    Index activeIdx() const { return m_active; }
    Index baseIdx() const { return m_base; }
    bool isDirty() const { return m_dirty; }
    // Commands received per message type.
    int count(int msgType) const { return m_counts.value(msgType); }
    int nCommands() const;
    // Components of the preset writes, in the order they arrived.
    const QList<int> &writtenComponents() const { return m_written; }

private:
    Answer presetList(quint8 component, quint8 selector) const;
    Answer activePreset() const;
    Answer recall(const QByteArray &payload);
    Answer reorder(const QByteArray &order);
    Answer erase(quint8 component, const Index &idx);
    Answer retrieve(quint8 component, quint8 idxByte, bool up) const;
    Answer submit(quint8 component, const Index &idx, const QByteArray &image);
    Answer eraseFlash(quint8 flags);
    QList<int> targets(quint8 component) const;
    int find(int component, const Index &idx) const;

    QList<QList<Slot>> m_slots;
    QList<QByteArray> m_live;
    Index m_active = Lzk::PresetInfoList::ActiveIndex;
    Index m_base = Lzk::PresetInfoList::ActiveIndex;
    bool m_dirty = false;
    Index m_encoderIdx;
    QByteArray m_xoverReply;
    QByteArray m_powerAmpReply;
    std::function<QString(const QByteArray &)> m_namer;
    QHash<int, int> m_counts;
    QList<int> m_written;
};

// A mock device that keeps its presets in a PresetStore.
class PresetStoreMockDevice final : public Lzk::MockDevice
{
    Q_OBJECT
public:
    explicit PresetStoreMockDevice(const Lzk::DeviceConfigRepo *repo = nullptr,
                                   const Lzk::DeviceData &data = {},
                                   QObject *parent = nullptr);

    Lzk::DeviceData deviceData() const override { return m_data; }
    Lzk::DeviceDataExtension deviceDataExtension() const override { return {}; }
    quint32 uniqueId() const override { return 0x5107E; }
    std::pair<Lzk::AbstractHeaderPtr, QByteArray>
    executeCmd(const Lzk::DeviceCommand &cmd) override;

    PresetStore &store() { return m_store; }
    const PresetStore &store() const { return m_store; }

private:
    Lzk::DeviceData m_data;
    PresetStore m_store;
};

// The fake device's answers from a PresetStore, for preset transfers over the wire.
class PresetStoreResponder final : public Lzk::FakeDevice::AbstractResponder
{
public:
    explicit PresetStoreResponder(int nComponents);

    Lzk::FakeDevice::Reply reply(const Lzk::FakeDevice::ReceivedCommand &command) override;
    PresetStore &store() { return m_store; }

private:
    PresetStore m_store;
};

} // namespace ZkTest
