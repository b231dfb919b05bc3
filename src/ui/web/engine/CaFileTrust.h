#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tenmori {

// Whether the certificate chain a server showed (`chain`, the server's own
// certificate first, each DER encoded) is verified by the CAs of the PEM
// file `caFile` alone: signed through them, valid now, for a server, and for
// `host` (a DNS name or an IP address, as the page's address names it).
// False for anything that cannot be read. Needs nothing of the client: the
// web module uses it.
bool verifiedByCaFile(const QList<QByteArray>& chain, const QString& host, const QString& caFile);

}  // namespace tenmori
