#include "zudamp2s.h"

#include <base/binary/daglobal/daglobalspecs.h>

#include <QtGlobal>

namespace Config::Zud {

const QList<Amp2Type> Amp2s = {
    {DAGlobalBin::Spec4A4C(), QT_TR_NOOP("... DSP Controller (4 Ch)"),
     QT_TR_NOOP("My 4 Channel DSP"), "4C DSP", "4 Channel DSP Controller"},
    {DAGlobalBin::Spec4A8C(), QT_TR_NOOP("... DSP Controller (8 Ch)"),
     QT_TR_NOOP("My 8 Channel DSP"), "8C DSP", "8 Channel DSP Controller"},
    {DAGlobalBin::SpecKT3Prototype(), QT_TR_NOOP("... KT3 Prototype"),
     QT_TR_NOOP("The KT3 Prototype"), "KT3-P", "KT3 Prototype"},
};

} // namespace Config::Zud
