// The program's icon, embedded in the window's resources.
#include "platform/appicon.h"

#include <QApplication>
#include <QImage>
#include <QTest>

class AppIconTest final : public QObject
{
    Q_OBJECT

private slots:
    void everySizeIsDrawn_data();
    void everySizeIsDrawn();
};

void AppIconTest::everySizeIsDrawn_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void AppIconTest::everySizeIsDrawn()
{
    QFETCH(int, size);
    const QIcon icon = applicationIcon();
    QVERIFY(icon.availableSizes().contains(QSize(size, size)));
    // A rendered icon, not an empty canvas: its middle, where lens and pages meet, is opaque.
    const QImage image = icon.pixmap(QSize(size, size)).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(qAlpha(image.pixel(size / 2, size / 2)), 255);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

QTEST_MAIN(AppIconTest)
#include "appicon_test.moc"
