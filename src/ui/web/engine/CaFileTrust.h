#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tenmori {

// Whether the certificate chain a server showed (`chain`, the server's own
// certificate first, each DER encoded) is verified by the CAs of the PEM
// file `caFile` alone: signed through them, valid now, for a server, with
// signatures and keys that the system's TLS security level accepts (as on
// the client's own connections), and for `host` (a DNS name or an IP
// address, as the page's address names it) by the certificate's alternative
// names, a wildcard only as a whole label. False for anything that cannot be
// read. The thread's OpenSSL error queue is left as it was. Needs nothing of
// the client: the web module uses it.
bool verifiedByCaFile(const QList<QByteArray>& chain, const QString& host, const QString& caFile);

}  // namespace tenmori
