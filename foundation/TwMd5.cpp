/*
 * Computes MD5 digests through OpenSSL's EVP interface and returns them as lower-case hex text.
 * Both entry points get a fresh context from NewMd5, feed it bytes (all at once, or a file in 64
 * KiB blocks), and then call Finish, which turns the raw digest into text. Any OpenSSL failure
 * ends in an empty string. TwMd5ErrorText maps numeric codes, including the values of TwMd5Result
 * (2, 3, 4), to log messages.
 */
#include "TwMd5.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <memory>

namespace {

struct MdContextFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using MdContext = std::unique_ptr<EVP_MD_CTX, MdContextFree>;

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Each byte becomes two digits, high nibble first: 0xA7 gives "a7", so the 16 bytes of an MD5
// digest give 32 characters.
std::string Hex(const unsigned char* bytes, unsigned length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned i = 0; i < length; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

MdContext NewMd5() {
    MdContext ctx(EVP_MD_CTX_new());
    // A context that fails to initialise is freed and returned as null, so callers only have to
    // test for null.
    if (ctx && EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) ctx.reset();
    return ctx;
}

std::string Finish(EVP_MD_CTX* ctx) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned length = 0;
    // Failure is reported as an empty string, which TwMd5OfFile relies on; a real digest is never
    // empty.
    if (EVP_DigestFinal_ex(ctx, md.data(), &length) != 1) return {};
    return Hex(md.data(), length);
}

}  // namespace

std::string TwMd5OfBytes(std::string_view bytes) {
    const MdContext ctx = NewMd5();
    if (!ctx || EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1) return {};
    return Finish(ctx.get());
}

TwMd5Result TwMd5OfFile(const std::filesystem::path& file, std::string& digest) {
    digest.clear();
    // An empty path is refused before fopen, so it reports MissingInput rather than OpenFailed.
    if (file.empty()) return TwMd5Result::MissingInput;
    const std::unique_ptr<std::FILE, FileClose> in(std::fopen(file.c_str(), "rb"));
    if (!in) return TwMd5Result::OpenFailed;
    const MdContext ctx = NewMd5();
    if (!ctx) return TwMd5Result::ReadFailed;
    std::array<char, 64 * 1024> buffer{};
    size_t got = 0;
    // fread returns 0 both at end of file and on a read error, and the ferror check below tells
    // the two apart. An empty file skips the loop and yields the digest of no bytes.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), got) != 1) return TwMd5Result::ReadFailed;
    }
    if (std::ferror(in.get())) return TwMd5Result::ReadFailed;
    digest = Finish(ctx.get());
    return digest.empty() ? TwMd5Result::ReadFailed : TwMd5Result::Ok;
}

// Code n gives the "md5:00n" message, so static_cast<int>(TwMd5Result::OpenFailed), which is 2,
// gives the opening error. Zero (Ok) and unknown codes fall to the default text.
const char* TwMd5ErrorText(int code) {
    switch (code) {
    case 1: return "md5:001:Syntax Error -- check help for usage.";
    case 2: return "md5:002:File Error Opening/Creating Files.";
    case 3: return "md5:003:File I/O Error -- Note: file cleanup not done.";
    case 4: return "md5:004:Missing input -- nothing to hash.";
    case 5: return "md5:005:Error on output file close.";
    case 6: return "md5:006:Syntax: Too many arguments.";
    case 7: return "md5:007:Test Failure.";
    default: return "md5:000:Invalid Message Code.";
    }
}
