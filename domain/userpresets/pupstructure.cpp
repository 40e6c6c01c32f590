#include "pup.h"

#include <base/presettree/dpreset.h>
#include <base/presettree/treeitemaddresshelper.h>
#include <domain/core/logging.h>

namespace Lzl::Pup {

namespace {

using Lzk::TIAddr;
using Lzk::TIBAddr;
using Wildcard = Lzk::TIBAddr::Wildcard;

const QString inputTag = QStringLiteral("input");
const QString outputTag = QStringLiteral("output");
const QString eqTag = QStringLiteral("eq");
const QString filterTag = QStringLiteral("filter");

// Children of an output that exist only while its base output's limiters are configurable.
const QStringList &limiterChildTags()
{
    static const QStringList tags{QStringLiteral("peaklimiter"),
                                  QStringLiteral("rmslimiter"),
                                  QStringLiteral("impedance"),
                                  QStringLiteral("maxw"),
                                  QStringLiteral("extgain")};
    return tags;
}

TIAddr deviceAddr()
{
    return TIAddr{"device"};
}

// Items that do not exist are not counted.
int countTrueFlags(const Lzk::DPreset *preset, const TIBAddr &pattern)
{
    const QList<bool> flags = Lzk::boolValuesForAddress(preset, pattern);
    return int(std::count(flags.cbegin(), flags.cend(), true));
}

int specialCount(const Lzk::DPreset *base, const TIAddr &channel, const char *tag)
{
    return countTrueFlags(base, TIBAddr{channel, tag, Wildcard(), "is-special"});
}

bool flagOf(const Lzk::DPreset *preset, const TIAddr &address)
{
    return preset->readValue(address).toBool();
}

} // namespace

const TIBAddr &userValueAddrs()
{
    static const TIBAddr addrs = [] {
        TIBAddr a;
        a << TIBAddr{"device", "input", Wildcard(), "gain"}
          << TIBAddr{"device", "input", Wildcard(), "mute"}
          << TIBAddr{"device", "input", Wildcard(), "delay"}
          << TIBAddr{"device", "output", Wildcard(), "mute"}
          << TIBAddr{"device", "output", Wildcard(), "post-fir-delay"}
          << TIBAddr{"device", "output", Wildcard(), "gain"}
          << TIBAddr{"device", "output", Wildcard(), "phase-inversion"}
          << TIBAddr{"device", "stereo-link", Wildcard()} << TIBAddr{"device", "name"};
        return a;
    }();
    return addrs;
}

const TIBAddr &channelAddrs()
{
    static const TIBAddr addrs = [] {
        TIBAddr a;
        a << TIBAddr{"device", "input", Wildcard()} << TIBAddr{"device", "output", Wildcard()};
        return a;
    }();
    return addrs;
}

const QStringList &outputLoadTags()
{
    static const QStringList tags{
        QStringLiteral("impedance"), QStringLiteral("extgain"), QStringLiteral("maxw")};
    return tags;
}

const QStringList &peakLimiterTags()
{
    static const QStringList tags{QStringLiteral("powerthreshold"), QStringLiteral("active")};
    return tags;
}

const QStringList &rmsLimiterTags()
{
    static const QStringList tags{QStringLiteral("powerthreshold"),
                                  QStringLiteral("timeconstant"),
                                  QStringLiteral("release-rate"),
                                  QStringLiteral("active")};
    return tags;
}

void setPresetReference(Lzk::DPreset *userPreset, const QString &baseName, int baseIndex)
{
    qCDebug(lcDomainUserPresets) << "Setting base preset name to" << baseName;
    userPreset->writeValue(TIAddr{"device", "base", "name"}, baseName, false);
    userPreset->writeValue(TIAddr{"device", "base", "preset-idx"}, baseIndex, false);
}

Lzk::PresetInfoList::Index basePresetIndex(const Lzk::DPreset *userPreset)
{
    const int stored
        = userPreset->itemForAddress(TIAddr{"device", "base", "preset-idx"})->value().toInt();
    return Lzk::PresetInfoList::Index{quint8(stored & 0xFF), false, 0};
}

void adaptStructureToBasePreset(Lzk::DPreset *userPreset, const Lzk::DPreset *basePreset)
{
    const int nIn = Lzk::TreeItemAddressHelper::nInputs(basePreset);
    const int nOut = Lzk::TreeItemAddressHelper::nOutputs(basePreset);
    qCDebug(lcDomainUserPresets) << "Adapting User Preset to preset"
                                 << Lzk::TreeItemAddressHelper::readPresetName(basePreset) << "with"
                                 << nIn << "Inputs";

    userPreset->setNChildren(deviceAddr(), inputTag, nIn);
    userPreset->setNChildren(deviceAddr(), QStringLiteral("stereo-link"), nIn - 1);
    for (int i = 0; i < nIn; ++i) {
        const TIAddr input{"device", "input", i};
        const int n = specialCount(basePreset, input, "eq");
        userPreset->setNChildren(input, eqTag, n);
        qCDebug(lcDomainUserPresets) << "Setting" << n << "Room EQs on input" << i;
    }

    userPreset->setNChildren(deviceAddr(), outputTag, nOut);
    for (int j = 0; j < nOut; ++j) {
        const TIAddr output{"device", "output", j};
        const bool userControllable = flagOf(basePreset, output.child("is-special", 0));
        userPreset->writeValue(output.child("active", 0), userControllable, false);
        const int e = specialCount(basePreset, output, "eq");
        userPreset->setNChildren(output, eqTag, e);
        const int f = specialCount(basePreset, output, "filter");
        userPreset->setNChildren(output, filterTag, f);
        const bool limiters = flagOf(basePreset, output.child("limiter-configurable", 0));
        for (const QString &tag : limiterChildTags())
            userPreset->setNChildren(output, tag, limiters ? 1 : 0);
        qCDebug(lcDomainUserPresets).nospace()
            << "Setting " << e << " EQs + " << f << " Filters on output " << j
            << " , userControllable = " << userControllable
            << " , limitersControllable =  " << limiters;
    }
}

QString verifyStructureCompatible(const Lzk::DPreset *userPreset, const Lzk::DPreset *basePreset)
{
    using Lzk::TreeItemAddressHelper::nInputs;
    using Lzk::TreeItemAddressHelper::nOutputs;
    if (nInputs(basePreset) != nInputs(userPreset))
        return QStringLiteral("verifyStructure: Input number mismatch");
    if (nOutputs(basePreset) != nOutputs(userPreset))
        return QStringLiteral("verifyStructure: Output number mismatch");

    for (int i = 0; i < nInputs(basePreset); ++i) {
        const TIAddr input{"device", "input", i};
        if (specialCount(basePreset, input, "eq") != userPreset->nChildren(input, eqTag))
            return QStringLiteral("verifyStructure: EQ number mismatch on %1")
                .arg(input.toString());
    }

    for (int j = 0; j < nOutputs(basePreset); ++j) {
        const TIAddr output{"device", "output", j};
        const QString where = output.toString();
        if (flagOf(basePreset, output.child("is-special", 0))
            != flagOf(userPreset, output.child("active", 0)))
            return QStringLiteral("verifyStructure: active/user mismatch on %1").arg(where);
        if (specialCount(basePreset, output, "eq") != userPreset->nChildren(output, eqTag))
            return QStringLiteral("verifyStructure: EQ number mismatch on %1").arg(where);
        if (specialCount(basePreset, output, "filter") != userPreset->nChildren(output, filterTag))
            return QStringLiteral("verifyStructure: Filter number mismatch on %1").arg(where);
        const int n = flagOf(basePreset, output.child("limiter-configurable", 0)) ? 1 : 0;
        static const char *const names[]
            = {"nPeaklimiter", "nRmslimiter", "nImpedance", "nMaxw", "nExtgain"};
        for (qsizetype t = 0; t < limiterChildTags().size(); ++t) {
            if (userPreset->nChildren(output, limiterChildTags().at(t)) != n)
                return QStringLiteral("verifyStructure: %1 mismatch on %2")
                    .arg(QLatin1StringView(names[t]), where);
        }
    }

    qCDebug(lcDomainUserPresets) << "Successfully verified preset"
                                 << Lzk::TreeItemAddressHelper::readPresetName(userPreset)
                                 << "against"
                                 << Lzk::TreeItemAddressHelper::readPresetName(basePreset);
    return {};
}

} // namespace Lzl::Pup
