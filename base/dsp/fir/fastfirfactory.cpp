#include "fastfirfactory.h"

#include "firfilter.h"

namespace Lzk {

FastFirFactory::FastFirFactory(const SamplingMetaData &grid)
    : meta(grid)
    , buffer(grid.n)
{}

std::unique_ptr<FirFilter> FastFirFactory::build(const std::vector<float> &coeffs,
                                                 int latencySamples) const
{
    return std::make_unique<FirFilter>(meta, coeffs, buffer, latencySamples);
}

} // namespace Lzk
