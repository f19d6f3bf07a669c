/*
 * Gives each test a private home: the constructor points VEXLORIN_HOME and XDG_DATA_HOME at a
 * fresh temporary directory, and the helpers write, read and test files by paths relative to it.
 */
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

TestHome::TestHome()
{
    // qputenv changes the whole process's environment, so the TestHome made last decides where
    // both variables point.
    qputenv("VEXLORIN_HOME", m_dir.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/xdg")).toUtf8());
}

QString TestHome::path(const QString &relative) const
{
    return relative.isEmpty() ? m_dir.path() + QLatin1Char('/') : m_dir.filePath(relative);
}

void TestHome::write(const QString &relative, const QByteArray &bytes) const
{
    const QString file = path(relative);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

QByteArray TestHome::read(const QString &relative) const
{
    QFile in(path(relative));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool TestHome::exists(const QString &relative) const
{
    return QFileInfo::exists(path(relative));
}
