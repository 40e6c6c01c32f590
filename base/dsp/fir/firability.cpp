#include "firability.h"

#include "fftbuffer.h"

#include <stdexcept>
#include <string>

namespace Lzk {

double measureFirability(const arma::cx_fvec &target,
                         const arma::fvec &window,
                         const arma::cx_fvec &plant,
                         const FftBuffer &buffer)
{
    const arma::fvec targetPower = arma::real(target % arma::conj(target));
    const float energy = arma::accu(targetPower);

    const arma::cx_fvec ideal = target / plant;
    arma::fvec impulse = buffer.irfft(ideal);
    if (window.n_elem > impulse.n_elem)
        throw std::invalid_argument("measureFirability: window of " + std::to_string(window.n_elem)
                                    + " samples is longer than the impulse response of "
                                    + std::to_string(impulse.n_elem));
    for (arma::uword i = 0; i < impulse.n_elem; ++i)
        impulse[i] = i < window.n_elem ? impulse[i] * window[i] : 0.0f;

    const arma::cx_fvec reached = buffer.rfft(impulse) % plant;
    const arma::fvec reachedPower = arma::real(reached % arma::conj(reached));
    const float error = arma::accu(arma::square(targetPower - reachedPower));
    return double(error / energy);
}

} // namespace Lzk
