#include "livecommands.h"

#include "v1devicecommandfactory.h"
#include "v2devicecommandfactory.h"

#include <base/binary/dspblockcodecs.h>
#include <base/binary/v2livecmd.h>
#include <base/core/logging.h>
#include <base/core/recordcodec.h>
#include <base/presettree/dpreset.h>
#include <base/presettree/routingmatrix.h>
#include <base/presettree/treeitem.h>
#include <base/presettree/treeitemdescription.h>
#include <base/presettree/treeitemerror.h>

#include <QHash>

namespace Lzk {

namespace {

const QString deviceTag = QStringLiteral("device");
const QString matrixTag = QStringLiteral("matrix");

constexpr quint16 v1UnknownParam = 0xFFFF;
constexpr quint16 v1MatrixParam = 37;

// An index that does not fit its byte would address a sibling of the item.
quint8 checkedIndex(const TIAddr &addr, qsizetype step)
{
    const int index = addr.index(step);
    if (index < 0 || index > 255)
        throw IllegalItemData(addr.toString(), addr.tag(step));
    return quint8(index);
}

std::array<tV2LivePathStep, tV2LiveCommandMsg::maxSteps> pathOf(const TIAddr &addr)
{
    std::array<tV2LivePathStep, tV2LiveCommandMsg::maxSteps> path{};
    const qsizetype n = addr.size();
    if (n - 1 > tV2LiveCommandMsg::maxSteps)
        throw IllegalItemData(addr.toString(), addr.lastTag());
    // The root is implied; the deepest step goes first.
    for (qsizetype i = 1; i < n; ++i) {
        const V2LiveCmd::Level level = V2LiveCmd::levelByTag(addr.tag(i));
        if (level == V2LiveCmd::NoLevel)
            throw IllegalItemData(addr.toString(), addr.tag(i));
        path[size_t(n - 1 - i)] = {level, checkedIndex(addr, i)};
    }
    return path;
}

quint16 packedRoutingCell(const DPreset *preset, const TIAddr &addr)
{
    quint16 word = 0;
    Bin::mapRoutingItemTo16Bit(word, preset->readValue(addr).value<RoutingItem>());
    return word;
}

const QHash<QString, quint16> &v1ParamByTag()
{
    static const QHash<QString, quint16> table{
        {QStringLiteral("device"), 1},
        {QStringLiteral("input"), 2},
        {QStringLiteral("output"), 3},
        {QStringLiteral("eq"), 4},
        {QStringLiteral("filter"), 5},
        {QStringLiteral("samplerate"), 7},
        {QStringLiteral("name"), 8},
        {QStringLiteral("hardwareinput"), 9},
        {QStringLiteral("sensitivity"), 10},
        {QStringLiteral("mute"), 11},
        {QStringLiteral("phase-inversion"), 12},
        {QStringLiteral("automixer"), 13},
        {QStringLiteral("eqtype"), 14},
        {QStringLiteral("gain"), 15},
        {QStringLiteral("frequency"), 16},
        {QStringLiteral("delay"), 17},
        {QStringLiteral("active"), 18},
        {QStringLiteral("quality"), 19},
        {QStringLiteral("characteristic"), 20},
        {QStringLiteral("filtertype"), 21},
        {QStringLiteral("order"), 22},
        {QStringLiteral("ripple"), 23},
        {QStringLiteral("phantom-power"), 26},
        {QStringLiteral("highpass"), 27},
        {QStringLiteral("attenuate"), 28},
        {QStringLiteral("auto-range"), 29},
        {QStringLiteral("sensitivity-min"), 30},
        {QStringLiteral("sensitivity-max"), 31},
        {QStringLiteral("auto-mute"), 32},
        {QStringLiteral("time-to-rise"), 33},
        {QStringLiteral("time-to-fall"), 34},
        {QStringLiteral("activity-threshold"), 35},
        {QStringLiteral("mute-threshold"), 36},
        {QStringLiteral("time-to-rise-solo"), 38},
        {QStringLiteral("time-to-fall-solo"), 39},
        {QStringLiteral("activity-threshold-solo"), 40},
        {QStringLiteral("gain-inactive-mic"), 41},
        {QStringLiteral("threshold-inc-per-mic"), 42},
        {QStringLiteral("activity-discriminator"), 43},
        {QStringLiteral("automixer-solo"), 44},
        {QStringLiteral("auto-gain-flag"), 53},
        {QStringLiteral("threshold"), 54},
        {QStringLiteral("attack"), 55},
        {QStringLiteral("release"), 56},
        {QStringLiteral("ratio"), 57},
        {QStringLiteral("settings-lib-id"), 58},
    };
    return table;
}

// Where a step puts its kind and index among the four address bytes of a version-1 record.
struct V1AddressStep
{
    const char16_t *tag;
    int kindByte; // the index goes into the byte after it
    quint8 kind;
};

constexpr V1AddressStep v1AddressSteps[] = {
    {u"input", 0, 1},
    {u"output", 0, 2},
    {u"open-mic-control", 0, 3},
    {u"eq", 2, 5},
    {u"compressor", 2, 6},
    {u"filter", 2, 7},
};

} // namespace

LiveCmd buildV2LiveCmdFromValue(const TIAddr &addr, quint32 value, bool delayRecompute)
{
    tV2LiveCommandMsg msg;
    msg.commandFlags = delayRecompute ? tV2LiveCommandMsg::delayRecomputeBit : 0;
    msg.path = pathOf(addr);
    msg.value = value;
    return {msg, QByteArray()};
}

LiveCmd buildV2LiveCmdFromString(const TIAddr &addr, const QString &text)
{
    QByteArray payload = text.toLatin1();
    payload.append('\0');
    tV2LiveCommandMsg msg;
    msg.controlFlags = tV2LiveCommandMsg::textPayloadBit;
    msg.path = pathOf(addr);
    msg.value = quint32(payload.size());
    return {msg, payload};
}

LiveCmd buildV2LiveCmd(const TIAddr &addr, const DPreset *preset, bool delayRecompute)
{
    if (!addr.isEmpty() && addr.firstTag() == matrixTag) {
        tV2LiveCommandMsg msg;
        msg.path = pathOf(addr);
        msg.value = packedRoutingCell(preset, addr);
        return {msg, QByteArray()};
    }
    const TreeItem *item = preset->itemForAddress(addr);
    if (!item->hasBinaryExportValue())
        return buildV2LiveCmdFromString(addr, item->value().toString());
    const int value = item->description()->binaryValueFromVariant(item->value());
    return buildV2LiveCmdFromValue(addr, quint32(value), delayRecompute);
}

tDevParHeader buildV1LiveCmd(const TIAddr &addr, const DPreset *preset)
{
    const QString &root = addr.isEmpty() ? QString() : addr.firstTag();
    if (root == deviceTag) {
        tDevParHeader header(V1Param::Ping, false, false);
        const quint16 param = v1ParamByTag().value(addr.lastTag(), v1UnknownParam);
        header.type = V1Param(param);
        const TreeItem *item = preset->itemForAddress(addr);
        header.value = quint16(item->description()->binaryValueFromVariant(item->value()));
        if (param == v1UnknownParam)
            qCWarning(lcProtocol) << "Cannot translate item of type" << addr.lastTag()
                                  << "to v1 live cmd.";
        // The deepest channel or block step wins.
        header.address = {0xFF, 0xFF, 0xFF, 0xFF};
        for (qsizetype i = 0; i < addr.size(); ++i) {
            for (const V1AddressStep &step : v1AddressSteps) {
                if (addr.tag(i) != QStringView(step.tag))
                    continue;
                header.address[size_t(step.kindByte)] = step.kind;
                header.address[size_t(step.kindByte + 1)] = checkedIndex(addr, i);
            }
        }
        return header;
    }
    if (root == matrixTag) {
        tDevParHeader header(V1Param::Ping, false, false);
        header.type = V1Param(v1MatrixParam);
        const auto indexOf = [&](const QString &tag) -> quint8 {
            for (qsizetype i = 0; i < addr.size(); ++i) {
                if (addr.tag(i) == tag)
                    return checkedIndex(addr, i);
            }
            return 0xFF;
        };
        header.address
            = {0x00, indexOf(QStringLiteral("input")), indexOf(QStringLiteral("output")), 0xFF};
        header.value = packedRoutingCell(preset, addr);
        return header;
    }
    qCWarning(lcProtocol) << "Cannot build v1 cmd for addr" << addr.toString();
    return tDevParHeader(V1Param::Ping, false, false);
}

DeviceCommand buildV2LiveGroupCmd(const AbstractDeviceCommandFactory &factory,
                                  const LiveCmdGroup &group)
{
    const auto *v2 = dynamic_cast<const V2DeviceCommandFactory *>(&factory);
    if (!v2) {
        qCCritical(lcProtocol) << "Live command group needs a version-2 factory; nothing sent to"
                               << factory.connectionInfo().toString();
        return AbstractDeviceCommandFactory::nothingToSend();
    }
    BasicHeader header;
    header.setFlag(BasicHeader::StatusBit::EXP, true);
    header.setComponentId(254);
    QByteArray payload;
    for (const LiveCmd &cmd : group) {
        header.setMsgType(BasicHeader::MsgType(1));
        payload += recordBytes(cmd.first);
        payload += cmd.second;
    }
    const qsizetype size = tBasicHeader::byteSize + payload.size();
    if (size > maxLiveMessageSize) {
        qCCritical(lcProtocol) << "Live command group of" << group.size() << "commands needs"
                               << size << "bytes, more than one datagram of" << maxLiveMessageSize
                               << "; nothing sent to" << factory.connectionInfo().toString();
        return AbstractDeviceCommandFactory::nothingToSend();
    }
    header.addByteArray(payload);
    return v2->fromBasicHeader(header, {});
}

DeviceCommand buildV1LiveParamCmd(const AbstractDeviceCommandFactory &factory,
                                  const tDevParHeader &header)
{
    const auto *v1 = dynamic_cast<const V1DeviceCommandFactory *>(&factory);
    if (!v1) {
        qCCritical(lcProtocol) << "Version-1 live command needs a version-1 factory; nothing "
                                  "sent to"
                               << factory.connectionInfo().toString();
        return AbstractDeviceCommandFactory::nothingToSend();
    }
    return v1->fromDevParHeader(header, {}, 0);
}

LiveCmdGroup liveCmdGroupFromByteArray(QByteArray data)
{
    LiveCmdGroup group;
    RecordReader reader(data);
    if (reader.remaining() < tV2LiveCommandMsg::byteSize)
        return group;
    while (true) {
        tV2LiveCommandMsg msg;
        reader(msg);
        if (msg.controlFlags & tV2LiveCommandMsg::unsupportedControlBits) {
            qCWarning(lcProtocol).noquote() << "Live cmd contains unsupported crt flags"
                                            << "0b" + QString::number(msg.controlFlags, 2);
            return {};
        }
        QByteArray payload;
        if (msg.controlFlags & tV2LiveCommandMsg::textPayloadBit) {
            const quint64 length = msg.value;
            if (length > quint64(reader.remaining())) {
                qCWarning(lcProtocol) << "Live cmd advertises string of length" << length
                                      << "but only" << reader.remaining() << "bytes are left";
                return {};
            }
            payload = reader.bytes(qsizetype(length)).toByteArray();
        }
        group.append({msg, payload});
        if (reader.remaining() < tV2LiveCommandMsg::byteSize)
            return group;
    }
}

TIAddr addressFromMsg(const tV2LiveCommandMsg &msg)
{
    TIAddr addr{deviceTag};
    for (auto step = msg.path.rbegin(); step != msg.path.rend(); ++step) {
        const QString tag = V2LiveCmd::tagByLevel(step->level);
        if (!tag.isEmpty())
            addr = addr.child(tag, step->index);
    }
    return addr;
}

QString printV2LiveCmd(const LiveCmd &cmd)
{
    QString text;
    for (const tV2LivePathStep &step : cmd.first.path) {
        if (step.level == 0)
            break;
        text += QStringLiteral("[%1, %2]").arg(step.level).arg(step.index);
    }
    const QString value
        = cmd.second.isEmpty() ? QString::number(cmd.first.value) : QString::fromLatin1(cmd.second);
    return text + QStringLiteral(" -> ") + value;
}

QString printV2LiveCmdGroup(const LiveCmdGroup &group)
{
    if (group.size() == 1)
        return QStringLiteral("Cmd") + printV2LiveCmd(group.first());
    QStringList texts;
    texts.reserve(group.size());
    for (const LiveCmd &cmd : group)
        texts.append(printV2LiveCmd(cmd));
    return QStringLiteral("Group { ") + texts.join(QStringLiteral("; ")) + QStringLiteral(" }");
}

} // namespace Lzk
