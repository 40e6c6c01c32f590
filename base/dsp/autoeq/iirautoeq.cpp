#include "iirautoeq.h"

#include "deoptimizer.h"

#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <optional>

namespace Lzk {

IirAutoEqError::IirAutoEqError(const QString &reason)
    : Exception(QStringLiteral("Auto-EQ: %1").arg(reason))
{}

QFuture<BiquadFilterList> computeIirAutoEq(const IirAutoEqParams &params)
{
    std::optional<DEOptimizer> optimizer;
    try {
        optimizer.emplace(params);
    } catch (const IirAutoEqError &error) {
        // Refused input travels the same way as errors of the run.
        QPromise<BiquadFilterList> promise;
        QFuture<BiquadFilterList> future = promise.future();
        promise.start();
        promise.setException(error);
        promise.finish();
        return future;
    }

    const int steps = std::max(params.numFilters, 0) + 1;
    return QtConcurrent::run(
        QThreadPool::globalInstance(),
        [steps](QPromise<BiquadFilterList> &promise, DEOptimizer task) {
            promise.setProgressRange(0, steps);
            try {
                promise.addResult(
                    task.run([&promise](int step) { promise.setProgressValue(step); }));
            } catch (const QException &) {
                throw;
            } catch (const std::exception &error) {
                // Numeric errors keep their message but arrive as the one type callers catch.
                throw Exception(QString::fromUtf8(error.what()));
            }
        },
        std::move(*optimizer));
}

} // namespace Lzk
