#include <base/dsp/beam/beamsteeringmultibeamfilter.h>
#include <base/dsp/beam/multigaindelayphasefilter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

using namespace Lzk;

namespace {

const SamplingMetaData grid96k = SamplingMetaData::standard(96000.0);

double omegaOf(double frequencyHz)
{
    return 2.0 * std::numbers::pi * frequencyHz;
}

void expectComplexNear(std::complex<double> got, std::complex<double> expected, double tolerance)
{
    EXPECT_NEAR(got.real(), expected.real(), tolerance);
    EXPECT_NEAR(got.imag(), expected.imag(), tolerance);
}

MultiGainDelayPhaseFilter solutionOf(std::initializer_list<double> gains)
{
    MultiGainDelayPhaseFilter solution;
    double delay = 0.001;
    for (const double gain : gains) {
        solution.addGainDelayPhaseFilter(std::make_shared<GainDelayPhaseFilter>(
            SamplingMetaData::standard(48000.0), delay, gain, 0.1));
        delay += 0.001;
    }
    return solution;
}

} // namespace

TEST(MultiGainDelayPhaseFilter, parameterSetsBecomePathsThatSum)
{
    MultiGainDelayPhaseFilter solution;
    solution.addParameterSet({2.0, 4.0, 0.25, 0.001, 0.3, 0.5, 0.0}, 0.5, 1.0);
    solution.addParameterSet({-1.0, 0.0, 0.0, 0.002, 0.0, 0.0, 0.0}, 0.0, 0.0);
    ASSERT_EQ(solution.filters.size(), 2u);
    ASSERT_EQ(solution.gainDelayPhaseFilters.size(), 2u);
    EXPECT_EQ(solution.filters[1].get(), solution.gainDelayPhaseFilters[1].get());

    const GainDelayPhaseFilter *first = solution.gainDelayPhaseFilter(0);
    EXPECT_NEAR(first->gain, 2.0 * std::exp(-0.0625 * 4.0 - 1.0 * 0.5), 1e-12);
    EXPECT_EQ(first->delay, 0.001);
    EXPECT_EQ(first->phase, 0.3);
    EXPECT_EQ(first->samplingMetaData(), SamplingMetaData::standard(48000.0));
    // Unlike the patched filter, the path keeps a negative gain; its polar value is NaN.
    EXPECT_EQ(solution.gainDelayPhaseFilter(1)->gain, -1.0);
    EXPECT_TRUE(std::isnan(solution.gainDelayPhaseFilter(1)->valueAt(1000.0).real()));

    MultiGainDelayPhaseFilter positive = solutionOf({0.5, 2.0});
    const double omega = omegaOf(700.0);
    expectComplexNear(positive.valueAt(omega),
                      std::polar(0.5, 0.1 - omega * 0.001) + std::polar(2.0, 0.1 - omega * 0.002),
                      1e-12);
    EXPECT_THROW(positive.gainDelayPhaseFilter(2), std::out_of_range);
    EXPECT_THROW(positive.gainDelayPhaseFilter(-1), std::out_of_range);
}

TEST(BeamsteeringMultiBeamFilter, makesTheBeamsOnTheirGridAndAnswersTheirSum)
{
    BeamsteeringMultiBeamFilter filter(Interpolation::Linear, 2, grid96k);
    ASSERT_EQ(filter.beams.size(), 2u);
    ASSERT_EQ(filter.filters.size(), 2u);
    EXPECT_EQ(filter.filters[0].get(), filter.beams[0].get());
    EXPECT_EQ(filter.samplingMetaData(), SamplingMetaData::standard(48000.0));
    EXPECT_EQ(filter.patchedModulationFilter(1)->samplingMetaData(), grid96k);
    EXPECT_THROW(filter.patchedModulationFilter(2), std::out_of_range);
    EXPECT_THROW(filter.patchedModulationFilter(-1), std::out_of_range);

    const MultiGainDelayPhaseFilter low = solutionOf({1.0, 0.5});
    const MultiGainDelayPhaseFilter high = solutionOf({3.0, 0.25});
    filter.addFilterForFreq(100.0, &low);
    filter.addFilterForFreq(1000.0, &high);
    const BeamsteeringPatchedModulationFilter &beam1 = *filter.patchedModulationFilter(1);
    EXPECT_EQ(beam1.gains()(1), 0.25);
    EXPECT_EQ(beam1.delays()(0), 0.002);
    EXPECT_EQ(beam1.phi0s()(0), 0.1);
    for (const double f : {20.0, 300.0, 5000.0}) {
        SCOPED_TRACE(f);
        const double omega = omegaOf(f);
        expectComplexNear(filter.valueAt(omega),
                          filter.beams[0]->valueAt(omega) + filter.beams[1]->valueAt(omega),
                          1e-15);
    }

    EXPECT_TRUE(BeamsteeringMultiBeamFilter(Interpolation::Linear, 0, grid96k).beams.empty());
    EXPECT_TRUE(BeamsteeringMultiBeamFilter(Interpolation::Linear, -3, grid96k).filters.empty());
}

TEST(BeamsteeringMultiBeamFilter, settingsReachEveryBeam)
{
    BeamsteeringMultiBeamFilter filter(Interpolation::Linear, 3, grid96k);
    filter.setItpStrategy(Interpolation::BarycentricRational);
    filter.setItpGauss(true, 0.7, -1.2);
    filter.setTightenUlf(true);
    for (const auto &beam : filter.beams) {
        EXPECT_EQ(beam->itpStrategy, Interpolation::BarycentricRational);
        EXPECT_TRUE(beam->itpGauss);
        EXPECT_EQ(beam->gaussPos1, 0.7);
        EXPECT_EQ(beam->gaussPos2, -1.2);
        EXPECT_TRUE(beam->isUlfTightened());
        EXPECT_EQ(beam->gains().n_elem, 1u);
    }
}

TEST(BeamsteeringMultiBeamFilter, tooFewPathsOrTooManySetsChangeNothing)
{
    BeamsteeringMultiBeamFilter filter(Interpolation::Linear, 2, grid96k);
    const MultiGainDelayPhaseFilter onePath = solutionOf({1.0});
    EXPECT_THROW(filter.addFilterForFreq(100.0, &onePath), std::out_of_range);
    const std::vector<ProfileDelayPhaseParameterSet> threeSets(3, {1.0});
    EXPECT_THROW(filter.addMultiParameterSet(100.0, threeSets), std::out_of_range);
    for (const auto &beam : filter.beams) {
        EXPECT_TRUE(beam->logOmgs().is_empty());
        EXPECT_TRUE(beam->sharpness1s().is_empty());
    }

    // Fewer sets than beams fill the first beams only.
    filter.addMultiParameterSet(100.0, {{2.0, 1.0, 0.5, 0.001, 0.0, 0.0, 0.0}});
    EXPECT_EQ(filter.beams[0]->sharpness1s().n_elem, 1u);
    EXPECT_EQ(filter.beams[0]->centre1s()(0), 0.5);
    EXPECT_TRUE(filter.beams[1]->gains().is_empty());
}
