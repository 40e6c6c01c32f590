#include "submituserpresetrequest.h"

#include <base/core/exception.h>
#include <base/devices/presetlistsyncer.h>
#include <base/devices/retrievepresetrequest.h>
#include <base/devices/submitpresetrequest.h>
#include <base/presettree/dpreset.h>
#include <domain/core/logging.h>
#include <domain/userpresets/pup.h>
#include <domain/userpresets/userpresetcontext.h>

#include <QTimer>

namespace Lzl {

namespace {
// Component byte that reads the first component's list entry of the index.
constexpr quint8 basePresetComponent = 254;
} // namespace

SubmitUserPresetRequest::SubmitUserPresetRequest(std::unique_ptr<Lzk::DPreset> preset,
                                                 Lzk::PresetListSyncer *syncer)
    : m_preset(std::move(preset))
    , m_syncer(syncer)
{
    // Nothing may throw out of here: the caller only learns of problems through failed.
    try {
        if (m_preset->hasAddress(UserPresetContext::basePresetAddr())) {
            startSubmit(1.0);
            return;
        }
        const Lzk::PresetInfoList::Index baseIdx = Pup::basePresetIndex(m_preset.get());
        runRequest(m_syncer->retrievePresetByIdx(baseIdx, basePresetComponent), 0.5);
    } catch (const Lzk::Exception &e) {
        qCWarning(lcDomainSync) << "Cannot submit user preset:" << e.message();
        failSoon();
    }
}

SubmitUserPresetRequest::~SubmitUserPresetRequest() = default;

void SubmitUserPresetRequest::startSubmit(double weight)
{
    m_stage = 1;
    Lzk::SubmitPresetRequest *submit = m_syncer->submitNewPreset(*m_preset, true, false);
    runRequest(submit, weight);
}

void SubmitUserPresetRequest::failSoon()
{
    // Connections are made after construction; fail on the next pass.
    QTimer::singleShot(0, this, [this] {
        if (!isDone())
            fail(ErrorProcessing);
    });
}

void SubmitUserPresetRequest::onRequestFinished(Lzk::AbstractRequest *request)
{
    if (isDone())
        return;
    if (m_stage == 1) {
        if (const auto *submit = qobject_cast<Lzk::SubmitPresetRequest *>(request))
            m_presetIndex = submit->index();
        finish();
        return;
    }
    auto *retrieve = qobject_cast<Lzk::RetrievePresetRequest *>(request);
    std::unique_ptr<Lzk::DPreset> base = retrieve ? retrieve->takePresetUP() : nullptr;
    if (!base) {
        qCWarning(lcDomainSync) << "Base preset read from the device holds no preset";
        fail(ErrorProcessing);
        return;
    }
    auto context = std::make_shared<UserPresetContext>();
    context->setBasePreset(std::move(base));
    m_preset->setContext(context);
    try {
        startSubmit(0.5);
    } catch (const Lzk::Exception &e) {
        qCWarning(lcDomainSync) << "Cannot submit user preset:" << e.message();
        fail(ErrorProcessing);
    }
}

} // namespace Lzl
