// The check that lets a web view show a page whose server the web engine
// does not trust: the server's chain against the client's CA file alone,
// for the page's host, with certificates made for the test.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSsl>
#include <QSslCertificate>
#include <QString>
#include <string>

#include "common/TestEnv.h"
#include "fakeservice/TestCa.h"
#include "ui/web/engine/CaFileTrust.h"

using namespace tenmori;

namespace {

// The certificates of a PEM file, DER encoded.
QList<QByteArray> derOf(const std::string& pemFile) {
    QList<QByteArray> der;
    for (const QSslCertificate& certificate : QSslCertificate::fromPath(QString::fromStdString(pemFile), QSsl::Pem)) {
        der.append(certificate.toDer());
    }
    return der;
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
        QFile file(QString::fromStdString(notPem));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a certificate\n");
    }
    const QList<QByteArray> server = derOf(ca.certFile);
    ASSERT_EQ(server.size(), 1);
    const QList<QByteArray> withCa = server + derOf(ca.caFile);

    struct Case {
        const char* what;
        QList<QByteArray> chain;
        const char* host;
        std::string caFile;
        bool trusted;
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(verifiedByCaFile(c.chain, QString::fromUtf8(c.host), QString::fromStdString(c.caFile)), c.trusted);
    }
}

}  // namespace
