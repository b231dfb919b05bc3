/*
 * Computes MD5 digests of a text or a file through OpenSSL's EVP interface and returns them as
 * hexadecimal text. Both public functions start a context, feed it bytes and let finishDigest turn
 * the result into digits. Each failure, including a failed allocation, ends in an empty string, so
 * callers need no exception handling for memory. The context and the file descriptor are released
 * by their owners on every return path.
 */
#include "core/Md5.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace tenmori {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) ::close(fd);
    }
};

// Bytes read per call: large enough that the read calls cost nothing next
// to the digest.
constexpr size_t kReadBytes = 1 << 20;

// Gives null both when the context can't be allocated and when MD5 can't be initialised, so
// callers need a single check.
Context startDigest() {
    Context context(EVP_MD_CTX_new());
    if (context && EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) context.reset();
    return context;
}

// Ends the digest, so the context takes no more data afterwards. Each byte becomes two digits,
// high half first: 0x3c gives "3c", and the 16 bytes of MD5 give 32 digits.
std::string finishDigest(EVP_MD_CTX* context) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string out(static_cast<size_t>(length) * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return out;
}

}  // namespace

// An empty text is still hashed and gives 32 digits, unlike a null one.
std::string mallocMd5String(const char* text) {
    if (text == nullptr) return {};
    try {
        Context context = startDigest();
        if (!context || EVP_DigestUpdate(context.get(), text, std::strlen(text)) != 1) return {};
        return finishDigest(context.get());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string mallocMd5File(const char* path) {
    if (path == nullptr || *path == '\0') return {};
    try {
        FdCloser file{::open(path, O_RDONLY | O_CLOEXEC)};
        if (file.fd < 0) return {};
        ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        Context context = startDigest();
        if (!context) return {};
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBytes]);
        for (;;) {
            const ssize_t n = ::read(file.fd, buffer.get(), kReadBytes);
            // A signal interrupted the call before any byte was read, so the same position is read
            // again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return {};  // a failed read is no digest of a shorter file
            if (n == 0) break;
            if (EVP_DigestUpdate(context.get(), buffer.get(), static_cast<size_t>(n)) != 1) {
                return {};
            }
        }
        return finishDigest(context.get());
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace tenmori
