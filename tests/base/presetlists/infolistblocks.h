#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Binary info-list entries as a device sends them, built field by field for tests.
namespace ZkTest {

// A text field of `size` bytes; longer text fills the field without a terminator.
inline QByteArray textField(const QByteArray &text, int size)
{
    QByteArray field = text.left(size);
    field.append(QByteArray(size - field.size(), '\0'));
    return field;
}

struct XoverEntry
{
    quint8 bank = 0;
    quint8 idx = 0;
    QByteArray productLineId = "acme.pl";
    QByteArray componentId = "spk1";
    QByteArray presetId = "p1";
    QByteArray presetName = "Preset";
    QList<quint8> categories;
    quint8 samplerate = 1;
};

inline QByteArray xoverBytes(const XoverEntry &e)
{
    QByteArray out;
    out.append(char(e.bank)).append(char(e.idx)).append(char(e.categories.size()));
    out.append(char(e.samplerate));
    out.append(QByteArray::fromHex("28005046")); // band edges, not read
    out.append(textField(e.productLineId, 16)).append(textField("Line", 24));
    out.append(textField(e.componentId, 16)).append(textField("Speaker", 24));
    out.append(textField(e.presetId, 16)).append(textField(e.presetName, 24));
    out.append(textField("}hash", 24));
    for (const quint8 category : e.categories)
        out.append(char(category)).append(QByteArray(3, '\0'));
    return out;
}

struct AmpMode
{
    QByteArray id = "bridge";
    QList<QByteArray> tags;
    int claimedChannels = -1; // -1: the number of tags
};

struct AmpEntry
{
    quint8 bank = 0;
    quint8 idx = 0;
    QByteArray productLineId = "acme.amps";
    QByteArray ampId = "a1";
    QByteArray ampName = "Amp";
    QList<AmpMode> modes;
};

inline QByteArray ampBytes(const AmpEntry &e)
{
    QByteArray out;
    out.append(char(e.bank)).append(char(e.idx)).append(char(e.modes.size())).append('\0');
    out.append(textField(e.productLineId, 16)).append(QByteArray(24, '\0'));
    out.append(textField(e.ampId, 16)).append(textField(e.ampName, 24));
    for (const AmpMode &m : e.modes) {
        out.append(char(m.claimedChannels < 0 ? m.tags.size() : m.claimedChannels));
        out.append(QByteArray(3, '\0')).append(textField(m.id, 16));
        QByteArray tags;
        for (const QByteArray &tag : m.tags)
            tags.append(textField(tag, 4));
        out.append(textField(tags, 32));
    }
    return out;
}

} // namespace ZkTest
