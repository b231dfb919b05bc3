#pragma once

// The environment of a program of the client that a test starts as a
// process of its own, with its folders below a folder of the test's.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace tenmori::test {

// The test's environment with HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR (0700)
// and TMPDIR below `root` (made here) and Qt's offscreen platform.
inline QProcessEnvironment programEnvironment(const QString& root) {
    for (const char* folder : {"data", "run", "tmp"}) QDir(root).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(root + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + "/data");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + "/run");
    env.insert(QStringLiteral("TMPDIR"), root + "/tmp");
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

}  // namespace tenmori::test
