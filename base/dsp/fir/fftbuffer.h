#pragma once

#include <armadillo>

#include <complex>
#include <cstddef>
#include <mutex>
#include <span>

struct fftwf_plan_s;

namespace Lzk {

struct SamplingMetaData;

// Real FFT of fixed size for spectra of n bins from 0 Hz to half the sample rate; the
// transform length is N = 2n - 2. The plans are shared per size, the work memory is the
// buffer's own, so one buffer serves one thread at a time.
class FftBuffer final
{
public:
    // Throws std::invalid_argument for fewer than 2 bins or a length FFTW cannot take.
    explicit FftBuffer(std::size_t binCount);
    ~FftBuffer();

    FftBuffer(const FftBuffer &) = delete;
    FftBuffer &operator=(const FftBuffer &) = delete;

    std::size_t binCount() const noexcept { return m_binCount; }
    std::size_t transformLength() const noexcept { return m_length; }

    // Forward transform of the first N samples, unscaled: a unit impulse gives 1 in every
    // bin. Throws std::invalid_argument for fewer than N samples.
    arma::cx_fvec rfft(const arma::fvec &samples) const;
    // Inverse transform scaled by 1/N, so irfft(rfft(x)) restores x. The imaginary parts
    // of the first and the last bin are ignored. Throws std::invalid_argument unless
    // exactly n bins are given.
    arma::fvec irfft(const arma::cx_fvec &bins) const;

    // The forward transform of samples cut or zero-padded to N, written into n bins;
    // spares the FIR filters a padded copy and a result column. Throws
    // std::invalid_argument unless bins holds exactly n values.
    void rfftPadded(std::span<const float> samples, std::span<std::complex<float>> bins) const;

    // The grids whose transform length is a multiple of 32; the measurement list takes
    // only these.
    static bool isCompatible(const SamplingMetaData &meta);

private:
    std::size_t m_binCount = 0;
    std::size_t m_length = 0;
    fftwf_plan_s *m_forward = nullptr; // owned by the process-wide plan cache
    fftwf_plan_s *m_inverse = nullptr;
    float *m_samples = nullptr;                // N floats, FFTW-aligned
    std::complex<float> *m_spectrum = nullptr; // n bins, FFTW-aligned
};

// The FFTW planner is not thread-safe: every plan in the program is made and destroyed
// under this mutex. Executing a plan needs no lock.
std::mutex &fftwPlannerMutex();

} // namespace Lzk
