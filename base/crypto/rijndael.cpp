#include "rijndael.h"

#include <openssl/evp.h>

#include <cstring>

namespace Lzk {

namespace {

const EVP_CIPHER *cipherFor(Rijndael::Mode mode, Rijndael::KeyLength keyLength)
{
    switch (mode) {
    case Rijndael::ECB:
        return keyLength == Rijndael::Key16Bytes   ? EVP_aes_128_ecb()
               : keyLength == Rijndael::Key24Bytes ? EVP_aes_192_ecb()
                                                   : EVP_aes_256_ecb();
    case Rijndael::CBC:
        return keyLength == Rijndael::Key16Bytes   ? EVP_aes_128_cbc()
               : keyLength == Rijndael::Key24Bytes ? EVP_aes_192_cbc()
                                                   : EVP_aes_256_cbc();
    case Rijndael::CFB1:
        return keyLength == Rijndael::Key16Bytes   ? EVP_aes_128_cfb1()
               : keyLength == Rijndael::Key24Bytes ? EVP_aes_192_cfb1()
                                                   : EVP_aes_256_cfb1();
    }
    return nullptr;
}

} // namespace

void Rijndael::CtxDeleter::operator()(evp_cipher_ctx_st *ctx) const
{
    // Frees and wipes the key schedule.
    EVP_CIPHER_CTX_free(ctx);
}

Rijndael::Rijndael() = default;
Rijndael::~Rijndael() = default;

int Rijndael::init(Mode mode,
                   Direction direction,
                   const quint8 *key,
                   KeyLength keyLength,
                   const quint8 *initVector)
{
    m_state = 1;
    m_ctx.reset();

    if (mode < ECB || mode > CFB1)
        return UnsupportedMode;
    m_mode = mode;
    if (direction < Encrypt || direction > Decrypt)
        return UnsupportedDirection;
    m_direction = direction;

    if (initVector)
        std::memcpy(m_initVector.data(), initVector, BlockBytes);
    else
        m_initVector.fill(0);

    if (keyLength < Key16Bytes || keyLength > Key32Bytes)
        return UnsupportedKeyLength;
    m_rounds = 10 + 2 * keyLength;

    if (!key)
        return BadKey;

    std::unique_ptr<evp_cipher_ctx_st, CtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(),
                             cipherFor(mode, keyLength),
                             nullptr,
                             key,
                             m_initVector.data(),
                             direction == Encrypt ? 1 : 0)
               != 1)
        return BadKey;
    // Padding is ours: PKCS #7 on whole blocks, and the block operations take none.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);

    m_ctx = std::move(ctx);
    m_state = 0;
    return Success;
}

int Rijndael::checkReady(Direction wanted) const
{
    if (m_state != 0)
        return NotInitialized;
    if (m_direction != wanted)
        return BadDirection;
    return Success;
}

bool Rijndael::restartChain()
{
    return EVP_CipherInit_ex(m_ctx.get(), nullptr, nullptr, nullptr, m_initVector.data(), -1) == 1;
}

bool Rijndael::run(const quint8 *input, int octets, quint8 *output)
{
    if (octets == 0)
        return true;
    int written = 0;
    return EVP_CipherUpdate(m_ctx.get(), output, &written, input, octets) == 1 && written == octets;
}

int Rijndael::blockEncrypt(const quint8 *input, int inputLengthBits, quint8 *outBuffer)
{
    return runWholeBlocks(Encrypt, input, inputLengthBits, outBuffer);
}

int Rijndael::blockDecrypt(const quint8 *input, int inputLengthBits, quint8 *outBuffer)
{
    return runWholeBlocks(Decrypt, input, inputLengthBits, outBuffer);
}

int Rijndael::runWholeBlocks(Direction direction,
                             const quint8 *input,
                             int inputLengthBits,
                             quint8 *outBuffer)
{
    if (const int code = checkReady(direction); code != Success)
        return code;
    if (!input || inputLengthBits <= 0)
        return 0;
    const int blocks = inputLengthBits / (8 * BlockBytes);
    if (!restartChain() || !run(input, blocks * BlockBytes, outBuffer))
        return NotInitialized;
    return blocks * 8 * BlockBytes;
}

int Rijndael::padEncrypt(const quint8 *input, int inputOctets, quint8 *outBuffer)
{
    if (const int code = checkReady(Encrypt); code != Success)
        return code;
    if (!input || inputOctets < 0)
        return 0;
    if (m_mode != ECB && m_mode != CBC)
        return UnsupportedMode;

    const int wholeBlocks = inputOctets / BlockBytes;
    const int rest = inputOctets - wholeBlocks * BlockBytes;
    const int pad = BlockBytes - rest;
    std::array<quint8, BlockBytes> last;
    std::memcpy(last.data(), input + wholeBlocks * BlockBytes, rest);
    std::memset(last.data() + rest, pad, pad);

    if (!restartChain() || !run(input, wholeBlocks * BlockBytes, outBuffer)
        || !run(last.data(), BlockBytes, outBuffer + wholeBlocks * BlockBytes))
        return NotInitialized;
    return (wholeBlocks + 1) * BlockBytes;
}

int Rijndael::padDecrypt(const quint8 *input, int inputOctets, quint8 *outBuffer)
{
    if (const int code = checkReady(Decrypt); code != Success)
        return code;
    if (!input || inputOctets <= 0)
        return 0;
    if (inputOctets % BlockBytes != 0)
        return CorruptedData;
    if (m_mode != ECB && m_mode != CBC)
        return UnsupportedMode;

    if (!restartChain() || !run(input, inputOctets, outBuffer))
        return NotInitialized;

    const int pad = outBuffer[inputOctets - 1];
    if (pad < 1 || pad > BlockBytes)
        return CorruptedData;
    for (int i = inputOctets - pad; i < inputOctets; ++i) {
        if (outBuffer[i] != pad)
            return CorruptedData;
    }
    return inputOctets - pad;
}

} // namespace Lzk
