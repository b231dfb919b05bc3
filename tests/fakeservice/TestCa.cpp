/*
 * Makes and checks the PEM files of a throwaway certificate authority and one server certificate
 * signed by it, using OpenSSL. keepOrGenerate first loads what the folder holds and tests it as a
 * set; if the set fails, generate makes new keys, builds both certificates, signs them and writes
 * three files. Both fill *out only on success, so a failed call leaves the caller's value as it
 * was. The authority must be complete before the server certificate is built, because the latter
 * takes its issuer name and key identifier from it.
 */
#include "fakeservice/TestCa.h"

#include <arpa/inet.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

namespace tenmori::fake {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

KeyPtr makeKey() { return KeyPtr(EVP_EC_gen("P-256")); }

// The context carries subject and issuer because some values are computed from them: "hash" comes
// from the subject's public key, "keyid:always" from the issuer's key identifier. X509_add_ext
// stores its own copy, so ext is freed whether or not adding succeeded.
bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (ext == nullptr) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Returns an unsigned certificate, or null when allocation fails. Callers add the extensions and
// sign last, since the signature covers everything set before it. A null issuer makes the
// certificate its own issuer.
CertPtr makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, long serial) {
    CertPtr cert(X509_new());
    if (!cert) return nullptr;
    // The field counts from zero, so 2 means X.509 version 3, the version that permits extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Starting an hour in the past tolerates a peer whose clock runs slightly behind. The end is
    // seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tenmori test"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(cert.get(), issuer != nullptr ? X509_get_subject_name(issuer) : name);
    return cert;
}

// Writes the certificate when there is one, otherwise the private key, unencrypted because no
// cipher is passed.
bool writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (f == nullptr) return false;
    bool ok = cert != nullptr ? PEM_write_X509(f, cert) == 1
                              : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose flushes buffered data and can itself fail, so its result counts too. It stands first
    // in the expression so that the file is closed even after a failed write.
    ok = std::fclose(f) == 0 && ok;
    if (key != nullptr) ::chmod(path.c_str(), 0600);
    return ok;
}

// The buffer has the size of an IPv6 address, which also holds the shorter IPv4 form. Anything
// that parses as neither is treated as a DNS name.
bool isAddress(const std::string& name) {
    unsigned char buffer[sizeof(in6_addr)];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

// A certificate (PEM_read_X509) or a key (PEM_read_PrivateKey) from a PEM file.
template <class Ptr, class Read>
Ptr readPem(const std::string& path, Read read) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return nullptr;
    Ptr value(read(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    return value;
}

// Whether a certificate is valid now and a day from now.
bool validForADay(X509* cert) {
    // X509_cmp_time returns 0 on an unreadable time, which fails both strict comparisons, so such
    // a certificate counts as not valid.
    std::time_t dayAhead = std::time(nullptr) + 24 * 3600;
    return X509_cmp_current_time(X509_get0_notBefore(cert)) < 0 &&
           X509_cmp_time(X509_get0_notAfter(cert), &dayAhead) > 0;
}

// Whether the CA's files in `ca` belong together and serve `names`.
bool keptCaHolds(const TestCa& ca, const std::vector<std::string>& names) {
    const CertPtr authority = readPem<CertPtr>(ca.caFile, PEM_read_X509);
    const CertPtr server = readPem<CertPtr>(ca.certFile, PEM_read_X509);
    const KeyPtr key = readPem<KeyPtr>(ca.keyFile, PEM_read_PrivateKey);
    // The null tests come first because the later calls need all three objects. A missing or
    // unreadable file therefore ends here as false, as does a key that does not match the server
    // certificate or a signature made by another authority.
    if (!authority || !server || !key || X509_check_private_key(server.get(), key.get()) != 1 ||
        X509_verify(server.get(), X509_get0_pubkey(authority.get())) != 1 || !validForADay(authority.get()) ||
        !validForADay(server.get())) {
        return false;
    }
    for (const std::string& name : names) {
        // Addresses and host names are matched against different kinds of alternative name, hence
        // the two calls. Both return 1 only for a match; 0 and the negative error values count as
        // a refusal.
        const int matched = isAddress(name) ? X509_check_ip_asc(server.get(), name.c_str(), 0)
                                            : X509_check_host(server.get(), name.c_str(), 0, 0, nullptr);
        if (matched != 1) return false;
    }
    return true;
}

TestCa filesIn(const std::string& folder) {
    TestCa ca;
    ca.folder = folder;
    ca.caFile = folder + "/ca.pem";
    ca.certFile = folder + "/server.pem";
    ca.keyFile = folder + "/server-key.pem";
    return ca;
}

}  // namespace

bool TestCa::keepOrGenerate(const std::string& folder, TestCa* out, std::string* error,
                            const std::vector<std::string>& names) {
    TestCa kept = filesIn(folder);
    // A kept set leaves *error untouched. Any defect replaces all three files, as the authority's
    // private key is not on disk to sign another server certificate.
    if (!keptCaHolds(kept, names)) return generate(folder, out, error, names);
    *out = std::move(kept);
    return true;
}

bool TestCa::generate(const std::string& folder, TestCa* out, std::string* error,
                      const std::vector<std::string>& names) {
    auto fail = [error](const char* why) {
        if (error != nullptr) *error = why;
        return false;
    };
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return fail("cannot create the CA folder");

    // Shared by all calls in the process, so certificates made by concurrent calls get different
    // serials. The first call normally uses 1 for the authority and 2 for the server.
    static std::atomic<long> serial{1};
    KeyPtr caKey = makeKey();
    KeyPtr serverKey = makeKey();
    if (!caKey || !serverKey) return fail("cannot make keys");

    CertPtr ca = makeCert(caKey.get(), "Tenmori test CA", nullptr, serial++);
    // The authority is passed as its own issuer. Its key identifier has to be in place before the
    // server certificate asks for it through "keyid:always". X509_sign returns the signature's
    // size, so 0 means failure.
    if (!ca || !addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        return fail("cannot make the CA certificate");
    }

    std::string altNames;
    for (const std::string& name : names) {
        if (!altNames.empty()) altNames += ",";
        altNames += (isAddress(name) ? "IP:" : "DNS:") + name;
    }
    CertPtr server = makeCert(serverKey.get(), names.empty() ? "server" : names.front().c_str(), ca.get(), serial++);
    // Signed with the authority's key, not the server's own, which is what keptCaHolds verifies
    // later.
    if (!server || !addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
        !addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !addExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
        (!altNames.empty() && !addExtension(server.get(), ca.get(), NID_subject_alt_name, altNames)) ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
        return fail("cannot make the server certificate");
    }

    TestCa made = filesIn(folder);
    if (!writePem(made.caFile, ca.get(), nullptr) || !writePem(made.certFile, server.get(), nullptr) ||
        !writePem(made.keyFile, nullptr, serverKey.get())) {
        return fail("cannot write the PEM files");
    }
    *out = std::move(made);
    return true;
}

}  // namespace tenmori::fake
