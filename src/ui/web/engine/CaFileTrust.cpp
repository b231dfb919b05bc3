#include "ui/web/engine/CaFileTrust.h"

#include <QFile>
#include <QUrl>
#include <memory>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace tenmori {

namespace {

struct StoreFree {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct StackFree {
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
struct ContextFree {
    void operator()(X509_STORE_CTX* context) const { X509_STORE_CTX_free(context); }
};
struct SslContextFree {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};

// What the check leaves on the thread's OpenSSL error queue is taken off
// again: the queue is as the caller had it.
class ErrorQueueKept {
public:
    ErrorQueueKept() { ERR_set_mark(); }
    ~ErrorQueueKept() { ERR_pop_to_mark(); }
    ErrorQueueKept(const ErrorQueueKept&) = delete;
    ErrorQueueKept& operator=(const ErrorQueueKept&) = delete;
};

// The security level of the client's own TLS connections on this system (a
// fresh client context reads it from the system's OpenSSL configuration):
// the weakest signatures and keys they accept. -1 when no context can be made.
int systemSecurityLevel() {
    std::unique_ptr<SSL_CTX, SslContextFree> context(SSL_CTX_new(TLS_client_method()));
    return context != nullptr ? SSL_CTX_get_security_level(context.get()) : -1;
}

X509* fromDer(const QByteArray& der) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    return d2i_X509(nullptr, &bytes, der.size());
}

}  // namespace

bool verifiedByCaFile(const QList<QByteArray>& chain, const QString& host, const QString& caFile) {
    if (chain.isEmpty() || host.isEmpty() || caFile.isEmpty()) return false;
    const ErrorQueueKept errorQueue;
    const int level = systemSecurityLevel();
    if (level < 0) return false;
    std::unique_ptr<X509_STORE, StoreFree> store(X509_STORE_new());
    if (store == nullptr || X509_STORE_load_file(store.get(), QFile::encodeName(caFile).constData()) != 1) {
        return false;
    }
    // As on the client's own connections, a CA of the file is trusted as it
    // stands there, whether it is a root or not.
    X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN);

    std::unique_ptr<X509, CertificateFree> server(fromDer(chain.front()));
    std::unique_ptr<STACK_OF(X509), StackFree> intermediates(sk_X509_new_null());
    if (server == nullptr || intermediates == nullptr) return false;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        std::unique_ptr<X509, CertificateFree> certificate(fromDer(chain[i]));
        if (certificate == nullptr || sk_X509_push(intermediates.get(), certificate.get()) == 0) return false;
        certificate.release();  // the stack owns it now
    }

    std::unique_ptr<X509_STORE_CTX, ContextFree> context(X509_STORE_CTX_new());
    if (context == nullptr || X509_STORE_CTX_init(context.get(), store.get(), server.get(), intermediates.get()) != 1 ||
        X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1) {
        return false;
    }
    // Signatures and keys as strong as the client's own connections ask.
    X509_VERIFY_PARAM* checks = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_auth_level(checks, level);
    // The name checked is the host of the page: an address against the
    // certificate's addresses, else a name (in its ASCII form) against its
    // DNS names, as browsers check it: never against the subject's common
    // name, and a wildcard only as a whole label ("*.example.jp", not
    // "f*.example.jp").
    X509_VERIFY_PARAM_set_hostflags(checks, X509_CHECK_FLAG_NEVER_CHECK_SUBJECT | X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const QByteArray name = host.toLatin1();
    const QByteArray ascii = QUrl::toAce(host);
    const bool named = X509_VERIFY_PARAM_set1_ip_asc(checks, name.constData()) == 1 ||
                       (!ascii.isEmpty() && X509_VERIFY_PARAM_set1_host(checks, ascii.constData(), ascii.size()) == 1);
    return named && X509_verify_cert(context.get()) == 1;
}

}  // namespace tenmori
