// The check that lets a web view show a page whose server the web engine
// does not trust: the server's chain against the client's CA file alone,
// for the page's host, with certificates made for the test.
#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSsl>
#include <QSslCertificate>
#include <QString>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/TestEnv.h"
#include "fakeservice/TestCa.h"
#include "ui/web/engine/CaFileTrust.h"

using namespace tenmori;

namespace {

// The certificates of a PEM file, DER encoded.
QList<QByteArray> derOf(const std::string& pemFile) {
    // A file that yields no certificate gives an empty list and no error, so a caller that needs
    // one must check the size, as the test does for the server's list.
    QList<QByteArray> der;
    for (const QSslCertificate& certificate : QSslCertificate::fromPath(QString::fromStdString(pemFile), QSsl::Pem)) {
        der.append(certificate.toDer());
    }
    return der;
}

// With these deleters the unique pointers release OpenSSL objects on every way out, including the
// early return a failed ASSERT makes. A unique pointer skips its deleter when it holds null.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Certificate = std::unique_ptr<X509, CertificateFree>;

// A certificate for `key` named `commonName`, with the extensions given
// (as the openssl configuration writes them: "subjectAltName", "DNS:..."),
// signed by `issuer` (itself when null) with `issuerKey` and `digest`.
Certificate makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                            const EVP_MD* digest, const std::vector<std::pair<int, std::string>>& extensions) {
    // Incremented before use, so the first certificate gets 101 and no two made in this process
    // share a serial, even under the same issuer.
    static long serial = 100;
    Certificate certificate(X509_new());
    X509* made = certificate.get();
    // The version field counts from zero: 2 means X.509 version 3, the one that can carry
    // extensions.
    X509_set_version(made, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(made), ++serial);
    // Valid from an hour ago until 24 hours from now, so a certificate is already within its
    // period when it is verified right after being made.
    X509_gmtime_adj(X509_getm_notBefore(made), -3600);
    X509_gmtime_adj(X509_getm_notAfter(made), 24 * 3600);
    X509_set_pubkey(made, key);
    // The first -1 lets OpenSSL measure the string, the second appends the entry at the end of the
    // name. The subject has to be filled in before the issuer name is set below, because a
    // self-signed certificate copies its own subject there.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(made), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer != nullptr ? issuer : made;
    X509_set_issuer_name(made, X509_get_subject_name(signer));
    for (const auto& [nid, value] : extensions) {
        X509V3_CTX context;
        // The values are given inline, so no configuration database is set. The context still
        // names the signer and the new certificate, for extensions whose value is derived from
        // either.
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, signer, made, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        // X509_add_ext stores a copy, so the extension made here is freed whether or not it was
        // added; freeing null does nothing. On the failure return the unique pointer releases the
        // half-built certificate.
        const bool added = extension != nullptr && X509_add_ext(made, extension, -1) == 1;
        X509_EXTENSION_free(extension);
        if (!added) return nullptr;
    }
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // change after it would make the signature invalid. A result of 0 is failure, handed to the
    // caller as null.
    if (X509_sign(made, issuerKey, digest) == 0) return nullptr;
    return certificate;
}

QByteArray derOf(X509* certificate) {
    // The first call, with no output, only returns the encoded length, which sizes the buffer. The
    // second writes into it and moves the pointer it is given past the end, hence the separate
    // `at`.
    QByteArray der(i2d_X509(certificate, nullptr), Qt::Uninitialized);
    auto* at = reinterpret_cast<unsigned char*>(der.data());
    i2d_X509(certificate, &at);
    return der;
}

// A leaf for a server: its names (the subject alternative name as written,
// none when empty) under the common name given.
Certificate makeLeaf(EVP_PKEY* key, const char* commonName, const std::string& altNames, X509* ca, EVP_PKEY* caKey,
                     const EVP_MD* digest) {
    std::vector<std::pair<int, std::string>> extensions = {{NID_basic_constraints, "critical,CA:FALSE"},
                                                           {NID_ext_key_usage, "serverAuth"}};
    // Leaving the extension out altogether is what the case with the name only in the common name
    // relies on.
    if (!altNames.empty()) extensions.emplace_back(NID_subject_alt_name, altNames);
    return makeCertificate(key, commonName, ca, caKey, digest, extensions);
}

TEST(CaFileTrust, OnlyAChainTheFileVerifiesForThePagesHostIsTrusted) {
    const std::string root = test::testRoot() + "/ca-file-trust";
    fake::TestCa ca;
    fake::TestCa other;
    fake::TestCa v6;
    std::string error;
    ASSERT_TRUE(fake::TestCa::generate(root + "/ca", &ca, &error)) << error;
    ASSERT_TRUE(fake::TestCa::generate(root + "/other", &other, &error)) << error;
    ASSERT_TRUE(fake::TestCa::generate(root + "/v6", &v6, &error, {"::1", "files.example.jp"})) << error;
    const std::string notPem = root + "/not-a-ca.pem";
    {
        // The inner scope closes the file, and so flushes it, before any case reads it. Unlike the
        // missing path, this one can be opened but holds no certificate.
        QFile file(QString::fromStdString(notPem));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a certificate\n");
    }
    const QList<QByteArray> server = derOf(ca.certFile);
    ASSERT_EQ(server.size(), 1);
    // The server's own certificate stays first and the CA follows it, the order in which a server
    // sends its chain.
    const QList<QByteArray> withCa = server + derOf(ca.caFile);

    // A CA of RSA keys (which can sign with every digest), and leaves it
    // signed with the digest and for the key and names of each case.
    const Key rsa(EVP_RSA_gen(2048));
    // Only the leaf's key is this small; the CA signs it with its 2048-bit key, so the key size is
    // the one thing that sets that leaf apart from the good one.
    const Key rsa1024(EVP_RSA_gen(1024));
    ASSERT_TRUE(rsa != nullptr && rsa1024 != nullptr);
    // The null issuer makes this certificate sign itself, with the same key passed as its own and
    // as the issuer's.
    const Certificate rsaCa =
        makeCertificate(rsa.get(), "Tenmori test RSA CA", nullptr, rsa.get(), EVP_sha256(),
                        {{NID_basic_constraints, "critical,CA:TRUE"}, {NID_key_usage, "critical,keyCertSign,cRLSign"}});
    ASSERT_TRUE(rsaCa != nullptr);
    const std::string rsaCaFile = root + "/rsa-ca.pem";
    {
        FILE* file = std::fopen(rsaCaFile.c_str(), "w");
        ASSERT_NE(file, nullptr);
        // The result is kept until the file is closed, so a failed write does not leave the stream
        // open; fclose also reports data that could not be flushed.
        const bool written = PEM_write_X509(file, rsaCa.get()) == 1;
        ASSERT_TRUE(std::fclose(file) == 0 && written);
    }
    const std::string names = "DNS:files.example.jp,IP:127.0.0.1";
    // A leaf that could not be made becomes an empty list, which the size check after the leaves
    // catches. Without that check an empty chain would be refused anyway, and a case expecting
    // refusal would pass for the wrong reason.
    auto leaf = [&](EVP_PKEY* key, const char* commonName, const std::string& altNames, const EVP_MD* digest) {
        const Certificate made = makeLeaf(key, commonName, altNames, rsaCa.get(), rsa.get(), digest);
        return made != nullptr ? QList<QByteArray>{derOf(made.get())} : QList<QByteArray>{};
    };
    const QList<QByteArray> good = leaf(rsa.get(), "files.example.jp", names, EVP_sha256());
    const QList<QByteArray> wildcard = leaf(rsa.get(), "*.example.jp", "DNS:*.example.jp", EVP_sha256());
    const QList<QByteArray> md5 = leaf(rsa.get(), "files.example.jp", names, EVP_md5());
    const QList<QByteArray> sha1 = leaf(rsa.get(), "files.example.jp", names, EVP_sha1());
    const QList<QByteArray> smallKey = leaf(rsa1024.get(), "files.example.jp", names, EVP_sha256());
    const QList<QByteArray> commonNameOnly = leaf(rsa.get(), "files.example.jp", "", EVP_sha256());
    const QList<QByteArray> partialWildcard = leaf(rsa.get(), "f*.example.jp", "DNS:f*.example.jp", EVP_sha256());
    for (const QList<QByteArray>* made :
         {&good, &wildcard, &md5, &sha1, &smallKey, &commonNameOnly, &partialWildcard}) {
        ASSERT_EQ(made->size(), 1);
    }
    // What the client's own connections refuse on this system: a digest of
    // MD5 or SHA-1 from security level 1 on, an RSA key of 1024 bits from
    // level 2 on (Debian's default).
    int level = 0;
    {
        std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_client_method()), SSL_CTX_free);
        ASSERT_NE(context, nullptr);
        // Read from a fresh context because the default depends on how OpenSSL is built and
        // configured. At level 2 the MD5, SHA-1 and 1024-bit cases all expect refusal; at level 1
        // the 1024-bit key is expected to pass; at level 0 all three are.
        level = SSL_CTX_get_security_level(context.get());
    }

    struct Case {
        const char* what;
        QList<QByteArray> chain;
        const char* host;
        std::string caFile;
        bool trusted;
    };
    // Accepted rows act as controls for refused ones: the good leaf passes with the same host and
    // CA file that the MD5 leaf is tried with, so the digest alone decides. The wildcard
    // `*.example.jp` stands for exactly one label: it covers files.example.jp, but neither
    // example.jp nor a.files.example.jp.
    const Case cases[] = {
        {"its CA, its address", server, "127.0.0.1", ca.caFile, true},
        {"its CA, its name", server, "localhost", ca.caFile, true},
        {"its CA, the CA sent along", withCa, "127.0.0.1", ca.caFile, true},
        {"its CA, an IPv6 address", derOf(v6.certFile), "::1", v6.caFile, true},
        {"its CA, a name among others", derOf(v6.certFile), "files.example.jp", v6.caFile, true},
        {"its CA, another address", server, "127.0.0.2", ca.caFile, false},
        {"its CA, another name", server, "example.jp", ca.caFile, false},
        {"its CA, a name under its name", server, "www.localhost", ca.caFile, false},
        {"another CA", server, "127.0.0.1", other.caFile, false},
        {"another CA, the server's CA sent along", withCa, "127.0.0.1", other.caFile, false},
        {"the CA's own certificate as the server's", derOf(ca.caFile), "127.0.0.1", ca.caFile, false},
        {"no chain", {}, "127.0.0.1", ca.caFile, false},
        {"a chain that is no certificate", {QByteArray("not DER")}, "127.0.0.1", ca.caFile, false},
        {"a second certificate that is none", server + QList<QByteArray>{QByteArray("x")}, "127.0.0.1", ca.caFile,
         false},
        {"no host", server, "", ca.caFile, false},
        {"no CA file", server, "127.0.0.1", "", false},
        {"a CA file that is missing", server, "127.0.0.1", root + "/missing.pem", false},
        {"a CA file with no certificate", server, "127.0.0.1", notPem, false},
        {"a good leaf, its name", good, "files.example.jp", rsaCaFile, true},
        {"a good leaf, its address", good, "127.0.0.1", rsaCaFile, true},
        {"a good leaf, another name", good, "www.example.jp", rsaCaFile, false},
        {"a good leaf, another CA", good, "files.example.jp", ca.caFile, false},
        {"a wildcard, a name it covers", wildcard, "files.example.jp", rsaCaFile, true},
        {"a wildcard, the name below it", wildcard, "example.jp", rsaCaFile, false},
        {"a wildcard, a name two labels down", wildcard, "a.files.example.jp", rsaCaFile, false},
        {"signed with MD5", md5, "files.example.jp", rsaCaFile, level < 1},
        {"signed with SHA-1", sha1, "files.example.jp", rsaCaFile, level < 1},
        {"an RSA key of 1024 bits", smallKey, "files.example.jp", rsaCaFile, level < 2},
        {"the name only in the common name", commonNameOnly, "files.example.jp", rsaCaFile, false},
        {"a partial wildcard", partialWildcard, "files.example.jp", rsaCaFile, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so that an error found afterwards can only come from the call
        // being checked.
        ERR_clear_error();
        EXPECT_EQ(verifiedByCaFile(c.chain, QString::fromUtf8(c.host), QString::fromStdString(c.caFile)), c.trusted);
        // Nothing is left on the thread's error queue.
        EXPECT_EQ(ERR_peek_error(), 0UL);
    }
    // An error the caller had on the queue stays there.
    ERR_clear_error();
    // Puts a single made-up error on the queue, standing for one the caller has not read yet.
    ERR_raise(ERR_LIB_USER, 1);
    const unsigned long before = ERR_peek_last_error();
    // The missing CA file makes the check fail, the path on which OpenSSL errors are likely to be
    // raised and have to be removed again.
    EXPECT_FALSE(verifiedByCaFile(good, "files.example.jp", QString::fromStdString(root + "/missing.pem")));
    // The newest entry is unchanged, so nothing was left on top. ERR_get_error then takes entries
    // off from the oldest: the first is the caller's error and the next call finds the queue
    // empty, so exactly that one entry remained.
    EXPECT_EQ(ERR_peek_last_error(), before);
    EXPECT_EQ(ERR_get_error(), before);
    EXPECT_EQ(ERR_get_error(), 0UL);
}

}  // namespace
