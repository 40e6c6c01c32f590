#include <base/dsp/autoeq/deoptimizer.h>
#include <base/dsp/autoeq/iirautoeq.h>

#include <gtest/gtest.h>

#include <QFuture>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <vector>

using namespace Lzk;

namespace {

constexpr double pi = std::numbers::pi;
const SamplingMetaData grid48k = SamplingMetaData::standard(48000.0);
const double notANumber = std::numeric_limits<double>::quiet_NaN();

double magnitudeOf(const std::vector<BiquadParam> &sections, double frequencyHz)
{
    double magnitude = 1.0;
    for (const BiquadParam &section : sections)
        magnitude *= std::abs(BiquadFilter(section, grid48k, BiquadFilter::DefaultCoeffs)
                                  .valueAt(2.0 * pi * frequencyHz));
    return magnitude;
}

// The wanted magnitude of a chain of known sections on the standard 48 kHz grid.
QList<double> wantedFrom(const std::vector<BiquadParam> &sections)
{
    const double stepHz = grid48k.omegaStep / (2.0 * pi);
    QList<double> wanted;
    for (std::uint64_t i = 0; i < grid48k.n; ++i)
        wanted.append(magnitudeOf(sections, double(i) * stepHz));
    return wanted;
}

QList<double> constantList(double value, qsizetype size = qsizetype(grid48k.n))
{
    return QList<double>(size, value);
}

IirAutoEqParams paramsFor(const QList<double> &wanted, int numFilters, IirAutoEqTypes types)
{
    IirAutoEqParams params;
    params.wantedResponse = wanted;
    params.numFilters = numFilters;
    params.biquadTypes = int(types);
    return params;
}

BiquadFilterList resultOf(QFuture<BiquadFilterList> future)
{
    future.waitForFinished();
    EXPECT_EQ(future.resultCount(), 1);
    return future.result();
}

QString errorOf(QFuture<BiquadFilterList> future)
{
    try {
        future.waitForFinished();
    } catch (const Exception &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}

// C-weighting as a linear factor, without the normalisation to 1 kHz.
double cWeighting(double frequencyHz)
{
    const double f2 = frequencyHz * frequencyHz;
    return f2 * 12194.0 * 12194.0 / ((f2 + 12194.0 * 12194.0) * (f2 + 20.6 * 20.6));
}

// The C-weighted RMS of the dB error over the auto-EQ grid.
double cWeightedRmsErrorDb(const BiquadFilterList &fitted, const std::vector<BiquadParam> &wanted)
{
    std::vector<BiquadParam> fittedParams;
    for (const auto &filter : fitted)
        fittedParams.push_back(filter->param());
    double sum = 0.0;
    double weights = 0.0;
    for (int k = 0; k < DEOptimizer::gridSize; ++k) {
        const double f = 1000.0 * std::pow(10.0, (2.0 * k - 527.0) * 0.3 / 96.0);
        const double weight = cWeighting(f);
        const double error = 20.0 * std::log10(magnitudeOf(fittedParams, f))
                             - 20.0 * std::log10(magnitudeOf(wanted, f));
        sum += weight * error * error;
        weights += weight;
    }
    return std::sqrt(sum / weights);
}

int rankOf(Eqtype type)
{
    switch (type) {
    case Eqtype::HighPass12:
        return 0;
    case Eqtype::LowShelf12:
        return 1;
    case Eqtype::Bell:
        return 2;
    case Eqtype::HighShelf12:
        return 3;
    case Eqtype::LowPass12:
        return 4;
    default:
        return 5;
    }
}

void expectReadingOrder(const BiquadFilterList &filters)
{
    for (std::size_t i = 1; i < filters.size(); ++i) {
        const BiquadParam &a = filters[i - 1]->param();
        const BiquadParam &b = filters[i]->param();
        EXPECT_LE(rankOf(a.type), rankOf(b.type)) << "at " << i;
        if (a.type == b.type) {
            EXPECT_LE(a.freq, b.freq) << "at " << i;
        }
    }
}

const std::vector<BiquadParam> threeBells = {
    {180.0, Eqtype::Bell, 2.0, 6.0},
    {1200.0, Eqtype::Bell, 1.5, -8.0},
    {6000.0, Eqtype::Bell, 3.0, 4.0},
};

} // namespace

TEST(IirAutoEq, fitsThreeKnownBells)
{
    const IirAutoEqParams params = paramsFor(wantedFrom(threeBells), 3, IirAutoEqTypes::OnlyBell);
    QFuture<BiquadFilterList> future = computeIirAutoEq(params);
    const BiquadFilterList fitted = resultOf(future);

    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_LE(cWeightedRmsErrorDb(fitted, threeBells), 0.5);
    for (const auto &filter : fitted) {
        const BiquadParam &p = filter->param();
        EXPECT_EQ(p.type, Eqtype::Bell);
        EXPECT_GE(p.freq, params.lowestFrequency);
        EXPECT_LE(p.freq, 24000.0);
        EXPECT_GE(p.q, 0.1);
        EXPECT_LE(p.q, 100.0);
        EXPECT_GE(p.gain, -80.0);
        EXPECT_LE(p.gain, 20.0);
    }
    expectReadingOrder(fitted);
    EXPECT_EQ(future.progressMaximum(), 4);
    EXPECT_EQ(future.progressValue(), 4);
}

// Two runs at once land on different pool threads and still agree to the last bit.
TEST(IirAutoEq, sameInputGivesSameBiquads)
{
    const IirAutoEqParams params
        = paramsFor(wantedFrom(threeBells), 2, IirAutoEqTypes::BellAndHighShelf12);
    QFuture<BiquadFilterList> first = computeIirAutoEq(params);
    QFuture<BiquadFilterList> second = computeIirAutoEq(params);
    const BiquadFilterList a = resultOf(first);
    const BiquadFilterList b = resultOf(second);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->param(), b[i]->param());
        EXPECT_EQ(a[i]->coeffs(), b[i]->coeffs());
    }
}

TEST(IirAutoEq, noFiltersGivesEmptyBank)
{
    EXPECT_TRUE(
        resultOf(computeIirAutoEq(paramsFor(constantList(2.0), 0, IirAutoEqTypes::AllBiquadTypes)))
            .empty());
}

// Single-use types appear at most once, bells fill the rest, and the result reads high-pass,
// low shelf, bells by frequency, high shelf, low-pass.
TEST(IirAutoEq, allTypesUseEachSingleUseTypeOnce)
{
    const std::vector<BiquadParam> wanted = {
        {60.0, Eqtype::HighPass12, 0.7, 0.0},
        {250.0, Eqtype::LowShelf12, 0.7, 6.0},
        {900.0, Eqtype::Bell, 2.0, -6.0},
        {3000.0, Eqtype::Bell, 4.0, 5.0},
        {15000.0, Eqtype::LowPass12, 0.7, 0.0},
    };
    const BiquadFilterList fitted = resultOf(
        computeIirAutoEq(paramsFor(wantedFrom(wanted), 6, IirAutoEqTypes::AllBiquadTypes)));
    ASSERT_EQ(fitted.size(), 6u);
    std::map<Eqtype, int> counts;
    for (const auto &filter : fitted)
        ++counts[filter->param().type];
    for (const Eqtype type :
         {Eqtype::HighPass12, Eqtype::LowPass12, Eqtype::HighShelf12, Eqtype::LowShelf12}) {
        EXPECT_LE(counts[type], 1) << int(type);
    }
    expectReadingOrder(fitted);
    EXPECT_LE(cWeightedRmsErrorDb(fitted, wanted), 1.0);
}

// The low-pass and high-shelf boxes of the greedy stage reach below a high lowest frequency;
// the refinement must still start inside its own box and end above that frequency.
TEST(IirAutoEq, highLowestFrequencyHoldsAfterRefinement)
{
    IirAutoEqParams params = paramsFor(
        wantedFrom({{2200.0, Eqtype::LowPass12, 0.7, 0.0}}), 1, IirAutoEqTypes::AllBiquadTypes);
    params.lowestFrequency = 3000.0;
    const BiquadFilterList fitted = resultOf(computeIirAutoEq(params));
    ASSERT_EQ(fitted.size(), 1u);
    // ln and exp may leave the frequency an ulp off the limit.
    EXPECT_GE(fitted[0]->param().freq, 3000.0 * (1.0 - 1e-12));
}

TEST(IirAutoEq, inputThatCannotBeFittedEndsWithError)
{
    struct Case
    {
        const char *name;
        std::function<void(IirAutoEqParams &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"short wanted response",
         [](auto &p) { p.wantedResponse = constantList(1.0, 7000); },
         "wanted response has 7000 points; 7697 are needed to reach 22548.9 Hz"},
        {"short bin weights",
         [](auto &p) { p.binWeights = constantList(1.0, 100); },
         "list of bin weights has 100 points"},
        {"NaN bin weight",
         [](auto &p) {
             p.binWeights = constantList(1.0);
             p.binWeights[338] = notANumber; // read for 992.8 Hz
         },
         "is not a finite number"},
        {"grid without a step",
         [](auto &p) { p.meta = SamplingMetaData(); },
         "no positive frequency step"},
        {"lowest frequency zero",
         [](auto &p) { p.lowestFrequency = 0.0; },
         "outside 0 to 24000 Hz"},
        {"lowest frequency NaN",
         [](auto &p) { p.lowestFrequency = notANumber; },
         "outside 0 to 24000 Hz"},
        {"lowest frequency above Nyquist", [](auto &p) { p.lowestFrequency = 25000.0; }, "outside"},
        // The bell's box lies above 20 kHz and no other type is allowed: no pass can add one.
        {"no type fits above the lowest frequency",
         [](auto &p) { p.lowestFrequency = 21000.0; },
         "No biquad type fits as biquad 1 of 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IirAutoEqParams params = paramsFor(constantList(2.0), 2, IirAutoEqTypes::OnlyBell);
        c.change(params);
        const QString message = errorOf(computeIirAutoEq(params));
        EXPECT_TRUE(message.startsWith(QStringLiteral("Auto-EQ: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << message.toStdString();
    }
}

TEST(DEOptimizer, frequencyGrid)
{
    const DEOptimizer optimizer(paramsFor(constantList(1.0), 1, IirAutoEqTypes::OnlyBell));
    const arma::vec &f = optimizer.frequencies();
    ASSERT_EQ(f.n_elem, 481u);
    EXPECT_NEAR(f(0), 22.549, 1e-3);
    EXPECT_NEAR(f(263), 992.8, 0.05);
    EXPECT_NEAR(f(264), 1007.2, 0.05);
    EXPECT_NEAR(f(480), 22548.9, 0.05);
    EXPECT_NEAR(f(1) / f(0), std::pow(10.0, 0.3 / 48.0), 1e-12);
}

// Wanted magnitudes become dB within [-40, +40]; what is no magnitude counts as -40 dB.
TEST(DEOptimizer, wantedLevels)
{
    struct Case
    {
        double magnitude;
        double levelDb;
    };
    const Case cases[] = {
        {1.0, 0.0},
        {2.0, 20.0 * std::log10(2.0)},
        {0.5, 20.0 * std::log10(0.5)},
        {1000.0, 40.0},
        {0.001, -40.0},
        {0.0, -40.0},
        {-1.0, -40.0},
        {notANumber, -40.0},
        {std::numeric_limits<double>::infinity(), -40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.magnitude);
        const DEOptimizer optimizer(
            paramsFor(constantList(c.magnitude), 1, IirAutoEqTypes::OnlyBell));
        EXPECT_NEAR(optimizer.levels().min(), c.levelDb, 1e-9);
        EXPECT_NEAR(optimizer.levels().max(), c.levelDb, 1e-9);
    }
}

// Both lists are read between their points: a ramp over the point index reads back the
// fractional index of each grid frequency.
TEST(DEOptimizer, interpolatesBetweenPointsAndWeights)
{
    const double stepHz = grid48k.omegaStep / (2.0 * pi);
    QList<double> ramp;
    for (std::uint64_t i = 0; i < grid48k.n; ++i)
        ramp.append(1.0 + double(i) / 100.0);

    IirAutoEqParams params = paramsFor(ramp, 1, IirAutoEqTypes::OnlyBell);
    const DEOptimizer unweighted(params);
    params.binWeights = ramp;
    const DEOptimizer weighted(params);

    for (const int k : {0, 100, 263, 400, 480}) {
        SCOPED_TRACE(k);
        const double f = unweighted.frequencies()(k);
        const double fractionalIndex = f / stepHz;
        const double cWeight = cWeighting(f);
        EXPECT_NEAR(unweighted.levels()(k),
                    std::min(20.0 * std::log10(1.0 + fractionalIndex / 100.0), 40.0),
                    1e-9);
        EXPECT_NEAR(unweighted.frequencyWeights()(k), cWeight, 1e-12);
        EXPECT_NEAR(
            weighted.frequencyWeights()(k), cWeight * (1.0 + fractionalIndex / 100.0), 1e-9);
    }
    EXPECT_NEAR(unweighted.frequencyWeights()(263), 0.9929, 1e-3);
}

TEST(DEOptimizer, excludedTypesFromChoice)
{
    struct Case
    {
        int biquadTypes;
        std::set<int> excluded;
    };
    const Case cases[] = {
        {0, {}},
        {1, {3, 1, 8, 6}},
        {2, {3, 1}},
        {3, {3, 1, 6}},
        {17, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.biquadTypes);
        IirAutoEqParams params = paramsFor(constantList(1.0), 1, IirAutoEqTypes::AllBiquadTypes);
        params.biquadTypes = c.biquadTypes;
        EXPECT_EQ(DEOptimizer(params).excludedTypes(), c.excluded);
    }
}

TEST(DEOptimizer, bankCostIsWeightedSquaredDbError)
{
    // Wanted +6 dB everywhere: a flat bank misses by that much at every point.
    const DEOptimizer flatWanted(paramsFor(constantList(2.0), 1, IirAutoEqTypes::OnlyBell));
    const double miss = 20.0 * std::log10(2.0);
    EXPECT_NEAR(
        flatWanted.bankCost({}), arma::mean(flatWanted.frequencyWeights()) * miss * miss, 1e-9);

    // A bank that is the wanted response misses by no more than the reading between points.
    const DEOptimizer bells(paramsFor(wantedFrom(threeBells), 3, IirAutoEqTypes::OnlyBell));
    BiquadFilterList exact;
    for (const BiquadParam &p : threeBells)
        exact.push_back(std::make_shared<BiquadFilter>(p, grid48k, BiquadFilter::DefaultCoeffs));
    EXPECT_LT(bells.bankCost(exact), 1e-4);
    EXPECT_GT(bells.bankCost({exact[0], exact[2]}), 1.0);
}

// With a lowest frequency above 1 kHz the high-pass box is empty: the pass tries the other
// types instead of searching an inverted box.
TEST(DEOptimizer, skipsTypeWhoseBoxIsEmpty)
{
    IirAutoEqParams params = paramsFor(
        wantedFrom({{1100.0, Eqtype::HighPass12, 0.7, 0.0}}), 1, IirAutoEqTypes::AllBiquadTypes);
    params.lowestFrequency = 1500.0;
    DEOptimizer optimizer(params);
    optimizer.optimizeNext();
    ASSERT_EQ(optimizer.filters().size(), 1u);
    const Eqtype chosen = optimizer.filters()[0]->param().type;
    EXPECT_NE(chosen, Eqtype::HighPass12);
    EXPECT_TRUE(optimizer.excludedTypes().contains(int(chosen)));
    EXPECT_LT(optimizer.bankCost(optimizer.filters()), optimizer.bankCost({}));
}

TEST(DEOptimizer, sortByFilterTypeReadsFromLowToHigh)
{
    const auto make = [](Eqtype type, double freq) {
        return std::make_shared<BiquadFilter>(
            freq, type, 1.0, 3.0, grid48k, BiquadFilter::DefaultCoeffs);
    };
    BiquadFilterList filters = {
        make(Eqtype::Allpass12, 500.0),
        make(Eqtype::LowPass12, 16000.0),
        make(Eqtype::Bell, 4000.0),
        make(Eqtype::HighShelf12, 8000.0),
        make(Eqtype::LowShelf6, 200.0),
        make(Eqtype::Bell, 300.0),
        make(Eqtype::HighPass6, 40.0),
        make(Eqtype::HighPass12, 30.0),
        make(Eqtype::LowPass6, 12000.0),
    };
    sortByFilterType(filters);
    const std::vector<std::pair<Eqtype, double>> expected = {
        {Eqtype::HighPass12, 30.0},
        {Eqtype::HighPass6, 40.0},
        {Eqtype::LowShelf6, 200.0},
        {Eqtype::Bell, 300.0},
        {Eqtype::Bell, 4000.0},
        {Eqtype::HighShelf12, 8000.0},
        {Eqtype::LowPass6, 12000.0},
        {Eqtype::LowPass12, 16000.0},
        {Eqtype::Allpass12, 500.0},
    };
    ASSERT_EQ(filters.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(filters[i]->param().type, expected[i].first) << i;
        EXPECT_EQ(filters[i]->param().freq, expected[i].second) << i;
    }
}
