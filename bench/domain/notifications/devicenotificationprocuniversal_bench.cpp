#include <base/device/devicedata.h>
#include <base/device/devicedataextension.h>
#include <domain/notifications/devicenotificationprocuniversal.h>

#include <benchmark/benchmark.h>

namespace {

using namespace Lzk;

QByteArray extensionRecord(quint8 type, int length)
{
    QByteArray record(length, char(type));
    record[0] = char(type);
    record[1] = char(length);
    return record;
}

// A full notification: record plus input, gain, model and resource records, as a device sends
// after a change on its front panel.
void BM_DeviceNotificationProcUniversal_apply(benchmark::State &state)
{
    tDeviceData record;
    record.deviceTypeId = 176;
    record.name[0] = 'B';
    const QByteArray records = extensionRecord(1, 4) + extensionRecord(3, 6)
                               + extensionRecord(4, 50) + extensionRecord(5, 66)
                               + extensionRecord(10, 14);
    const QByteArray message = QByteArray(2, '\0') + record.toBytes() + records;
    const Lzl::DeviceNotificationProcUniversal processor;
    DeviceData data(record);
    DeviceDataExtension extension({records});
    for (auto _ : state) {
        benchmark::DoNotOptimize(processor.applyDeviceDataNotification(message, data, extension));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * message.size());
}

} // namespace

BENCHMARK(BM_DeviceNotificationProcUniversal_apply);
