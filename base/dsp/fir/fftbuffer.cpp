#include "fftbuffer.h"

#include <base/dsp/filters/samplingmetadata.h>

#include <fftw3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

namespace Lzk {

namespace {

// Estimated plans are deterministic: a design gives the same coefficients on every run.
constexpr unsigned PlannerFlags = FFTW_ESTIMATE;

struct PlanPair
{
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
};

// One pair of plans per transform length, made on first use and kept for the life of the
// process; buffers run them on their own memory through FFTW's new-array execute.
class PlanCache
{
public:
    // The mutex is made first so that it is destroyed after the cache.
    PlanCache() { fftwPlannerMutex(); }

    ~PlanCache()
    {
        const std::lock_guard lock(fftwPlannerMutex());
        for (auto &[length, plans] : m_plans) {
            fftwf_destroy_plan(plans.forward);
            fftwf_destroy_plan(plans.inverse);
        }
    }

    PlanPair plansFor(int length)
    {
        const std::lock_guard lock(fftwPlannerMutex());
        const auto found = m_plans.find(length);
        if (found != m_plans.end())
            return found->second;

        // FFTW-allocated scratch has the alignment of every buffer's own memory, which
        // new-array execution requires.
        float *samples = fftwf_alloc_real(std::size_t(length));
        fftwf_complex *spectrum = fftwf_alloc_complex(std::size_t(length / 2 + 1));
        PlanPair plans;
        if (samples && spectrum) {
            plans.forward = fftwf_plan_dft_r2c_1d(length,
                                                  samples,
                                                  spectrum,
                                                  PlannerFlags | FFTW_PRESERVE_INPUT);
            plans.inverse = fftwf_plan_dft_c2r_1d(length, spectrum, samples, PlannerFlags);
        }
        fftwf_free(samples);
        fftwf_free(spectrum);
        if (!plans.forward || !plans.inverse) {
            if (plans.forward)
                fftwf_destroy_plan(plans.forward);
            if (plans.inverse)
                fftwf_destroy_plan(plans.inverse);
            throw std::runtime_error("FFTW could not plan a transform of length "
                                     + std::to_string(length));
        }
        m_plans.emplace(length, plans);
        return plans;
    }

private:
    std::map<int, PlanPair> m_plans;
};

PlanCache &planCache()
{
    static PlanCache cache;
    return cache;
}

bool sameAlignment(const void *a, const void *b)
{
    return fftwf_alignment_of(static_cast<float *>(const_cast<void *>(a)))
           == fftwf_alignment_of(static_cast<float *>(const_cast<void *>(b)));
}

} // namespace

std::mutex &fftwPlannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

FftBuffer::FftBuffer(std::size_t binCount)
    : m_binCount(binCount)
{
    if (binCount < 2 || binCount > std::size_t(INT_MAX) / 2)
        throw std::invalid_argument("FftBuffer: " + std::to_string(binCount)
                                    + " bins cannot be transformed");
    m_length = 2 * binCount - 2;

    const PlanPair plans = planCache().plansFor(int(m_length));
    m_forward = plans.forward;
    m_inverse = plans.inverse;

    m_samples = fftwf_alloc_real(m_length);
    m_spectrum = reinterpret_cast<std::complex<float> *>(fftwf_alloc_complex(m_binCount));
    if (!m_samples || !m_spectrum) {
        fftwf_free(m_samples);
        fftwf_free(m_spectrum);
        throw std::bad_alloc();
    }
}

FftBuffer::~FftBuffer()
{
    fftwf_free(m_samples);
    fftwf_free(m_spectrum);
}

arma::cx_fvec FftBuffer::rfft(const arma::fvec &samples) const
{
    if (samples.n_elem < m_length)
        throw std::invalid_argument("FftBuffer::rfft: " + std::to_string(samples.n_elem)
                                    + " samples given, " + std::to_string(m_length) + " needed");
    arma::cx_fvec bins(m_binCount, arma::fill::none);
    rfftPadded({samples.memptr(), m_length}, {bins.memptr(), m_binCount});
    return bins;
}

void FftBuffer::rfftPadded(std::span<const float> samples,
                           std::span<std::complex<float>> bins) const
{
    if (bins.size() != m_binCount)
        throw std::invalid_argument("FftBuffer::rfftPadded: room for " + std::to_string(bins.size())
                                    + " bins, " + std::to_string(m_binCount) + " needed");
    // The forward plan leaves its input alone, so enough suitably aligned samples are
    // transformed where they are.
    float *in = m_samples;
    if (samples.size() >= m_length && sameAlignment(samples.data(), m_samples)) {
        in = const_cast<float *>(samples.data());
    } else {
        const std::size_t used = std::min(samples.size(), m_length);
        std::copy_n(samples.data(), used, m_samples); // no memcpy: data() may be null when empty
        std::fill(m_samples + used, m_samples + m_length, 0.0f);
    }

    auto *out = reinterpret_cast<fftwf_complex *>(bins.data());
    if (sameAlignment(out, m_spectrum)) {
        fftwf_execute_dft_r2c(m_forward, in, out);
    } else {
        fftwf_execute_dft_r2c(m_forward, in, reinterpret_cast<fftwf_complex *>(m_spectrum));
        std::memcpy(bins.data(), m_spectrum, m_binCount * sizeof(std::complex<float>));
    }
}

arma::fvec FftBuffer::irfft(const arma::cx_fvec &bins) const
{
    if (bins.n_elem != m_binCount)
        throw std::invalid_argument("FftBuffer::irfft: " + std::to_string(bins.n_elem)
                                    + " bins given, " + std::to_string(m_binCount) + " needed");
    // The transform overwrites its input, and the DC and Nyquist bins must be real.
    std::memcpy(m_spectrum, bins.memptr(), m_binCount * sizeof(std::complex<float>));
    m_spectrum[0].imag(0.0f);
    m_spectrum[m_binCount - 1].imag(0.0f);

    arma::fvec samples(m_length, arma::fill::none);
    float *out = samples.memptr();
    const bool direct = sameAlignment(out, m_samples);
    fftwf_execute_dft_c2r(
        m_inverse, reinterpret_cast<fftwf_complex *>(m_spectrum), direct ? out : m_samples);
    // Scaling and, where needed, the copy out in one pass. For the power-of-two lengths
    // of the standard grids the reciprocal is exact, so this equals a division.
    const float scale = 1.0f / float(m_length);
    const float *from = direct ? out : m_samples;
    for (std::size_t i = 0; i < m_length; ++i)
        out[i] = from[i] * scale;
    return samples;
}

bool FftBuffer::isCompatible(const SamplingMetaData &meta)
{
    return meta.n % 16 == 1;
}

} // namespace Lzk
