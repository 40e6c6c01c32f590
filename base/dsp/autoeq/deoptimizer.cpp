#include "deoptimizer.h"

#include <base/core/logging.h>
#include <base/dsp/optim/neldermead.h>
#include <base/dsp/optim/differentialevolution.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Lzk {

namespace {

constexpr double sampleRateHz = 48000.0;
constexpr double minLevelDb = -40.0;
constexpr double maxLevelDb = 40.0;
// Stands in for a wanted magnitude that is no magnitude at all (NaN, infinite, negative).
const double undefinedMagnitude = std::pow(10.0, minLevelDb / 20.0);

struct Bounds
{
    arma::vec lower;
    arma::vec upper;
};

bool isTwoParameterType(Eqtype type)
{
    return type == Eqtype::HighPass12 || type == Eqtype::LowPass12;
}

arma::uword parameterCount(Eqtype type)
{
    return isTwoParameterType(type) ? 2 : 3;
}

// Frequencies as ln Hz, Q, gain in dB. The greedy box keeps each type where it makes sense
// as a first guess; the refinement box is wider.
Bounds greedyBounds(Eqtype type, double lowestFrequency)
{
    const auto box = [](double fLow, double fHigh, double qHigh) {
        return Bounds{{std::log(fLow), 0.1, -20.0}, {std::log(fHigh), qHigh, 20.0}};
    };
    switch (type) {
    case Eqtype::HighPass12:
        return {{std::log(lowestFrequency), 0.1}, {std::log(1000.0), 10.0}};
    case Eqtype::LowPass12:
        return {{std::log(2000.0), 0.1}, {std::log(20000.0), 10.0}};
    case Eqtype::HighShelf12:
        return box(500.0, 20000.0, 10.0);
    case Eqtype::LowShelf12:
        return box(std::max(lowestFrequency, 100.0), 10000.0, 10.0);
    default:
        return box(std::max(lowestFrequency, 50.0), 20000.0, 10.0);
    }
}

Bounds refinementBounds(Eqtype type, double lowestFrequency)
{
    Bounds bounds{{std::log(lowestFrequency), 0.1, -80.0}, {std::log(24000.0), 100.0, 20.0}};
    if (isTwoParameterType(type)) {
        bounds.lower.resize(2);
        bounds.upper.resize(2);
    }
    return bounds;
}

// Reads ln frequency, Q and (for three-parameter types) gain from x starting at offset.
std::shared_ptr<BiquadFilter>
filterFromParameters(Eqtype type, const arma::vec &x, arma::uword offset = 0)
{
    const double gain = isTwoParameterType(type) ? 0.0 : x(offset + 2);
    return std::make_shared<BiquadFilter>(std::exp(x(offset)),
                                          type,
                                          x(offset + 1),
                                          gain,
                                          SamplingMetaData::standard(sampleRateHz),
                                          BiquadFilter::DefaultCoeffs);
}

arma::vec parametersOf(const BiquadFilter &filter)
{
    const BiquadParam &param = filter.param();
    arma::vec x{std::log(param.freq), param.q, param.gain};
    x.resize(parameterCount(param.type));
    return x;
}

double cWeighting(double frequencyHz)
{
    const double f2 = frequencyHz * frequencyHz;
    const double high2 = 12194.0 * 12194.0;
    const double low2 = 20.6 * 20.6;
    return f2 * high2 / ((f2 + high2) * (f2 + low2));
}

std::set<int> initiallyExcluded(int biquadTypes)
{
    const int highPass = int(Eqtype::HighPass12);
    const int lowPass = int(Eqtype::LowPass12);
    const int highShelf = int(Eqtype::HighShelf12);
    const int lowShelf = int(Eqtype::LowShelf12);
    switch (IirAutoEqTypes(biquadTypes)) {
    case IirAutoEqTypes::OnlyBell:
        return {highPass, lowPass, highShelf, lowShelf};
    case IirAutoEqTypes::BellAndShelving:
        return {highPass, lowPass};
    case IirAutoEqTypes::BellAndHighShelf12:
        return {highPass, lowPass, lowShelf};
    default:
        return {};
    }
}

int filterTypeRank(Eqtype type)
{
    switch (type) {
    case Eqtype::HighPass6:
    case Eqtype::HighPass12:
        return -2;
    case Eqtype::LowShelf6:
    case Eqtype::LowShelf12:
        return -1;
    case Eqtype::Bell:
        return 0;
    case Eqtype::HighShelf6:
    case Eqtype::HighShelf12:
        return 1;
    case Eqtype::LowPass6:
    case Eqtype::LowPass12:
        return 2;
    case Eqtype::Allpass6:
    case Eqtype::Allpass12:
        return 3;
    }
    return 3;
}

} // namespace

DEOptimizer::DEOptimizer(const IirAutoEqParams &params)
    : m_frequencies(gridSize)
    , m_levels(gridSize)
    , m_frequencyWeights(gridSize)
    , m_numFilters(params.numFilters)
    , m_lowestFrequency(params.lowestFrequency)
    , m_excludedTypes(initiallyExcluded(params.biquadTypes))
    , m_z1(gridSize)
    , m_z2(gridSize)
{
    // 1/48-octave steps of 10^(0.3/48), half a step off 1 kHz.
    for (int k = 0; k < gridSize; ++k)
        m_frequencies(k) = 1000.0 * std::pow(10.0, (2.0 * k - 527.0) * 0.3 / 96.0);

    const double stepHz = params.meta.omegaStep / (2.0 * std::numbers::pi);
    if (!(std::isfinite(stepHz) && stepHz > 0.0))
        throw IirAutoEqError(
            QStringLiteral("The response grid has no positive frequency step (%1 rad/s).")
                .arg(params.meta.omegaStep));
    if (!(m_lowestFrequency > 0.0 && m_lowestFrequency <= 24000.0))
        throw IirAutoEqError(
            QStringLiteral("The lowest frequency %1 Hz lies outside 0 to 24000 Hz.")
                .arg(m_lowestFrequency));

    // Both lists must hold the point at or below the highest grid frequency.
    const double highestHz = m_frequencies(gridSize - 1);
    const double neededPoints = std::floor(highestHz / stepHz) + 1.0;
    const auto refuseShort = [&](const char *what, qsizetype size) {
        if (double(size) < neededPoints)
            throw IirAutoEqError(
                QStringLiteral("The %1 has %2 points; %3 are needed to reach %4 Hz.")
                    .arg(QLatin1String(what))
                    .arg(size)
                    .arg(neededPoints, 0, 'f', 0)
                    .arg(highestHz, 0, 'f', 1));
    };
    refuseShort("wanted response", params.wantedResponse.size());
    if (!params.binWeights.isEmpty())
        refuseShort("list of bin weights", params.binWeights.size());

    const auto wanted = [&](qsizetype i) {
        const double magnitude = params.wantedResponse[i];
        return std::isfinite(magnitude) && magnitude >= 0.0 ? magnitude : undefinedMagnitude;
    };
    for (int k = 0; k < gridSize; ++k) {
        const double f = m_frequencies(k);
        const double d = f / stepHz;
        const auto i = qsizetype(d);
        const double t = d - double(i);
        const qsizetype j = i + 1 < params.wantedResponse.size() ? i + 1 : i;
        const double magnitude = (1.0 - t) * wanted(i) + t * wanted(j);
        // A zero magnitude gives -inf, which the clamp turns into the floor.
        m_levels(k) = std::clamp(20.0 * std::log10(magnitude), minLevelDb, maxLevelDb);

        double weight = cWeighting(f);
        if (!params.binWeights.isEmpty()) {
            const qsizetype jw = i + 1 < params.binWeights.size() ? i + 1 : i;
            const double binWeight = (1.0 - t) * params.binWeights[i] + t * params.binWeights[jw];
            if (!std::isfinite(binWeight))
                throw IirAutoEqError(
                    QStringLiteral("The bin weight near %1 Hz is not a finite number.")
                        .arg(f, 0, 'f', 1));
            weight *= binWeight;
        }
        m_frequencyWeights(k) = weight;

        const auto [z1, z2] = BiquadFilter::delayPhasors(2.0 * std::numbers::pi * f, sampleRateHz);
        m_z1[k] = z1;
        m_z2[k] = z2;
    }
}

BiquadFilterList DEOptimizer::run(const std::function<void(int)> &passDone)
{
    // Seeded here, in the task, so that a run repeats whichever thread it lands on.
    m_random.seed(randomSeed);
    int step = 0;
    while (int(m_filters.size()) < m_numFilters) {
        optimizeNext();
        if (passDone)
            passDone(++step);
    }
    optimizeBank();
    if (passDone)
        passDone(++step);

    BiquadFilterList sorted = m_filters;
    sortByFilterType(sorted);
    return sorted;
}

void DEOptimizer::optimizeNext()
{
    static constexpr Eqtype candidateOrder[] = {Eqtype::Bell,
                                                Eqtype::HighPass12,
                                                Eqtype::LowPass12,
                                                Eqtype::HighShelf12,
                                                Eqtype::LowShelf12};

    // The biquads chosen so far stay fixed during a pass.
    const std::vector<std::complex<double>> bankResponse = response(m_filters);
    double bestCost = std::numeric_limits<double>::max();
    std::shared_ptr<BiquadFilter> chosen;
    for (const Eqtype type : candidateOrder) {
        if (type != Eqtype::Bell && m_excludedTypes.contains(int(type)))
            continue;
        const Bounds bounds = greedyBounds(type, m_lowestFrequency);
        if (!arma::all(bounds.lower <= bounds.upper)) {
            qCDebug(lcDsp) << "Auto-EQ skips" << type << "with an empty search box; lowest frequency"
                           << m_lowestFrequency << "Hz";
            continue;
        }

        optim::algo_settings_t settings;
        settings.valsBound = true;
        settings.lowerBounds = bounds.lower;
        settings.upperBounds = bounds.upper;
        settings.initLowerBounds = bounds.lower;
        settings.initUpperBounds = bounds.upper;
        settings.nPop = isTwoParameterType(type) ? 70 : 100;
        settings.nGen = 100;
        settings.mutationMethod = 2;
        settings.parF = 0.4;
        settings.parCR = 0.7;
        settings.checkFreq = 10;
        settings.errTol = 0.1;
        settings.rngSeed = m_random();

        arma::vec x(parameterCount(type), arma::fill::zeros);
        const optim::CostFunction cost = [&](const arma::vec &p, arma::vec *, void *) {
            return costOf(bankResponse, filterFromParameters(type, p).get());
        };
        optim::de(x, cost, nullptr, settings, {}, {});
        // Strictly less: on equal costs the earlier candidate stays.
        if (settings.optFnValue < bestCost) {
            bestCost = settings.optFnValue;
            chosen = filterFromParameters(type, x);
        }
    }

    if (!chosen)
        throw IirAutoEqError(QStringLiteral("No biquad type fits as biquad %1 of %2 above %3 Hz.")
                                 .arg(m_filters.size() + 1)
                                 .arg(m_numFilters)
                                 .arg(m_lowestFrequency));
    m_excludedTypes.insert(int(chosen->param().type));
    m_filters.push_back(chosen);
}

void DEOptimizer::optimizeBank()
{
    if (m_filters.empty())
        return;

    arma::vec lower;
    arma::vec upper;
    arma::vec start;
    for (const auto &filter : m_filters) {
        const Bounds bounds = refinementBounds(filter->param().type, m_lowestFrequency);
        lower = arma::join_cols(lower, bounds.lower);
        upper = arma::join_cols(upper, bounds.upper);
        // The greedy boxes of the low-pass and the high shelf ignore the lowest frequency, so
        // a start may lie below it; outside its box the transform would be undefined.
        start = arma::join_cols(
            start, arma::min(arma::max(parametersOf(*filter), bounds.lower), bounds.upper));
    }

    const auto filtersFromParameters = [&](const arma::vec &y) {
        const arma::vec x = optim::transformFromUnbounded(y, lower, upper);
        BiquadFilterList filters;
        filters.reserve(m_filters.size());
        arma::uword offset = 0;
        for (const auto &filter : m_filters) {
            const Eqtype type = filter->param().type;
            filters.push_back(filterFromParameters(type, x, offset));
            offset += parameterCount(type);
        }
        return filters;
    };

    const NelderMeadParams params{.xTolerance = 1e-4,
                                  .fTolerance = 1e-4,
                                  .maxIterationsPerDimension = 200,
                                  .maxEvaluationsPerDimension = 200,
                                  .relativeSteps = true,
                                  .absoluteStep = 0.00025,
                                  .relativeStep = 0.05};
    const NelderMeadResult result
        = nelderMeadMinimize([&](arma::vec y) { return bankCost(filtersFromParameters(y)); },
                             optim::transformToUnbounded(start, lower, upper),
                             params,
                             [](int, double, double) {});
    m_filters = filtersFromParameters(result.x);
}

double DEOptimizer::bankCost(const BiquadFilterList &filters) const
{
    return costOf(response(filters), nullptr);
}

std::vector<std::complex<double>> DEOptimizer::response(const BiquadFilterList &filters) const
{
    std::vector<std::complex<double>> result(gridSize, {1.0, 0.0});
    for (const auto &filter : filters) {
        for (int k = 0; k < gridSize; ++k)
            result[k] *= filter->responseAt(m_z1[k], m_z2[k]);
    }
    return result;
}

double DEOptimizer::costOf(const std::vector<std::complex<double>> &bankResponse,
                           const BiquadFilter *extra) const
{
    double sum = 0.0;
    for (int k = 0; k < gridSize; ++k) {
        std::complex<double> h = bankResponse[k];
        if (extra)
            h *= extra->responseAt(m_z1[k], m_z2[k]);
        // The floor makes -80 dB the lowest level a bank can reach.
        const double levelDb = 20.0 * std::log10(std::max(std::abs(h), 0.0001));
        const double error = levelDb - m_levels(k);
        sum += m_frequencyWeights(k) * error * error;
    }
    return sum / gridSize;
}

void sortByFilterType(BiquadFilterList &filters)
{
    std::sort(filters.begin(), filters.end(), [](const auto &a, const auto &b) {
        const int rankA = filterTypeRank(a->param().type);
        const int rankB = filterTypeRank(b->param().type);
        if (rankA != rankB)
            return rankA < rankB;
        return a->param().freq < b->param().freq;
    });
}

} // namespace Lzk
