#pragma once

#include <QtGlobal>

#include <array>
#include <memory>

struct evp_cipher_ctx_st;

namespace Lzk {

// AES for 128-, 192- and 256-bit keys in ECB, CBC and 1-bit CFB mode. The padded
// operations add and strip PKCS #7 padding; the block operations take whole blocks
// and a length in bits. One object serves one direction; every call of CBC or CFB
// starts its chain from the initialisation vector given to init().
class Rijndael final
{
  public:
    enum Mode : int { ECB = 0, CBC = 1, CFB1 = 2 };
    enum Direction : int { Encrypt = 0, Decrypt = 1 };
    enum KeyLength : int { Key16Bytes = 0, Key24Bytes = 1, Key32Bytes = 2 };

    // Negative results of the operations; init() returns Success or one of them.
    enum Result : int {
        Success = 0,
        UnsupportedMode = -1,
        UnsupportedDirection = -2,
        UnsupportedKeyLength = -3,
        BadKey = -4,
        NotInitialized = -5,
        BadDirection = -6,
        CorruptedData = -7,
    };

    static constexpr int BlockBytes = 16;

    Rijndael();
    ~Rijndael();
    Rijndael(const Rijndael &) = delete;
    Rijndael &operator=(const Rijndael &) = delete;

    // key holds 16, 24 or 32 bytes as keyLength says; initVector 16 bytes or nullptr for zeros.
    int init(Mode mode,
             Direction direction,
             const quint8 *key,
             KeyLength keyLength,
             const quint8 *initVector = nullptr);

    // Whole blocks only (trailing bits are ignored); returns the number of bits processed.
    int blockEncrypt(const quint8 *input, int inputLengthBits, quint8 *outBuffer);
    int blockDecrypt(const quint8 *input, int inputLengthBits, quint8 *outBuffer);

    // outBuffer must hold 16 * (inputOctets / 16 + 1) bytes; returns the bytes written.
    int padEncrypt(const quint8 *input, int inputOctets, quint8 *outBuffer);
    // outBuffer must hold inputOctets bytes; returns the plaintext length.
    int padDecrypt(const quint8 *input, int inputOctets, quint8 *outBuffer);

    int rounds() const { return m_rounds; }

  private:
    struct CtxDeleter
    {
        void operator()(evp_cipher_ctx_st *ctx) const;
    };

    int checkReady(Direction wanted) const;
    bool restartChain();
    bool run(const quint8 *input, int octets, quint8 *output);
    int runWholeBlocks(Direction direction,
                       const quint8 *input,
                       int inputLengthBits,
                       quint8 *outBuffer);

    int m_state = 1;
    Mode m_mode = ECB;
    Direction m_direction = Encrypt;
    std::array<quint8, BlockBytes> m_initVector{};
    int m_rounds = 0;
    // Holds the expanded key (for decryption, the inverse cipher's round keys).
    std::unique_ptr<evp_cipher_ctx_st, CtxDeleter> m_ctx;
};

} // namespace Lzk
